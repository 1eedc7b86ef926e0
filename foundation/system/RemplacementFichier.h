// RemplacementFichier: a file replaced whole: the new contents go to a new file beside it,
// which then takes its name in one rename (kept) or is removed (discarded).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "Descripteur.h"

// A reader of the name sees the former file or the whole new one, never a part. Nothing
// here throws; a failure leaves errno set.
class RemplacementFichier {
 public:
  // A link standing at the file's name: followed to the file it leads to, which is the one
  // replaced (as QSaveFile does), or replaced itself, its target never written.
  enum class eLien { kSuivi, kRemplace };
  // Whether the new contents reach the disk before the rename.
  enum class eSynchronisation { kSans, kDisque };

  // The file nom, one component of the open folder (any descriptor that names a folder,
  // O_PATH included); a link standing there is replaced.
  RemplacementFichier(int dossier, QByteArray const& nom);
  // The file at the path, its link handled as lien says.
  RemplacementFichier(QString const& chemin, eLien lien);
  RemplacementFichier(RemplacementFichier const&) = delete;
  RemplacementFichier& operator=(RemplacementFichier const&) = delete;
  // Discards the new file unless it was kept.
  ~RemplacementFichier();

  // False when the file's folder cannot be opened or its name is not one component.
  bool EstPret() const;
  // The owner, group and mode that the new file takes when kept: by default those of the
  // regular file that the name holds, if any (a model given here replaces them), and the
  // mode alone can be given as well. Given before the first write, so that the new file is
  // made private until then.
  void MetsModele(struct stat const& modele);
  void MetsMode(mode_t mode);
  // Appends the bytes to the new file, made at the first write; false once any write has
  // failed, and the replacement then fails.
  bool Ecris(void const* octets, qint64 taille);
  bool Ecris(QByteArray const& octets) { return Ecris(octets.constData(), octets.size()); }
  // Gives the new file its owner and group where the process may set them, its mode, then
  // its name. False, with the former file in place and nothing left beside it, when any
  // step failed; the object is then spent.
  bool Garde(eSynchronisation synchronisation = eSynchronisation::kSans);
  // Removes the new file; the former one stays.
  void Abandonne();

 private:
  struct Appartenance {
    uid_t proprietaire;
    gid_t groupe;
  };

  // Opens the folder at cheminDossier from base, and takes the regular file at the name as
  // the model.
  void Prepare(int base, QByteArray const& cheminDossier, QByteArray const& nomFichier);
  // Makes the new file beside the name under a free name of its own.
  bool CreeNouveau();

  Descripteur dossier;
  QByteArray nom;
  QByteArray temporaire;
  Descripteur nouveau;
  std::optional<Appartenance> appartenance;
  std::optional<mode_t> mode;
  bool enEchec = false;
};
