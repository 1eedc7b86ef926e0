// The search for the installed product: each source of the installation folder in turn,
// through real files seen in this process's private /etc and /opt and a home folder of the
// test's own, read by a program of its own; and the file dialog that asks for the program,
// driven through a private X server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include "OutilsApplicationTest.h"
#include "ServeurXTest.h"

using namespace outils_application;

namespace {

QString const kAide = QStringLiteral(TARNEL_AIDE_RECHERCHE);
QString const kFichierSysteme = QStringLiteral("/etc/calvoria.conf");
QString const kDefaut = QStringLiteral("/opt/Quenor/Calvoria8");
constexpr int kDelaiMs = 60000;
// Stands for the test's own folder in the tables.
QString const kRacine = QStringLiteral("@");

struct Resultat {
  int statut = -1;
  QStringList lignes;
  std::string erreurs;  // what the program printed on its standard error
};

class RechercheProduitTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine.isValid());
    // The /etc and /opt seen here are this process's own.
    QFile::remove(kFichierSysteme);
    QDir(QStringLiteral("/opt/Quenor")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Chemin("maison")));
    for (QString const programme :
         {"A/Programmes64/Calvoria8", "B/Programmes64/Calvoria8", "D/Programmes32/Calvoria8"}) {
      CreeProgramme(Chemin(programme));
    }
    ASSERT_TRUE(QDir().mkpath(Chemin("C/Ressources")));
  }
  void TearDown() override {
    QFile::remove(kFichierSysteme);
    QDir(QStringLiteral("/opt/Quenor")).removeRecursively();
  }

  QString Chemin(QString const& relatif) const { return racine.filePath(relatif); }
  QString Remplace(QString texte) const { return texte.replace(kRacine, racine.path()); }

  static void CreeProgramme(QString const& chemin) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chemin).path()));
    EcrisFichier(chemin, "#!/bin/sh\n");
  }

  void EcrisUtilisateur(QString const& dossier) const {
    EcrisFichier(Chemin("maison/.calvoria/8.0/calvoria.conf"),
                 "[Installation]\nDossierCalvoria=" + Remplace(dossier).toUtf8() + "\n");
  }

  QProcessEnvironment Environnement(
      QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment()) const {
    environnement.insert("HOME", Chemin("maison"));
    return environnement;
  }

  static Resultat Attends(QProcess& processus) {
    Resultat resultat;
    if (!processus.waitForFinished(kDelaiMs)) {
      processus.kill();
      processus.waitForFinished();
      ADD_FAILURE() << "the search did not end; it printed: " << processus.readAllStandardError().toStdString();
      return resultat;
    }
    resultat.statut = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
    resultat.lignes = QString::fromUtf8(processus.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    resultat.erreurs = processus.readAllStandardError().toStdString();
    return resultat;
  }

  // Runs the search's program (or a copy of it) without a display: a dialog would block it.
  Resultat Lance(QString const& mode, QString const& programme = kAide) const {
    QProcess processus;
    QProcessEnvironment environnement = Environnement();
    environnement.insert("QT_QPA_PLATFORM", "offscreen");
    processus.setProcessEnvironment(environnement);
    processus.start(programme, {mode});
    return Attends(processus);
  }

  QTemporaryDir racine;
};

struct CasSource {
  char const* nom;
  std::optional<QString> utilisateur;  // the user file's folder, when there is one
  QByteArray systeme;                  // the system file, when not empty
  bool defaut;                         // whether the default installation holds a program
  QStringList attendu;                 // the installation folder, its programs folder, the program
};

class SourceTest : public RechercheProduitTest, public testing::WithParamInterface<CasSource> {};

TEST_P(SourceTest, DonneLeDossierDInstallationDeLaPremiereSourceRetenue) {
  CasSource const& cas = GetParam();
  if (cas.utilisateur) {
    EcrisUtilisateur(*cas.utilisateur);
  }
  if (!cas.systeme.isEmpty()) {
    EcrisFichier(kFichierSysteme, Remplace(QString::fromUtf8(cas.systeme)).toUtf8());
  }
  if (cas.defaut) {
    CreeProgramme(kDefaut + "/Programmes64/Calvoria8");
  }
  Resultat const resultat = Lance("installation");
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs;
  QStringList attendu;
  for (QString const& ligne : cas.attendu) {
    attendu << Remplace(ligne);
  }
  // An empty programs folder is an empty line, which the split drops.
  attendu.removeAll(QString());
  EXPECT_EQ(resultat.lignes, attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceTest,
    testing::Values(CasSource{"defaut_sans_configuration",
                              std::nullopt,
                              "",
                              true,
                              {kDefaut, kDefaut + "/Programmes64", kDefaut + "/Programmes64/Calvoria8"}},
                    CasSource{"utilisateur_avant_systeme",
                              "@/A",
                              "[Calvoria8]\nenregistrement\\Repertoire=@/B\n",
                              true,
                              {"@/A", "@/A/Programmes64", "@/A/Programmes64/Calvoria8"}},
                    CasSource{"utilisateur_absent_puis_systeme",
                              "@/absent",
                              "[Calvoria8]\nenregistrement\\Repertoire=@/B\n",
                              true,
                              {"@/B", "@/B/Programmes64", "@/B/Programmes64/Calvoria8"}},
                    CasSource{"systeme_en_sous_groupe",
                              std::nullopt,
                              "[Calvoria8/enregistrement]\nRepertoire=@/B\n",
                              false,
                              {"@/B", "@/B/Programmes64", "@/B/Programmes64/Calvoria8"}},
                    CasSource{"systeme_absent_puis_defaut",
                              "",
                              "[Calvoria8]\nenregistrement\\Repertoire=@/absent\n",
                              true,
                              {kDefaut, kDefaut + "/Programmes64", kDefaut + "/Programmes64/Calvoria8"}},
                    CasSource{"rien_donne_le_defaut_meme_absent", std::nullopt, "", false, {kDefaut, "", "/Calvoria8"}},
                    CasSource{"sans_programmes64", "@/C", "", true, {"@/C", "", "/Calvoria8"}},
                    CasSource{"seulement_programmes32", "@/D", "", true, {"@/D", "", "/Calvoria8"}},
                    // The value is taken as written.
                    CasSource{"valeur_avec_slash_final",
                              "@/A/",
                              "",
                              false,
                              {"@/A/", "@/A//Programmes64", "@/A//Programmes64/Calvoria8"}}),
    [](testing::TestParamInfo<CasSource> const& info) { return std::string(info.param.nom); });

struct CasNom {
  char const* nom;
  char const* programme;
  bool retenu;  // whether its own folder wins over the user file
};

class NomProgrammeTest : public RechercheProduitTest, public testing::WithParamInterface<CasNom> {};

// A program named after the product takes the folder above its own, through a link
// resolved, whatever the configuration says.
TEST_P(NomProgrammeTest, LeNomDuProgrammeAvantLaConfiguration) {
  CasNom const& cas = GetParam();
  EcrisUtilisateur("@/A");
  // Named exactly so, the copy is the product's program itself.
  if (QString(cas.programme) != QLatin1String("Calvoria8")) {
    CreeProgramme(Chemin("E/Programmes64/Calvoria8"));
  }
  ASSERT_TRUE(QDir().mkpath(Chemin("E/Programmes64")));
  ASSERT_TRUE(QFile::link(Chemin("E"), Chemin("lienE")));
  QString const copie = Chemin("lienE/Programmes64/") + cas.programme;
  ASSERT_TRUE(QFile::copy(kAide, copie));
  ASSERT_TRUE(QFile::setPermissions(copie, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QString const attendu = cas.retenu ? Chemin("E") : Chemin("A");
  EXPECT_EQ(Lance("installation", copie).lignes.value(0), attendu);
  Resultat const recherche = Lance("recherche", copie);
  EXPECT_EQ(recherche.statut, 0) << recherche.erreurs;
  EXPECT_EQ(recherche.lignes, (QStringList{attendu, attendu + "/Programmes64"}));
}

INSTANTIATE_TEST_SUITE_P(Noms, NomProgrammeTest,
                         testing::Values(CasNom{"exact", "Calvoria8", true},
                                         CasNom{"avec_extension", "Calvoria8.bin", true},
                                         CasNom{"au_milieu", "LanceCalvoria8Test", true},
                                         CasNom{"apres_le_point", "Lance.Calvoria8", false},
                                         CasNom{"casse_differente", "calvoria8", false}),
                         [](testing::TestParamInfo<CasNom> const& info) { return std::string(info.param.nom); });

TEST_F(RechercheProduitTest, ProgrammeALEmplacementParDefautTrouveSansDialogue) {
  CreeProgramme(kDefaut + "/Programmes64/Calvoria8");
  Resultat const resultat = Lance("recherche");
  EXPECT_EQ(resultat.statut, 0) << resultat.erreurs;
  EXPECT_EQ(resultat.lignes, (QStringList{kDefaut, kDefaut + "/Programmes64"}));
}

// The file dialog, driven as a person would through a private X server.
class DialogueProgrammeTest : public RechercheProduitTest {
 protected:
  void SetUp() override {
    RechercheProduitTest::SetUp();
    ASSERT_TRUE(serveur.EstPret());
    QDir().mkpath(kCaptures);
  }

  // Waits for the window, photographs the screen, then types into the window.
  void Agis(QString const& titre, QStringList const& frappe, QStringList const& touches, char const* photo) {
    unsigned long const fenetre = serveur.AttendsFenetre(titre);
    ASSERT_NE(fenetre, 0UL) << titre.toStdString();
    QString const identifiant = QString::number(fenetre);
    serveur.Xdotool({"windowactivate", "--sync", identifiant});
    serveur.Xdotool({"windowfocus", "--sync", identifiant});
    ASSERT_TRUE(serveur.AttendsFocus(fenetre)) << titre.toStdString();
    if (!frappe.isEmpty()) {
      EXPECT_EQ(serveur.Xdotool(QStringList{"type", "--delay", "20"} + frappe), 0);
    }
    serveur.PrendsCapture(kCaptures + "/" + photo + ".png");
    EXPECT_TRUE(serveur.Tape(touches));
    // The window goes before the next one is looked for.
    for (int n = 0; n < 200 && serveur.Xdotool({"search", "--onlyvisible", "--name", titre}) == 0; n++) {
      QThread::msleep(ServeurXTest::kPauseSondageMs);
    }
  }

  void Demarre(QString const& mode) {
    programme.setProcessEnvironment(Environnement(serveur.DonneEnvironnement()));
    programme.start(kAide, {mode});
    ASSERT_TRUE(programme.waitForStarted());
  }

  QString const kCaptures = QStringLiteral(TARNEL_BINARY_DIR "/captures/recherche");
  QString const kTitreAlerte = QStringLiteral("^RechercheProduit$");
  QString const kTitreDialogue = QStringLiteral("^Veuillez indiquer l'emplacement de l'ex");
  ServeurXTest serveur{true};
  QProcess programme;
};

// A file of another name brings the error alert and the dialog again; a link then gives
// the product folder of its target.
TEST_F(DialogueProgrammeTest, MauvaisFichierPuisLienVersLeProgramme) {
  EcrisFichier(Chemin("installe.sh"), "#!/bin/sh\n");
  ASSERT_TRUE(QDir().mkpath(Chemin("bin")));
  ASSERT_TRUE(QFile::link(Chemin("B/Programmes64/Calvoria8"), Chemin("bin/Calvoria8")));
  Demarre("recherche");
  Agis(kTitreAlerte, {}, {"Return"}, "invite");
  Agis(kTitreDialogue, {Chemin("installe.sh")}, {"Return"}, "dialogue-mauvais");
  Agis(kTitreAlerte, {}, {"Return"}, "erreur");
  Agis(kTitreDialogue, {Chemin("bin/Calvoria8")}, {"Return"}, "dialogue-lien");
  Resultat const resultat = Attends(programme);
  EXPECT_EQ(resultat.statut, 0) << resultat.erreurs;
  EXPECT_EQ(resultat.lignes, (QStringList{Chemin("B"), Chemin("B/Programmes64/Calvoria8")}));
}

// The entries below the test's folder but the home folder, where Qt keeps its file
// dialog's history.
std::vector<std::string> DecritHorsMaison(QString const& racine) {
  std::vector<std::string> lignes = DecritArbre(racine);
  std::erase_if(lignes, [](std::string const& ligne) { return ligne.starts_with("maison"); });
  return lignes;
}

// Cancelling ends the whole run with status 1, the update not applied, before any folder is
// touched: the leftover beside the configured folder is still there.
TEST_F(DialogueProgrammeTest, AnnulerTermineSansRienToucher) {
  EcrisUtilisateur("@/C");
  ASSERT_TRUE(QDir().mkpath(Chemin("Calvoria8.MiseAJour_Temporaire/reste")));
  std::vector<std::string> const avant = DecritHorsMaison(racine.path());
  Demarre("preparation");
  Agis(kTitreAlerte, {}, {"Return"}, "invite-annulee");
  Agis(kTitreDialogue, {}, {"Escape"}, "dialogue-annule");
  Resultat const resultat = Attends(programme);
  EXPECT_EQ(resultat.statut, 1) << resultat.erreurs;
  EXPECT_TRUE(resultat.lignes.isEmpty()) << resultat.lignes.join('\n').toStdString();
  EXPECT_EQ(DecritHorsMaison(racine.path()), avant);
}

}  // namespace
