// Scanned folder trees with a size, permissions and CRC-32 per file, and the pairing
// of an old tree with a new one entry by entry, by name and kind, level by level.
#pragma once

#include <QList>

#include <cstdint>

#include "UniChaine.h"

namespace StructureDeFichiers {

// One scanned entry: a file, or the base of a folder.
class Fichier {
 public:
  Fichier() = default;
  Fichier(Fichier const&) = default;
  Fichier& operator=(Fichier const&) = delete;
  virtual ~Fichier() = default;

  // Path of the holding folder (of the parent, for a folder), ending with "/".
  UniChaine dossier;
  // File name; for a folder, its name followed by "/".
  UniChaine nom;
  // Qt permission flags of a file.
  std::uint16_t permissions = 0;
  std::uint32_t crc = 0;
  std::uint32_t taille = 0;
  std::uint64_t reserve = 0;
};

// A scanned folder; owns its children, files and folders in listing order.
class Repertoire : public Fichier {
 public:
  Repertoire() = default;
  // Deep: each child is copied as a folder or as a file according to its kind.
  Repertoire(Repertoire const& autre);
  ~Repertoire() override;

  QList<Fichier const*> enfants;
};

// The old-side and the new-side entry of one relative path; either may be absent.
// Owns its entries.
class PaireDeFichiers {
 public:
  PaireDeFichiers() = default;
  PaireDeFichiers(Fichier const* source, Fichier const* destination);
  PaireDeFichiers(PaireDeFichiers const&) = delete;
  PaireDeFichiers& operator=(PaireDeFichiers const&) = delete;
  virtual ~PaireDeFichiers();

  Fichier const* source = nullptr;
  Fichier const* destination = nullptr;
};

// A pair of folders with the pairs of their contents.
class PaireDeRepertoires : public PaireDeFichiers {
 public:
  using PaireDeFichiers::PaireDeFichiers;
  ~PaireDeRepertoires() override;

  QList<PaireDeFichiers const*> enfants;
};

// True when the entry is a folder.
bool EstRepertoire(Fichier const* entree);

// The tree at the folder path, owned by the caller, or null when no folder is there.
// Entries are placed by their path as walked, so that the entries below a followed link
// keep the link's place. A folder that cannot be listed or entered, a regular file that
// cannot be read whole or of 2 GiB or more, and a name that is not UTF-8 end the process
// with status 1 after a message naming them; other kinds of entries, links to files and
// links to folders of the tree itself are left out.
Repertoire* CreeStructure(UniChaine const& chemin);

// The pairing of two folders (either may be null); the result owns both.
PaireDeRepertoires* CreePaireDeRepertoires(Repertoire const* source, Repertoire const* destination);
// Scans the source path, then the destination path, and pairs the two trees.
PaireDeRepertoires* CreePaireDeRepertoires(UniChaine const& source, UniChaine const& destination);

// The path of the entry relative to the root given as the text racine: its folder
// path and name without as many leading units as racine has, then without one
// leading separator.
UniChaine DonneCheminRelatif(Fichier const& entree, UniChaine const& racine);

// The pairs below the root pair, each folder pair after all the pairs below it.
QList<PaireDeFichiers const*> DonnePairesAplaties(PaireDeRepertoires const& racine);

}  // namespace StructureDeFichiers
