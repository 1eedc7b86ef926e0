// RoutinesFichier: the file routines on Qt's file classes; a copy replaces its destination
// whole.
#include "RoutinesFichier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "DAlerteInfo.h"
#include "RemplacementFichier.h"
#include "RoutinesRepertoire.h"

namespace {

// The permissions that a copy takes from its source, as QFile's permissions give them.
constexpr mode_t kBitsPermissions = 0777;

// The right for others, or the owner's right when the owner is the user named by LOGNAME.
bool EstPermis(QFileInfo const& info, QFileDevice::Permission autres, QFileDevice::Permission proprietaire) {
  if (info.permission(autres)) {
    return true;
  }
  QString const proprietaireFichier = info.owner();
  // owner() is empty when the system knows no name for the user number, and LOGNAME may be unset.
  // Without the isEmpty test those two empty texts would compare equal and grant the owner's
  // right.
  return info.permission(proprietaire) && !proprietaireFichier.isEmpty() &&
         proprietaireFichier == QString::fromLatin1(qgetenv("LOGNAME"));
}

// Copies piece by piece, so memory use doesn't grow with the file: 150000 bytes go through as
// 65536, 65536 and 18928. An empty source is at its end at once and gives true with nothing
// written.
bool EcrisCopie(QFile& source, RemplacementFichier& copie) {
  constexpr qint64 kTailleMorceau = 1 << 16;
  while (!source.atEnd()) {
    QByteArray const morceau = source.read(kTailleMorceau);
    // An empty piece before the end of the file means that the read failed; answering false keeps
    // CopieFichier from calling Garde on a partial copy.
    if (morceau.isEmpty() || !copie.Ecris(morceau)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool RoutinesFichier::FichierExiste(UniChaine const& chemin) {
  // Links are followed: a link whose target is gone counts as absent. A folder counts as existing
  // too.
  return QFile::exists(chemin);
}

bool RoutinesFichier::PeutLire(UniChaine const& chemin) {
  QFile fichier(chemin);
  // A real opening, so the system itself decides, group rights included, where EstPermis looks
  // only at the others' and owner's bits.
  return fichier.open(QIODevice::ReadOnly);
}

bool RoutinesFichier::PeutEcrire(UniChaine const& chemin) {
  UniChaine existant = chemin;
  // Climbs until something exists: for "/a/b/c.txt" with only "/a" present, the rights of "/a"
  // decide. The loop relies on each removal shortening the path, down to empty if need be.
  while (!existant.EstVide() && !QFileInfo::exists(existant)) {
    RoutinesRepertoire::EnleveDernierDossierRepertoire(existant);
  }
  if (existant.EstVide()) {
    return false;
  }
  return EstPermis(QFileInfo(existant), QFileDevice::WriteOther, QFileDevice::WriteOwner);
}

bool RoutinesFichier::PeutExecuter(UniChaine const& chemin) {
  // No climb to an ancestor here: a missing path has no permission bits and gives false.
  return EstPermis(QFileInfo(chemin), QFileDevice::ExeOther, QFileDevice::ExeOwner);
}

bool RoutinesFichier::EstFichier(UniChaine const& chemin, bool sansLiens) {
  QFileInfo const info(chemin);
  // isFile looks at a link's target, isSymLink at the path itself; a link to a file therefore
  // counts unless sansLiens is set.
  return info.isFile() && !(sansLiens && info.isSymLink());
}

bool RoutinesFichier::EstDossier(UniChaine const& chemin, bool sansLiens) {
  QFileInfo const info(chemin);
  return info.isDir() && !(sansLiens && info.isSymLink());
}

bool RoutinesFichier::DetruisFichier(UniChaine const& chemin, unsigned int essais) {
  // The leading "::" picks the global function; without it the name would resolve to this very
  // function and recurse without end.
  return ::DetruisFichier(chemin, essais);
}

bool RoutinesFichier::RenommeFichier(UniChaine const& ancien, UniChaine const& nouveau) {
  return QFile::rename(ancien, nouveau);
}

bool RoutinesFichier::CopieFichier(UniChemin const& source, UniChemin const& destination) {
  if (!FichierExiste(source) || !PeutEcrire(destination)) {
    return false;
  }
  QString const cheminSource = source;
  QString const cheminDestination = destination;
  QFileInfo const infoDestination(cheminDestination);
  // Canonical paths have their links resolved, so a destination that is a link to the source is
  // recognised as the same file. Two hard links keep distinct canonical paths and are not caught.
  if (infoDestination.exists() && QFileInfo(cheminSource).canonicalFilePath() == infoDestination.canonicalFilePath()) {
    return false;
  }

  QFile entree(cheminSource);
  if (!entree.open(QIODevice::ReadOnly)) {
    return false;
  }
  // The copy replaces the destination whole, so the old destination stays whole until the
  // new one is; a link there is replaced, not followed. It takes the source's permissions.
  struct stat etat;
  // Asked of the open descriptor rather than the path, so the mode belongs to the very file being
  // read, even if the path is given to another one meanwhile.
  if (::fstat(entree.handle(), &etat) != 0) {
    return false;
  }
  RemplacementFichier copie(infoDestination.absoluteFilePath(), RemplacementFichier::eLien::kRemplace);
  // The mask drops the set-user-ID, set-group-ID and sticky bits: a source of mode 04755 gives a
  // copy of mode 0755.
  copie.MetsMode(etat.st_mode & kBitsPermissions);
  // The order matters: Garde, which puts the copy in place, is reached only once every piece has
  // been written.
  return copie.EstPret() && EcrisCopie(entree, copie) && copie.Garde();
}

std::list<UniChaine> RoutinesFichier::DonneContenuDossier(UniChaine const& dossier, UniChaine const& filtres,
                                                          int genres, bool cheminsComplets) {
  QDir::Filters drapeaux;
  if (genres & 1) {
    drapeaux |= QDir::Dirs;
  }
  if (genres & 2) {
    drapeaux |= QDir::Files;
  }
  // Links are left out unless bit 4 asks for them: genres 3 gives folders and files without links,
  // 7 gives them with links. A link to a missing target stays out even then, since QDir lists
  // those only with its System filter.
  if (!(genres & 4)) {
    drapeaux |= QDir::NoSymLinks;
  }
  // "*.cpp;*.h" becomes two patterns, and an entry is kept when it matches either one.
  QStringList const motifs = QString(filtres).split(u';', Qt::KeepEmptyParts, Qt::CaseSensitive);
  std::list<UniChaine> contenu;
  for (QFileInfo const& entree : QDir(dossier).entryInfoList(motifs, drapeaux, QDir::Unsorted)) {
    contenu.push_back(cheminsComplets ? entree.absoluteFilePath() : entree.fileName());
  }
  return contenu;
}

bool FichierExiste(UniChaine const& nom, UniChaine const& dossier) {
  UniChaine chemin = dossier;
  // An empty folder gets no separator, so that a bare name stays relative to the current folder.
  if (!chemin.EstVide()) {
    RoutinesRepertoire::AjouteBackslashFinRepertoire(chemin);
  }
  return RoutinesFichier::FichierExiste(QString(chemin) + QString(nom));
}

bool PeutLire(UniChaine const& chemin) {
  return RoutinesFichier::PeutLire(chemin);
}

bool DetruisFichier(UniChaine const& chemin, unsigned int) {
  return QFile::remove(chemin);
}

bool CompareNomsRepertoires(UniChaine const& premier, UniChaine const& second) {
  // Cleaning works in place, hence the copies. The comparison that follows is on text and respects
  // case.
  UniChaine a = premier;
  UniChaine b = second;
  RoutinesRepertoire::NettoieRepertoire(a);
  RoutinesRepertoire::NettoieRepertoire(b);
  return QString(a) == QString(b);
}

bool EstBinaire(UniChaine const& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) {
    return false;
  }
  constexpr qint64 kTailleMorceau = 1 << 16;
  // Stops at the first piece holding a zero byte, so a large binary file is rarely read whole. An
  // empty file is not binary, while UTF-16 text with Latin letters is, since each such letter
  // carries a zero byte.
  while (!fichier.atEnd()) {
    QByteArray const morceau = fichier.read(kTailleMorceau);
    if (morceau.isEmpty()) {
      return false;
    }
    if (morceau.contains('\0')) {
      return true;
    }
  }
  return false;
}

bool EstRTF(UniChaine const& chemin) {
  QFile fichier(chemin);
  // The literal is six bytes once its doubled backslash is read as one; a shorter file yields
  // fewer bytes and cannot match.
  return fichier.open(QIODevice::ReadOnly) && fichier.read(6) == QByteArrayLiteral("{\\rtf1");
}

bool EstVerrouillayFichier(UniChaine const&) {
  return false;
}

void VerrouilleFichier(UniChaine const&) {}

void DeverrouilleFichier(UniChaine const&) {}

bool EstEnUtilisation(UniChaine const&) {
  return true;
}

void DetruisFichierJoker(UniChaine const&, UniChaine const&) {}

bool LancerFichierEditeurParDefautDuSysteme(UniChaine const& chemin, bool avertir) {
  if (avertir) {
    QString const texte = chemin;
    // "lettre.odt" gives "ODT". Without a dot, lastIndexOf answers -1 and mid starts at 0, so the
    // whole path stands as the type.
    QString const type = texte.mid(texte.lastIndexOf(u'.') + 1).toUpper();
    QString const message =
        QCoreApplication::translate(
            "QObject", "Aucun éditeur par défaut n'est disponible sur votre système pour les fichiers de type ") +
        type + u'.';
    DAlerteDeleguay::DAlerteParDeleguay(DAlerteInfo(DAlerteInfo::kDialogueAlerte, message, UniChaine(), UniChaine()));
  }
  return false;
}
