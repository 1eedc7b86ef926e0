// TraitementsCommun: the sibling folders, the working copy and the swap with its rollback.
#include "TraitementsCommun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "InstalleMenusCalvoria.h"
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

// Copies the folder as "cp -a" does; on failure the details are the first line that cp wrote,
// the system's reason.
bool CopieDossier(QString const& source, QString const& destination, QString& details) {
  QProcess cp;
  cp.setStandardOutputFile(QProcess::nullDevice());
  cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--"), source, destination});
  if (!cp.waitForStarted(-1)) {
    details = cp.errorString();
    return false;
  }
  cp.waitForFinished(-1);
  if (cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0) {
    return true;
  }
  details = QString::fromLocal8Bit(cp.readAllStandardError()).section('\n', 0, 0).trimmed();
  return false;
}

// The path with the system's reason, as the tools write it.
QString DonneRaison(UniChaine const& chemin, int erreur) {
  return QString(chemin) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(erreur));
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

UniChaine TraitementsCommun::DonneTexteEchec(int code, UniChaine const& complement) {
  UniChaine const nombre = UniChaine::DepuisNombre(code);
  QString const aSupprimer = QStringLiteral("\n\nSupprimez le dossier suivant :\n\n") + QString(complement);
  switch (code) {
    case 10:
    case 20:
      return UniChaine(QStringLiteral("La préparation du dossier a échoué (code d'erreur %1).\n"
                                      "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)) +
                       aSupprimer);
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
                       QString(complement));
    case 70:
      // The update is in place: only the previous version is left to remove.
      return UniChaine(QStringLiteral("La mise à jour a été appliquée, mais l'ancienne version n'a pas pu être "
                                      "supprimée (code d'erreur 70).") +
                       aSupprimer);
    default:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La finition du dossier a échoué (code d'erreur %1).\n"
                                                   "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)));
  }
}

bool TraitementsCommun::EstProduitAJour() const {
  return produitAJour;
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

bool TraitementsCommun::EntreeExiste(UniChaine const& chemin) {
  struct stat etat;
  return ::lstat(EnOctets(chemin).constData(), &etat) == 0 || errno != ENOENT;
}

bool TraitementsCommun::EffaceSelonRegle(UniChaine const& chemin, UniChaine const& garde) {
  QByteArray const octets = EnOctets(chemin);
  return EssaieSelonRegle([&] {
    struct stat etat;
    if (::lstat(octets.constData(), &etat) == 0) {
      if (S_ISDIR(etat.st_mode)) {
        RoutinesRepertoire::EffaceRecursivement(chemin, garde);
      } else if (QString(chemin).endsWith(QString(garde))) {
        ::unlink(octets.constData());
      }
    }
    return !EntreeExiste(chemin);
  });
}

void TraitementsCommun::InstalleMenus() const {
  InstalleMenusCalvoria(repertoireCalvoria);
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
  copieFaite = false;
  dossierDeplace = false;
  produitAJour = false;
  std::int64_t const taille = RoutinesRepertoire::DonneTailleRepertoire(repertoireCalvoria);
  // The copy must make the working copy itself: into a folder or a link that stands at its
  // path, it would land below it, outside it, and the swap would put that in the product's place.
  QByteArray const temporaire = EnOctets(repertoireTemporaire);
  struct stat etat;
  int const raison = ::lstat(temporaire.constData(), &etat) == 0 ? EEXIST : errno;
  if (raison != ENOENT) {
    message = DonneTexteEchec(50, DonneRaison(repertoireTemporaire, raison));
    return kEchecDossier;
  }
  copieFaite = true;
  QString details;
  if (!CopieDossier(repertoireCalvoria, repertoireTemporaire, details)) {
    message = DonneTexteEchec(50, UniChaine(details));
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

void TraitementsCommun::EnleveCopieDeTravail() {
  if (copieFaite && !dossierDeplace) {
    EffaceSelonRegle(repertoireTemporaire, UniChaine(kNomTemporaire, UniChaine::kCodageUTF8));
  }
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
    dossierDeplace = true;
    produitAJour = true;
    // The new version's entries, also when its predecessor then resists its removal.
    InstalleMenus();
    // The old product now stands at the working copy's path, under its guard name.
    if (!EffaceSelonRegle(repertoireTemporaire, UniChaine(kNomTemporaire, UniChaine::kCodageUTF8))) {
      message = DonneTexteEchec(70, repertoireTemporaire);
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
  dossierDeplace = true;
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
  dossierDeplace = true;
  produitAJour = true;
  InstalleMenus();
  if (!EffaceSelonRegle(repertoireCopieDeSecurite, UniChaine(kNomCopieDeSecurite, UniChaine::kCodageUTF8))) {
    message = DonneTexteEchec(70, repertoireCopieDeSecurite);
    return kEchecDossier;
  }
  return 0;
}
