// InstalleMenusCalvoria: the desktop entries, icons and menus of the installed product,
// through the desktop tools found on the search path.
#include "InstalleMenusCalvoria.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>

#include "RoutinesGeneralesNoyauLinux.h"
#include "RoutinesGeneralesQt.h"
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

  QString const binaire =
      RoutinesGeneralesQt::ContenuFichierUtf8(kJointure.arg(menuSource, FichiersMenu::kNomFichierCalvoriaBinaire));
  EcrisEntree(FichiersMenu::kNomFichierCalvoriaBinaire, binaire.arg(menuCible));
  // One pass: a folder whose name holds "%2" is not substituted again.
  QString const documentation = RoutinesGeneralesQt::ContenuFichierUtf8(
      kJointure.arg(menuSource, FichiersMenu::kNomFichierCalvoriaDocumentation));
  EcrisEntree(FichiersMenu::kNomFichierCalvoriaDocumentation, documentation.arg(QString(cible), menuCible));

  QString icones;
  if (!RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-icon-resource"), &icones)) {
    std::fputs(kMessageCommandeAbsente, stderr);
    return false;
  }
  for (int taille : kTaillesIcones) {
    QString const nombre = QString::number(taille);
    QProcess::execute(icones, {QStringLiteral("install"), QStringLiteral("--size"), nombre,
                               kFichierIcone.arg(menuCible, nombre), FichiersMenu::kNomIcones});
  }
  QString menusBureau;
  if (RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-desktop-menu"), &menusBureau)) {
    QProcess::execute(menusBureau, {QStringLiteral("forceupdate")});
  }
  return true;
}
