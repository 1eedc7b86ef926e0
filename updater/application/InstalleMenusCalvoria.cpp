// InstalleMenusCalvoria: the desktop entries, icons and menus of the installed product,
// read through the product folder's descriptor, through the desktop tools found on the search
// path.
#include "InstalleMenusCalvoria.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "OuvertureSousDossier.h"
#include "RoutinesDescripteur.h"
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
QString const kFichierIcone = QStringLiteral("calvoria_%1.png");
char const kMessageCommandeAbsente[] = "Erreur 403\n";
constexpr qint64 kTailleLecture = 65536;
constexpr int kOuvertureDossier = O_PATH | O_DIRECTORY;

constexpr int kOuvertureFichier = O_RDONLY | O_NONBLOCK | O_NOCTTY;

// The file of the product's menu folder, opened below the product folder: a link that stays
// inside is followed, nothing leads out of it, and a pipe neither blocks the opening nor
// passes. The product may be a user's folder, and what is read from it here lands where every
// user reads. Empty when it is not a regular file of the product.
Descripteur OuvreFichierMenu(int produit, QString const& nom) {
  QByteArray const chemin = (FichiersMenu::kSousDossierMenu + '/' + nom).toUtf8();
  Descripteur fichier = RoutinesDescripteur::OuvreSousDossier(produit, chemin.constData(), kOuvertureFichier);
  struct stat etat;
  if (fichier.EstOuvert() && (::fstat(fichier.Donne(), &etat) != 0 || !S_ISREG(etat.st_mode))) {
    errno = EINVAL;
    return Descripteur();
  }
  return fichier;
}

// The whole contents of an open file; false when it cannot be read.
bool LisContenu(int fichier, QByteArray& octets) {
  octets.clear();
  for (;;) {
    qsizetype const taille = octets.size();
    octets.resize(taille + kTailleLecture);
    qint64 const n = RoutinesDescripteur::LisTout(fichier, octets.data() + taille, kTailleLecture);
    octets.resize(taille + std::max<qint64>(n, 0));
    if (n < kTailleLecture) {
      return n >= 0;
    }
  }
}

// The template's text up to its first NUL, in UTF-8; empty when it is not a file of the product.
QString LisModele(int produit, QString const& nom) {
  Descripteur const fichier = OuvreFichierMenu(produit, nom);
  QByteArray octets;
  if (!fichier.EstOuvert() || !LisContenu(fichier.Donne(), octets)) {
    return QString();
  }
  octets.truncate(qstrnlen(octets.constData(), size_t(octets.size())));
  return QString::fromUtf8(octets);
}

// Copies the icon from the product into the private folder under its own name, and answers
// the copy's path for the tool, which copies it by its path: no path below the product's
// parent reaches a child. An icon that is missing gives a path where nothing stands, as it
// gave in the product; one that is not a regular file of the product gives nothing.
QString CopieIcone(int produit, QString const& nom, QTemporaryDir const& prive) {
  QString const copie = prive.filePath(nom);
  Descripteur const fichier = OuvreFichierMenu(produit, nom);
  if (!fichier.EstOuvert()) {
    return errno == ENOENT ? copie : QString();
  }
  QByteArray octets;
  QFile sortie(copie);
  if (!LisContenu(fichier.Donne(), octets) || !sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      sortie.write(octets) != octets.size()) {
    return QString();
  }
  return copie;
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
  Descripteur const modeles =
      RoutinesDescripteur::OuvreDans(AT_FDCWD, QString(source).toUtf8().constData(), kOuvertureDossier);
  Descripteur const icones =
      RoutinesDescripteur::OuvreDans(AT_FDCWD, QString(cible).toUtf8().constData(), kOuvertureDossier);
  return InstalleMenusCalvoria(cible, modeles.Donne(), icones.Donne());
}

bool InstalleMenusCalvoria(UniChaine cible, int produit) {
  return InstalleMenusCalvoria(cible, produit, produit);
}

bool InstalleMenusCalvoria(UniChaine cible, int modeles, int icones) {
  RoutinesRepertoire::EnleveBackslashFinRepertoire(cible);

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
  for (QString const& menu : menus) {
    if (QFile::exists(menu)) {
      QProcess::execute(rm, {QStringLiteral("-f"), QStringLiteral("--"), menu});
    }
  }

  QString const binaire = LisModele(modeles, FichiersMenu::kNomFichierCalvoriaBinaire);
  EcrisEntree(FichiersMenu::kNomFichierCalvoriaBinaire, binaire.arg(menuCible));
  // One pass: a folder whose name holds "%2" is not substituted again.
  QString const documentation = LisModele(modeles, FichiersMenu::kNomFichierCalvoriaDocumentation);
  EcrisEntree(FichiersMenu::kNomFichierCalvoriaDocumentation, documentation.arg(QString(cible), menuCible));

  QString outilIcones;
  if (!RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-icon-resource"), &outilIcones)) {
    std::fputs(kMessageCommandeAbsente, stderr);
    return false;
  }
  // The process's own folder, mode 0700, removed once the tool has copied the icons.
  QTemporaryDir const prive;
  for (int taille : kTaillesIcones) {
    QString const nombre = QString::number(taille);
    QString const icone = prive.isValid() ? CopieIcone(icones, kFichierIcone.arg(nombre), prive) : QString();
    if (!icone.isEmpty()) {
      QProcess::execute(outilIcones,
                        {QStringLiteral("install"), QStringLiteral("--size"), nombre, icone, FichiersMenu::kNomIcones});
    }
  }
  QString menusBureau;
  if (RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-desktop-menu"), &menusBureau)) {
    QProcess::execute(menusBureau, {QStringLiteral("forceupdate")});
  }
  return true;
}
