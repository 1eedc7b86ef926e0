/*
 * Walks folders on disk into trees of entries, then matches two such trees into a tree of pairs
 * that can be flattened into a list. Scanne builds one tree recursively, and
 * CreePaireDeRepertoires goes down both trees together, looking up counterparts through
 * IndexEnfants. Ownership follows the nesting: a folder deletes its children, and a pair deletes
 * its two entries and its child pairs. For that reason pairing works on copies of the children,
 * and the flattened list only borrows pointers that die with the root pair.
 */
#include "StructureDeFichiers.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "ArreteGenerationEnEchec.h"
#include "Crc32Quenor.h"
#include "RoutinesRepertoire.h"

namespace StructureDeFichiers {

namespace {

// Sizes are signed 32-bit values in the control block.
constexpr qint64 kTailleMaximale = Q_INT64_C(0x80000000);

// With the separator already at the end, a folder path and an entry name can be joined by plain
// concatenation, as DonneCheminRelatif does.
UniChaine DonneCheminDossier(QString const& chemin) {
  UniChaine resultat(chemin);
  RoutinesRepertoire::AjouteBackslashFinRepertoire(resultat);
  return resultat;
}

// The size is tested before crc32 is called and before the narrowing cast: 2147483647 bytes pass,
// 2147483648 stop the run. Qt's permission flags reach 0x7777 at most, so they fit in 16 bits.
Fichier* CreeFichier(QFileInfo const& info, UniChaine const& dossier) {
  if (info.size() >= kTailleMaximale) {
    ArreteGenerationEnEchec("Fichier trop volumineux (2 Gio ou plus) : ", info.filePath());
  }
  auto* fichier = new Fichier;
  fichier->dossier = dossier;
  fichier->nom = info.fileName();
  fichier->taille = static_cast<std::uint32_t>(info.size());
  fichier->permissions = static_cast<std::uint16_t>(info.permissions().toInt());
  fichier->crc = static_cast<std::uint32_t>(crc32(0, UniChaine(info.filePath())));
  return fichier;
}

// Entries are placed by their path in the tree as walked, so that the entries below
// a followed link keep the link's place. ancetres holds the canonical paths of the
// folders being walked, the root first. A link to a folder of the tree itself is not
// followed: its contents are already scanned where they really are, and following it
// would record every change twice, an update that cannot be applied.
bool EstDansArbre(QString const& canonique, QString const& racine) {
  // The added slash keeps a sibling with a longer name out: "/a/bc" is not inside "/a/b".
  return canonique == racine || canonique.startsWith(racine + QLatin1Char('/'));
}

// Returns null both for a path that is not a folder and for a folder already being walked. The
// second case ends the recursion when a followed link leads outside the tree and back to one of
// its own ancestors.
Repertoire* Scanne(QString const& chemin, QStringList& ancetres) {
  QFileInfo const info(chemin);
  if (!info.isDir()) {
    return nullptr;
  }
  QString const canonique = info.canonicalFilePath();
  if (ancetres.contains(canonique)) {
    return nullptr;
  }
  auto* repertoire = new Repertoire;
  // cleanPath drops a trailing slash, without which fileName() would be empty. "/opt/app/" thus
  // gives the folder "/opt/" and the name "app/". The file system root has no name, and both
  // fields then stay empty.
  QString const absolu = QDir::cleanPath(info.absoluteFilePath());
  UniChaine const dossier = DonneCheminDossier(absolu);
  QFileInfo const infoAbsolue(absolu);
  if (!infoAbsolue.fileName().isEmpty()) {
    repertoire->dossier = DonneCheminDossier(infoAbsolue.path());
    repertoire->nom = DonneCheminDossier(infoAbsolue.fileName());
  }

  ancetres.append(canonique);
  QStringList const noms = QDir(chemin).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                                  QDir::Name | QDir::DirsFirst);
  for (QString const& nom : noms) {
    QString const enfant = QDir::cleanPath(chemin + QLatin1Char('/') + nom);
    QFileInfo const infoEnfant(enfant);
    if (infoEnfant.isDir()) {
      if (infoEnfant.isSymLink() && EstDansArbre(infoEnfant.canonicalFilePath(), ancetres.first())) {
        continue;
      }
      if (Repertoire* sousRepertoire = Scanne(enfant, ancetres)) {
        repertoire->enfants.append(sousRepertoire);
      }
    } else if (infoEnfant.isFile() && !infoEnfant.isSymLink()) {
      // Links to files are left out of the tree, unlike links to folders outside it, which are
      // walked like ordinary folders.
      repertoire->enfants.append(CreeFichier(infoEnfant, dossier));
    }
  }
  // The list is a stack of the current branch, not a record of every folder seen, so a folder
  // reached through two separate links is scanned at both places.
  ancetres.removeLast();
  return repertoire;
}

// The first child of each name, folders and files apart.
struct IndexEnfants {
  // The index borrows the children and must not outlive the folder. A null folder gives an empty
  // index, so everything on the other side counts as unmatched.
  explicit IndexEnfants(Repertoire const* repertoire) {
    if (repertoire == nullptr) {
      return;
    }
    for (Fichier const* enfant : repertoire->enfants) {
      QHash<QString, Fichier const*>& index = EstRepertoire(enfant) ? repertoires : fichiers;
      if (!index.contains(enfant->nom)) {
        index.insert(enfant->nom, enfant);
      }
    }
  }
  // The kind of the entry selects the table. A file "x" that became a folder "x" is therefore not
  // matched: it yields one pair without destination and another without source.
  Fichier const* Trouve(Fichier const* entree) const {
    return (EstRepertoire(entree) ? repertoires : fichiers).value(entree->nom);
  }
  QHash<QString, Fichier const*> repertoires;
  QHash<QString, Fichier const*> fichiers;
};

// Children come before their folder: a file f in a/b is listed as a/b/f, then a/b/, then a/.
void AjoutePaireAplatie(PaireDeFichiers const* paire, QList<PaireDeFichiers const*>& liste) {
  if (auto const* repertoires = dynamic_cast<PaireDeRepertoires const*>(paire)) {
    for (PaireDeFichiers const* enfant : repertoires->enfants) {
      AjoutePaireAplatie(enfant, liste);
    }
  }
  liste.append(paire);
}

}  // namespace

// The kind must be tested for each child: copying a folder through the Fichier constructor would
// drop its contents. Sharing the children instead would delete them twice.
Repertoire::Repertoire(Repertoire const& autre) : Fichier(autre) {
  enfants.reserve(autre.enfants.size());
  for (Fichier const* enfant : autre.enfants) {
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

Repertoire* CreeStructure(UniChaine const& chemin) {
  // The list must start empty, because the first path that Scanne adds to it serves as the root in
  // the link test.
  QStringList ancetres;
  return Scanne(chemin, ancetres);
}

// Takes ownership of both folders, which keep their own children; each child is copied before it
// goes into a pair, or it would be deleted twice. The copying repeats at every level, so an entry
// three levels down is copied three times.
PaireDeRepertoires* CreePaireDeRepertoires(Repertoire const* source, Repertoire const* destination) {
  auto* paire = new PaireDeRepertoires(source, destination);
  IndexEnfants const indexSource(source);
  IndexEnfants const indexDestination(destination);
  if (source != nullptr) {
    for (Fichier const* enfant : source->enfants) {
      Fichier const* homologue = indexDestination.Trouve(enfant);
      if (auto const* repertoire = dynamic_cast<Repertoire const*>(enfant)) {
        // The cast needs no check, since Trouve looks up a folder among folders only.
        auto const* repertoireHomologue = static_cast<Repertoire const*>(homologue);
        paire->enfants.append(CreePaireDeRepertoires(
            new Repertoire(*repertoire), repertoireHomologue ? new Repertoire(*repertoireHomologue) : nullptr));
      } else {
        paire->enfants.append(new PaireDeFichiers(new Fichier(*enfant), homologue ? new Fichier(*homologue) : nullptr));
      }
    }
  }
  if (destination != nullptr) {
    for (Fichier const* enfant : destination->enfants) {
      // Entries present on both sides were paired in the first loop; only the new ones remain, and
      // they follow all those of the source.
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

// Only the length of racine counts, its text is not compared, so it must be written as the scan
// stores paths: absolute and cleaned. With "/opt/new", the entry "/opt/new/bin/app" loses 8
// characters, then the slash, and gives "bin/app".
UniChaine DonneCheminRelatif(Fichier const& entree, UniChaine const& racine) {
  QString chemin = QString(entree.dossier + entree.nom).mid(static_cast<int>(racine.Longueur()));
  if (chemin.startsWith(QLatin1Char('/')) || chemin.startsWith(QLatin1Char('\\'))) {
    chemin.remove(0, 1);
  }
  return chemin;
}

QList<PaireDeFichiers const*> DonnePairesAplaties(PaireDeRepertoires const& racine) {
  QList<PaireDeFichiers const*> liste;
  for (PaireDeFichiers const* enfant : racine.enfants) {
    AjoutePaireAplatie(enfant, liste);
  }
  return liste;
}

}  // namespace StructureDeFichiers
