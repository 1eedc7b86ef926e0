// RoutinesConnexionCalvoria: the installation folder from its four sources, in order, and
// the product's folders below it and in the home folder.
#include "RoutinesConnexionCalvoria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstring>

#include "PrefsGeneralesQt.h"
#include "RoutinesGeneralesNoyauLinux.h"
#include "RoutinesGeneralesQt.h"
#include "RoutinesRepertoire.h"

namespace {

QString const kNomCalvoria = QStringLiteral("Calvoria8");
// Relative to the home folder: the code that opens this file puts the home path and a "/" before
// it.
QString const kFichierUtilisateur = QStringLiteral(".calvoria/8.0/calvoria.conf");
QString const kCleUtilisateur = QStringLiteral("Installation/DossierCalvoria");
QString const kFichierSysteme = QStringLiteral("/etc/calvoria.conf");
// In Qt's native format on Linux the part before the first slash is the section of the file, here
// [Calvoria8], and the rest is the key inside it.
QString const kCleSysteme = QStringLiteral("Calvoria8/enregistrement/Repertoire");
QString const kDossierParDefaut = QStringLiteral("/opt/Quenor/Calvoria8");
QString const kProgrammes32 = QStringLiteral("/Programmes32");
QString const kProgrammes64 = QStringLiteral("/Programmes64");
QString const kDossierUtilisateur = QStringLiteral(".calvoria/8.0");

// A configured folder counts only when it names something that exists.
bool EstRetenu(QString const& valeur) {
  // A configured folder that has since been moved or deleted is refused here, so the search goes
  // on to the next source instead of stopping at a stale path.
  return !valeur.isEmpty() && QFile::exists(valeur);
}

// The path is taken by value because the helper changes it in place; the caller's own string stays
// as it was.
UniChaine AvecSlashFinal(UniChaine chemin) {
  RoutinesRepertoire::AjouteBackslashFinRepertoire(chemin);
  return chemin;
}

}  // namespace

UniChaine RoutinesConnexionCalvoria::DonneNomCalvoria() {
  return UniChaine(kNomCalvoria);
}

UniChaine RoutinesConnexionCalvoria::DonneDossierInstallationCalvoria() {
  // A program named after the product lies in the programs folder of its installation.
  QString const executable = QString::fromStdString(RoutinesGeneralesNoyauLinux::DonneNomApplication(0));
  QFileInfo const infoExecutable(executable);
  // Only the part before the first dot is compared, so "Calvoria8.bin" counts as well as
  // "Calvoria8". From /opt/Quenor/Calvoria8/Programmes64/Calvoria8.bin, path() gives the
  // Programmes64 folder and "/.." leads to /opt/Quenor/Calvoria8. The canonical form resolves the
  // ".." and the links, and is empty when that folder does not exist.
  if (infoExecutable.fileName().section(QLatin1Char('.'), 0, 0).contains(kNomCalvoria)) {
    return UniChaine(QFileInfo(infoExecutable.path() + QStringLiteral("/..")).canonicalFilePath());
  }
  PrefsGeneralesQt const utilisateur(UniChaine(QDir::homePath() + QLatin1Char('/') + kFichierUtilisateur),
                                     PrefsGeneralesQt::kPrefsGenDirect, PrefsGeneralesQt::kPrefsGenLecture,
                                     QSettings::NativeFormat);
  // A missing file or key gives the empty default, which EstRetenu refuses.
  QString const configure = utilisateur.Donne(UniChaine(kCleUtilisateur), QString()).toString();
  if (EstRetenu(configure)) {
    return UniChaine(configure);
  }
  QSettings const systeme(kFichierSysteme, QSettings::NativeFormat);
  QString const enregistre = systeme.value(kCleSysteme).toString();
  if (EstRetenu(enregistre)) {
    return UniChaine(enregistre);
  }
  // The last resort is returned without a test of its existence; DonneDossierCalvoria makes that
  // test on the programs folder below it.
  return UniChaine(kDossierParDefaut);
}

UniChaine RoutinesConnexionCalvoria::DonneDossierCalvoria(bool enTrenteDeuxBits) {
  QString const dossier =
      QString(DonneDossierInstallationCalvoria()) + (enTrenteDeuxBits ? kProgrammes32 : kProgrammes64);
  if (!RoutinesRepertoire::RepertoireExiste(UniChaine(dossier))) {
    return UniChaine();
  }
  return UniChaine(dossier);
}

UniChaine RoutinesConnexionCalvoria::DonneDossierEtNomCalvoria(bool enTrenteDeuxBits) {
  return AvecSlashFinal(DonneDossierCalvoria(enTrenteDeuxBits)) + DonneNomCalvoria();
}

UniChaine RoutinesConnexionCalvoria::DonneDossierUtilisateurCalvoria() {
  return UniChaine(QDir::homePath() + QDir::separator() + kDossierUtilisateur);
}

void RoutinesConnexionCalvoria::DonneDossierUtilisateurCalvoria(char* tampon) {
  // Latin-1 takes one byte per QChar, which gives the size that callers must provide: for
  // /home/ana, 9 bytes, then 14 for "/.calvoria/8.0" and 1 for the NUL, 24 in all.
  QByteArray const octets = QString(DonneDossierUtilisateurCalvoria()).toLatin1();
  // The extra byte copied is the NUL that QByteArray keeps after its contents.
  std::memcpy(tampon, octets.constData(), static_cast<std::size_t>(octets.size()) + 1);
}

UniChaine RoutinesConnexionCalvoria::DonneDossierTexteurs() {
  // The inner call separates the folder from "Texteurs"; the outer one ends the result with a
  // slash, so a file name can be appended directly.
  return AvecSlashFinal(AvecSlashFinal(DonneDossierInstallationCalvoria()) + UniChaine(QStringLiteral("Texteurs")));
}

UniChaine RoutinesConnexionCalvoria::DonneDossierAffichageDictionnaires() {
  // The system's word size, not this program's, picks the programs folder: Programmes32 is used
  // only when the system is not 64-bit.
  return UniChaine(QString(DonneDossierCalvoria(!RoutinesGeneralesQt::EstOS64Bits())) + QDir::separator() +
                   QStringLiteral("AffichageDictionnaires"));
}

QList<UniChaine> RoutinesConnexionCalvoria::DonneDossiersExtensions() {
  QString const extensions = QDir::separator() + QStringLiteral("Extensions");
  return {UniChaine(kDossierUtilisateur + extensions),
          UniChaine(QString(DonneDossierCalvoria(!RoutinesGeneralesQt::EstOS64Bits())) + extensions)};
}

void RoutinesConnexionCalvoria::OuvreAProposCalvoria(QString) {}

void RoutinesConnexionCalvoria::OuvrePreferences(QString) {}

void RoutinesConnexionCalvoria::OuvreDictionnairePersonnel(QString) {}

void RoutinesConnexionCalvoria::AfficheCacheFenetresCalvoria(bool, QString) {}

void RoutinesConnexionCalvoria::NouveauDocumentInterne(QString) {}

bool RoutinesConnexionCalvoria::DonneDialogModalOuvert(QString) {
  return false;
}

bool RoutinesConnexionCalvoria::CalvoriaEnUtilisation() {
  return false;
}

bool RoutinesConnexionCalvoria::QuitterCalvoria() {
  return false;
}
