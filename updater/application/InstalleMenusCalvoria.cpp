// InstalleMenusCalvoria: the desktop entries, icons and menus of the installed product,
// through the desktop tools found on the search path.
#include "InstalleMenusCalvoria.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "RoutinesGeneralesNoyauLinux.h"
#include "RoutinesRepertoire.h"

namespace {

QString const kVariableConfiguration = QStringLiteral("XDG_CONFIG_DIRS");
QString const kConfigurationParDefaut = QStringLiteral("/etc/xdg");
QString const kDossierMenusFusionnes = QStringLiteral("menus/applications-merged");
QString const kCheminMenuFusionne = QStringLiteral("/menus/applications-merged/%1");
QString const kJointure = QStringLiteral("%1/%2");
QString const kDossierApplications = QStringLiteral("/usr/share/applications");
int const kTaillesIcones[] = {16, 32, 48, 128};
QString const kFichierIcone = QStringLiteral("%1/calvoria_%2.png");
char const kMessageCommandeAbsente[] = "Erreur 403\n";
constexpr qsizetype kTailleLecture = 65536;

// The folder with its links resolved; empty when it does not resolve.
QByteArray DonneDossierReel(QString const& dossier) {
  std::unique_ptr<char, decltype(&std::free)> const reel(::realpath(dossier.toUtf8().constData(), nullptr), &std::free);
  return reel ? QByteArray(reel.get()) : QByteArray();
}

// Opens the file only when what opens is a regular file lying inside the folder, links
// resolved: the product may be a user's folder, and what is read from it here lands where
// every user reads. -1 otherwise. The file that opened is checked, so no link changed in the
// meantime takes the reading elsewhere; a pipe neither blocks the opening nor passes.
int OuvreFichierDans(QString const& chemin, QByteArray const& dossierReel) {
  if (dossierReel.isEmpty()) {
    return -1;
  }
  int const fd = ::open(chemin.toUtf8().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  struct stat etat;
  QByteArray ouvert(PATH_MAX, '\0');
  ssize_t const longueur =
      ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), ouvert.data(), size_t(PATH_MAX));
  ouvert.truncate(std::max<ssize_t>(longueur, 0));
  if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode) || !ouvert.startsWith(dossierReel + '/')) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The template's text up to its first NUL, in UTF-8; empty when it is not a file of the folder.
QString LisModele(QString const& chemin, QByteArray const& dossierReel) {
  int const fd = OuvreFichierDans(chemin, dossierReel);
  if (fd < 0) {
    return QString();
  }
  QByteArray octets;
  for (;;) {
    qsizetype const taille = octets.size();
    octets.resize(taille + kTailleLecture);
    ssize_t const n = ::read(fd, octets.data() + taille, size_t(kTailleLecture));
    if (n < 0 && errno == EINTR) {
      octets.resize(taille);
      continue;
    }
    octets.resize(taille + std::max<ssize_t>(n, 0));
    if (n <= 0) {
      break;
    }
  }
  ::close(fd);
  octets.truncate(qstrnlen(octets.constData(), size_t(octets.size())));
  return QString::fromUtf8(octets);
}

// Whether the icon may be handed to the tool: nothing stands at its path (the tool then finds
// nothing to copy), or a file of the folder does.
bool EstIconeUtilisable(QString const& chemin, QByteArray const& dossierReel) {
  struct stat etat;
  if (::lstat(chemin.toUtf8().constData(), &etat) != 0 && errno == ENOENT) {
    return true;
  }
  int const fd = OuvreFichierDans(chemin, dossierReel);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

void EcrisEntree(QString const& nom, QString const& texte) {
  QFile entree(kJointure.arg(kDossierApplications, nom));
  if (entree.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    entree.write(texte.toUtf8());
  }
}

}  // namespace

bool InstalleMenusCalvoria(UniChaine produit) {
  return InstalleMenusCalvoria(produit, produit);
}

bool InstalleMenusCalvoria(UniChaine cible, UniChaine source) {
  RoutinesRepertoire::EnleveBackslashFinRepertoire(cible);
  RoutinesRepertoire::EnleveBackslashFinRepertoire(source);

  QString configuration = qEnvironmentVariable(kVariableConfiguration.toUtf8().constData()).section(':', 0, 0);
  if (configuration.isEmpty()) {
    configuration = kConfigurationParDefaut;
  }
  QDir(configuration).mkpath(kDossierMenusFusionnes);
  QStringList const menus{configuration + kCheminMenuFusionne.arg(FichiersMenu::kNomFichierMenu),
                          configuration + kCheminMenuFusionne.arg(FichiersMenu::kNomFichierMenuRV)};

  QString rm;
  if (!RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("rm"), &rm)) {
    std::fputs(kMessageCommandeAbsente, stderr);
    return false;
  }
  QString const menuCible = kJointure.arg(QString(cible), FichiersMenu::kSousDossierMenu);
  QString const menuSource = kJointure.arg(QString(source), FichiersMenu::kSousDossierMenu);
  for (QString const& menu : menus) {
    if (QFile::exists(menu)) {
      QProcess::execute(rm, {QStringLiteral("-f"), QStringLiteral("--"), menu});
    }
  }

  QByteArray const sourceReelle = DonneDossierReel(QString(source));
  QString const binaire = LisModele(kJointure.arg(menuSource, FichiersMenu::kNomFichierCalvoriaBinaire), sourceReelle);
  EcrisEntree(FichiersMenu::kNomFichierCalvoriaBinaire, binaire.arg(menuCible));
  // One pass: a folder whose name holds "%2" is not substituted again.
  QString const documentation =
      LisModele(kJointure.arg(menuSource, FichiersMenu::kNomFichierCalvoriaDocumentation), sourceReelle);
  EcrisEntree(FichiersMenu::kNomFichierCalvoriaDocumentation, documentation.arg(QString(cible), menuCible));

  QString icones;
  if (!RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-icon-resource"), &icones)) {
    std::fputs(kMessageCommandeAbsente, stderr);
    return false;
  }
  // The tool copies the icon by its path: one that is not a file of the product is left out.
  QByteArray const cibleReelle = DonneDossierReel(QString(cible));
  for (int taille : kTaillesIcones) {
    QString const nombre = QString::number(taille);
    QString const icone = kFichierIcone.arg(menuCible, nombre);
    if (EstIconeUtilisable(icone, cibleReelle)) {
      QProcess::execute(icones,
                        {QStringLiteral("install"), QStringLiteral("--size"), nombre, icone, FichiersMenu::kNomIcones});
    }
  }
  QString menusBureau;
  if (RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-desktop-menu"), &menusBureau)) {
    QProcess::execute(menusBureau, {QStringLiteral("forceupdate")});
  }
  return true;
}
