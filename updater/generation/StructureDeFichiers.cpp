// StructureDeFichiers: the trees' entries and the pairing of an old tree with a new one.
#include "StructureDeFichiers.h"

#include <QHash>

namespace StructureDeFichiers {

namespace {

// The first child of each name, folders and files apart.
struct IndexEnfants {
  // A null folder leaves both tables empty, so that every search finds nothing and the other
  // side's entries all count as unpaired.
  explicit IndexEnfants(Repertoire const* repertoire) {
    if (repertoire == nullptr) {
      return;
    }
    for (Fichier const* enfant : repertoire->enfants) {
      QHash<QString, Fichier const*>& index = EstRepertoire(enfant) ? repertoires : fichiers;
      // insert would replace the earlier entry, so the test is what keeps the first. The tables
      // only borrow the entries: the folder must outlive the index.
      if (!index.contains(enfant->nom)) {
        index.insert(enfant->nom, enfant);
      }
    }
  }
  // The entry's own kind picks the table, so a result is of the same kind, or null when the name
  // is absent.
  Fichier const* Trouve(Fichier const* entree) const {
    return (EstRepertoire(entree) ? repertoires : fichiers).value(entree->nom);
  }
  QHash<QString, Fichier const*> repertoires;
  QHash<QString, Fichier const*> fichiers;
};

// The children go in before their folder: a folder pair d holding x and y gives x, y, d.
void AjoutePaireAplatie(PaireDeFichiers const* paire, QList<PaireDeFichiers const*>& liste) {
  if (auto const* repertoires = dynamic_cast<PaireDeRepertoires const*>(paire)) {
    for (PaireDeFichiers const* enfant : repertoires->enfants) {
      AjoutePaireAplatie(enfant, liste);
    }
  }
  liste.append(paire);
}

}  // namespace

Repertoire::Repertoire(Repertoire const& autre) : Fichier(autre) {
  enfants.reserve(autre.enfants.size());
  for (Fichier const* enfant : autre.enfants) {
    // Copying a folder as a plain Fichier would lose its children, hence the test of the real
    // kind.
    if (auto const* repertoire = dynamic_cast<Repertoire const*>(enfant)) {
      enfants.append(new Repertoire(*repertoire));
    } else {
      enfants.append(new Fichier(*enfant));
    }
  }
}

Repertoire::~Repertoire() {
  qDeleteAll(enfants);
}

PaireDeFichiers::PaireDeFichiers(Fichier const* source, Fichier const* destination)
    : source(source), destination(destination) {}

// Either side may be null, which delete accepts. A folder entry takes its whole subtree with it,
// so no two pairs freed this way may share an entry.
PaireDeFichiers::~PaireDeFichiers() {
  delete source;
  delete destination;
}

PaireDeRepertoires::~PaireDeRepertoires() {
  qDeleteAll(enfants);
}

bool EstRepertoire(Fichier const* entree) {
  return dynamic_cast<Repertoire const*>(entree) != nullptr;
}

// Entries of the old side come first, in their order, then those found only on the new side: {a,
// b} against {b, c} gives (a, none), (b, b), (none, c).
PaireDeRepertoires* CreePaireDeRepertoires(Repertoire const* source, Repertoire const* destination) {
  auto* paire = new PaireDeRepertoires(source, destination);
  IndexEnfants const indexSource(source);
  IndexEnfants const indexDestination(destination);
  if (source != nullptr) {
    for (Fichier const* enfant : source->enfants) {
      Fichier const* homologue = indexDestination.Trouve(enfant);
      if (auto const* repertoire = dynamic_cast<Repertoire const*>(enfant)) {
        // Trouve has matched the kind, so the cast needs no check, and null stays null.
        auto const* repertoireHomologue = static_cast<Repertoire const*>(homologue);
        // The child pair gets deep copies because this pair's own trees keep and free the
        // originals. A file two folders below the root is thus copied three times.
        paire->enfants.append(CreePaireDeRepertoires(
            new Repertoire(*repertoire), repertoireHomologue ? new Repertoire(*repertoireHomologue) : nullptr));
      } else {
        paire->enfants.append(new PaireDeFichiers(new Fichier(*enfant), homologue ? new Fichier(*homologue) : nullptr));
      }
    }
  }
  if (destination != nullptr) {
    for (Fichier const* enfant : destination->enfants) {
      // Already paired by the first loop.
      if (indexSource.Trouve(enfant) != nullptr) {
        continue;
      }
      if (auto const* repertoire = dynamic_cast<Repertoire const*>(enfant)) {
        paire->enfants.append(CreePaireDeRepertoires(nullptr, new Repertoire(*repertoire)));
      } else {
        paire->enfants.append(new PaireDeFichiers(nullptr, new Fichier(*enfant)));
      }
    }
  }
  return paire;
}

PaireDeRepertoires* CreePaireDeRepertoires(UniChaine const& source, UniChaine const& destination) {
  Repertoire const* arbreSource = CreeStructure(source);
  Repertoire const* arbreDestination = CreeStructure(destination);
  return CreePaireDeRepertoires(arbreSource, arbreDestination);
}

// Only the length of racine counts; its text is not compared. "/a/b/" and "c" with the root "/a"
// leave "/b/c", then "b/c". A folder keeps its final "/".
UniChaine DonneCheminRelatif(Fichier const& entree, UniChaine const& racine) {
  QString chemin = QString(entree.dossier + entree.nom).mid(static_cast<int>(racine.Longueur()));
  if (chemin.startsWith(QLatin1Char('/')) || chemin.startsWith(QLatin1Char('\\'))) {
    chemin.remove(0, 1);
  }
  return chemin;
}

// The root pair itself is not listed. The pointers still belong to it, so it must outlive the
// list.
QList<PaireDeFichiers const*> DonnePairesAplaties(PaireDeRepertoires const& racine) {
  QList<PaireDeFichiers const*> liste;
  for (PaireDeFichiers const* enfant : racine.enfants) {
    AjoutePaireAplatie(enfant, liste);
  }
  return liste;
}

}  // namespace StructureDeFichiers
