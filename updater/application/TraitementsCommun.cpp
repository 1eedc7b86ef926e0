// TraitementsCommun: the sibling folders, the working copy and the swap with its rollback.
#include "TraitementsCommun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "RoutinesGeneralesQt.h"
#include "RoutinesRepertoire.h"
#include "TraitementsLinux.h"

namespace {

QByteArray EnOctets(UniChaine const& chemin) {
  return QString(chemin).toUtf8();
}

// Renames a folder, failing when the destination exists (a plain rename replaces an empty
// folder). A file system that knows no flags is asked with a plain rename once the
// destination is found absent.
bool RenommeSansRemplacer(UniChaine const& source, UniChaine const& destination) {
  QByteArray const de = EnOctets(source);
  QByteArray const vers = EnOctets(destination);
  if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, vers.constData(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL) {
    return false;
  }
  struct stat etat;
  return ::lstat(vers.constData(), &etat) != 0 && errno == ENOENT && ::rename(de.constData(), vers.constData()) == 0;
}

// Writes back to disk every file of the file system that holds the folder.
bool SynchroniseSystemeDeFichiers(UniChaine const& dossier) {
  int const fd = ::open(EnOctets(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  bool const synchronise = ::syncfs(fd) == 0;
  ::close(fd);
  return synchronise;
}

}  // namespace

TraitementsCommun* TraitementsCommun::monInstance = nullptr;

TraitementsCommun* TraitementsCommun::Instance() {
  if (monInstance == nullptr) {
    monInstance = new TraitementsLinux;
  }
  return monInstance;
}

void TraitementsCommun::Detruis() {
  delete monInstance;
  monInstance = nullptr;
}

bool TraitementsCommun::PostTraitements(bool) {
  return true;
}

void TraitementsCommun::VerifieRepertoireCalvoriaNomLong() {}

UniChaine TraitementsCommun::DonneTexteEchec(int code, UniChaine const& details) {
  UniChaine const nombre = UniChaine::DepuisNombre(code);
  switch (code) {
    case 10:
    case 20:
      return UniChaine(QStringLiteral("La préparation du dossier a échoué (code d'erreur %1).\n"
                                      "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)));
    case 30:
    case 40:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La préparation du dossier a échoué (code d'erreur %1).\n"
                                                   "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)));
    case 50:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La préparation du dossier a échoué (code d'erreur 50).\n"
                                                   "La mise à jour ne pourra pas être appliquée.\n\n"
                                                   "Détails à propos de l'erreur :\n") +
                       QString(details));
    case 70:
      return UniChaine(
          QStringLiteral("La finition du dossier a échoué (code d'erreur 70).\n"
                         "La mise à jour ne pourra pas être appliquée."));
    default:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La finition du dossier a échoué (code d'erreur %1).\n"
                                                   "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)));
  }
}

bool TraitementsCommun::EssaieSelonRegle(std::function<bool()> const& essai) {
  for (int n = 1; n <= kNombreEssais; n++) {
    if (essai()) {
      return true;
    }
    if (n < kNombreEssais) {
      RoutinesGeneralesQt::FaisDodo(kPauseEntreEssais);
    }
  }
  return false;
}

bool TraitementsCommun::EffaceSelonRegle(UniChaine const& dossier, UniChaine const& garde) {
  return EssaieSelonRegle([&] {
    RoutinesRepertoire::EffaceRecursivement(dossier, garde);
    return !QFileInfo::exists(QString(dossier));
  });
}

void TraitementsCommun::CalculeLesRepertoires() {
  // A final "/" or a link would put the siblings inside the product or beside the link's
  // target's name.
  QString const canonique = QFileInfo(QString(repertoireCalvoria)).canonicalFilePath();
  if (!canonique.isEmpty()) {
    repertoireCalvoria = UniChaine(canonique);
  } else if (repertoireCalvoria.Longueur() > 1) {
    RoutinesRepertoire::EnleveBackslashFinRepertoire(repertoireCalvoria);
  }
  QFileInfo const produit{QString(repertoireCalvoria)};
  UniChaine parent(produit.isRoot() ? produit.filePath() : produit.path());
  RoutinesRepertoire::AjouteBackslashFinRepertoire(parent);
  repertoireCopieDeSecurite = parent + UniChaine(kNomCopieDeSecurite, UniChaine::kCodageUTF8);
  repertoireTemporaire = parent + UniChaine(kNomTemporaire, UniChaine::kCodageUTF8);
}

int TraitementsCommun::PrepareCopiePourTravail(UniChaine& message) {
  std::int64_t const taille = RoutinesRepertoire::DonneTailleRepertoire(repertoireCalvoria);
  UniChaine details;
  // The copy must make the working copy itself: into a folder or a link that stands at its
  // path, it would land below it, outside it, and the swap would put that in the product's place.
  QByteArray const temporaire = EnOctets(repertoireTemporaire);
  struct stat etat;
  if ((::lstat(temporaire.constData(), &etat) == 0 || errno != ENOENT) ||
      !RoutinesRepertoire::CopieRecursivement(repertoireCalvoria, repertoireTemporaire, details)) {
    message = DonneTexteEchec(50, details);
    return kEchecDossier;
  }
  if (::lstat(temporaire.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode)) {
    message = DonneTexteEchec(30);
    return kEchecDossier;
  }
  if (RoutinesRepertoire::DonneTailleRepertoire(repertoireTemporaire) != taille) {
    message = DonneTexteEchec(40);
    return kEchecDossier;
  }
  return 0;
}

int TraitementsCommun::TermineCorrectement(UniChaine& message) {
  // After the swap the product must not hold files whose contents are still only in memory.
  if (!SynchroniseSystemeDeFichiers(repertoireTemporaire)) {
    message = DonneTexteEchec(80);
    return kEchecDossier;
  }
  QByteArray const temporaire = EnOctets(repertoireTemporaire);
  QByteArray const produit = EnOctets(repertoireCalvoria);
  bool nonPrisEnCharge = false;
  bool const echange = EssaieSelonRegle([&] {
    if (::renameat2(AT_FDCWD, temporaire.constData(), AT_FDCWD, produit.constData(), RENAME_EXCHANGE) == 0) {
      return true;
    }
    // Nothing to wait for when the file system cannot exchange at all.
    nonPrisEnCharge = errno == EINVAL || errno == ENOSYS;
    return nonPrisEnCharge;
  });
  if (echange && !nonPrisEnCharge) {
    // The old product now stands at the working copy's path, under its guard name.
    if (!EffaceSelonRegle(repertoireTemporaire, UniChaine(kNomTemporaire, UniChaine::kCodageUTF8))) {
      message = DonneTexteEchec(70);
      return kEchecDossier;
    }
    return 0;
  }
  if (!echange) {
    message = DonneTexteEchec(80);
    return kEchecDossier;
  }
  if (!EssaieSelonRegle([this] { return RenommeSansRemplacer(repertoireCalvoria, repertoireCopieDeSecurite); })) {
    message = DonneTexteEchec(80);
    return kEchecDossier;
  }
  return TermineCorrectementAide(message);
}

int TraitementsCommun::TermineCorrectementAide(UniChaine& message) {
  if (!EssaieSelonRegle([this] { return RenommeSansRemplacer(repertoireTemporaire, repertoireCalvoria); })) {
    // The old product takes its name back, by the same rule: a single try could leave the
    // user without a product folder.
    EssaieSelonRegle([this] { return RenommeSansRemplacer(repertoireCopieDeSecurite, repertoireCalvoria); });
    message = DonneTexteEchec(60);
    return kEchecDossier;
  }
  if (!EffaceSelonRegle(repertoireCopieDeSecurite, UniChaine(kNomCopieDeSecurite, UniChaine::kCodageUTF8))) {
    message = DonneTexteEchec(70);
    return kEchecDossier;
  }
  return 0;
}
