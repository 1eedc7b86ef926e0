// The program's entry without an X display: one French line and status 1 where the applying
// mode would need windows, and the generating mode whatever arguments follow its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

#include "OutilsFichiersTest.h"
#include "ServeurXTest.h"

namespace {

QByteArray const kSansEcran =
    "tarnel : aucun écran X n'est disponible (DISPLAY) ; appliquer une mise à jour demande un écran.\n";

struct CasSansEcran {
  char const* nom;
  // Over an environment without any display and without QT_QPA_PLATFORM.
  QList<std::pair<QString, QString>> variables;
  QStringList arguments;
  QByteArray erreurs;
};

// The program in the test's folder, where no update file "maj" stands.
QProcess* Lance(QTemporaryDir const& dossier, QList<std::pair<QString, QString>> const& variables,
                QStringList const& arguments) {
  auto* const programme = new QProcess;
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  for (char const* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environnement.remove(variable);
  }
  for (auto const& [nom, valeur] : variables) {
    environnement.insert(nom, valeur);
  }
  environnement.insert("TMPDIR", dossier.path());
  programme->setProcessEnvironment(environnement);
  programme->setWorkingDirectory(dossier.path());
  programme->start(TARNEL_PROGRAMME, arguments);
  return programme;
}

class EntreeSansEcranTest : public testing::TestWithParam<CasSansEcran> {};

TEST_P(EntreeSansEcranTest, DitPourquoiOuContinue) {
  CasSansEcran const& cas = GetParam();
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  std::unique_ptr<QProcess> const programme(Lance(dossier, cas.variables, cas.arguments));
  ASSERT_TRUE(programme->waitForFinished(60000));
  QByteArray const erreurs = programme->readAllStandardError();
  EXPECT_EQ(programme->exitStatus(), QProcess::NormalExit) << erreurs.toStdString();
  EXPECT_EQ(programme->exitCode(), 1) << erreurs.toStdString();
  if (cas.erreurs == kSansEcran) {
    EXPECT_EQ(erreurs, kSansEcran);
  } else {
    EXPECT_TRUE(erreurs.endsWith(cas.erreurs)) << erreurs.toStdString();
  }
}

std::vector<CasSansEcran> const kCasSansEcran = {
    {"sans_display", {}, {"maj"}, kSansEcran},
    {"display_vide", {{"DISPLAY", ""}}, {"maj"}, kSansEcran},
    {"display_injoignable", {{"DISPLAY", ":65533"}}, {"maj"}, kSansEcran},
    {"option_display_injoignable", {}, {"-display", ":65533", "maj"}, kSansEcran},
    {"sans_argument", {}, {}, kSansEcran},
    {"g_seul", {}, {"-g"}, kSansEcran},
    {"variable_xcb", {{"QT_QPA_PLATFORM", "xcb"}}, {"maj"}, kSansEcran},
    {"option_xcb", {}, {"-platform", "xcb", "maj"}, kSansEcran},
    // Another platform needs no X display: the file is read, and is not there.
    {"variable_offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, {"maj"}, "Erreur 305\n"},
    {"option_offscreen", {}, {"-platform", "offscreen", "maj"}, "Erreur 305\n"},
    {"option_offscreen_deux_tirets", {{"QT_QPA_PLATFORM", "xcb"}}, {"--platform", "offscreen", "maj"}, "Erreur 305\n"},
    {"liste_avec_repli", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {"maj"}, "Erreur 305\n"},
};

INSTANTIATE_TEST_SUITE_P(Cas, EntreeSansEcranTest, testing::ValuesIn(kCasSansEcran),
                         [](testing::TestParamInfo<CasSansEcran> const& info) { return std::string(info.param.nom); });

// A display that opens, named by DISPLAY or by Qt's "-display" option, lets the applying
// mode go on to read its file.
TEST(EntreeAvecEcran, UnEcranQuiSOuvreLaisseLireLeFichier) {
  ServeurXTest serveur;
  ASSERT_TRUE(serveur.EstPret());
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  for (auto const& [variables, arguments] :
       {std::pair{QList<std::pair<QString, QString>>{{"DISPLAY", serveur.DonneAffichage()}}, QStringList{"maj"}},
        std::pair{QList<std::pair<QString, QString>>{}, QStringList{"-display", serveur.DonneAffichage(), "maj"}}}) {
    std::unique_ptr<QProcess> const programme(Lance(dossier, variables, arguments));
    ASSERT_TRUE(programme->waitForFinished(60000));
    QByteArray const erreurs = programme->readAllStandardError();
    EXPECT_EQ(programme->exitCode(), 1) << erreurs.toStdString();
    EXPECT_TRUE(erreurs.endsWith("Erreur 305\n")) << erreurs.toStdString();
  }
}

// "-g", its file and a further argument ask for the generating mode, which runs without any
// window when no display is there.
TEST(EntreeSansEcran, LaGenerationAvecUnArgumentDePlusSeFaitSansFenetre) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  EcrisFichier(dossier.filePath("ancien/a"), "ancien contenu");
  EcrisFichier(dossier.filePath("nouveau/a"), "nouveau contenu");
  QString const description = dossier.filePath("description.ini");
  {
    QSettings ecriture(description, QSettings::IniFormat);
    ecriture.setValue("Source/Repertoire", dossier.filePath("ancien"));
    ecriture.setValue("Destination/Repertoire", dossier.filePath("nouveau"));
    ecriture.setValue("Source/Version", "8.0");
    ecriture.setValue("Destination/Version", "8.1");
    ecriture.setValue("MAJ/Controle", dossier.filePath("maj.controle"));
    ecriture.setValue("MAJ/Donnees", dossier.filePath("maj.donnees"));
  }
  std::unique_ptr<QProcess> const programme(Lance(dossier, {}, {"-g", description, "encore"}));
  ASSERT_TRUE(programme->waitForFinished(60000));
  QByteArray const erreurs = programme->readAllStandardError();
  EXPECT_EQ(programme->exitStatus(), QProcess::NormalExit) << erreurs.toStdString();
  EXPECT_EQ(programme->exitCode(), 0) << erreurs.toStdString();
  EXPECT_TRUE(programme->readAllStandardOutput().contains("Difference")) << erreurs.toStdString();
  EXPECT_TRUE(QFile::exists(dossier.filePath("maj.controle")));
  EXPECT_TRUE(QFile::exists(dossier.filePath("maj.donnees")));
}

}  // namespace
