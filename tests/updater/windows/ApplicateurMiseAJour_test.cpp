// Tests of the apply sequence in this process: every alert's text, type, title and buttons
// as the widget tree holds them, the reader's refusals, and whole runs of a generated update
// on a product folder of the test, driven window by window as a person would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

#include "ApplicateurMiseAJour.h"
#include "ApplicateurMiseAJourFenetreLicence.h"
#include "ApplicateurMiseAJourFenetreProgression.h"
#include "ModeApplication.h"
#include "OutilsApplicationTest.h"
#include "OutilsMiseAJourExemple.h"
#include "OutilsTestsNoyau.h"
#include "ResultatMiseAJour.h"
#include "RoutinesGeneralesQt.h"

namespace {

using namespace outils_application;

// What a message box showed.
struct Boite {
  QString texte;
  QString explication;
  QMessageBox::Icon icone = QMessageBox::NoIcon;
  QString titre;
  QStringList boutons;
};

// Takes copies while the box is still open, since the box may be gone once it has been answered.
Boite Lis(QMessageBox* boite) {
  Boite lue{boite->text(), boite->informativeText(), boite->icon(), boite->windowTitle(), {}};
  for (QAbstractButton* bouton : boite->buttons()) {
    lue.boutons.append(bouton->text());
  }
  return lue;
}

// Expectations rather than assertions, so one run reports all the fields that differ.
void AttendsEgal(Boite const& lue, Boite const& attendue) {
  EXPECT_EQ(lue.texte, attendue.texte);
  EXPECT_EQ(lue.explication, attendue.explication);
  EXPECT_EQ(lue.icone, attendue.icone);
  EXPECT_EQ(lue.titre, attendue.titre);
  EXPECT_EQ(lue.boutons, attendue.boutons);
}

// The text must match exactly; without a match the answer is null, which the caller has to check.
QPushButton* Bouton(QWidget* fenetre, QString const& texte) {
  for (QPushButton* bouton : fenetre->findChildren<QPushButton*>()) {
    if (bouton->text() == texte) {
      return bouton;
    }
  }
  return nullptr;
}

// One window of a run: what it must be, and what the person does there.
struct Etape {
  // Asked to tell windows apart, possibly more than once for a step, so it must not act on the
  // window.
  std::function<bool(QWidget*)> reconnais;
  std::function<void(QWidget*)> agis;
  // A window that may come and go between two looks (the progress window of a quick run).
  bool facultative = false;
};

// Acts on each modal window in turn, from inside its own loop; the windows that came are
// counted, so that a missing or an extra window shows.
class Scenario {
 public:
  // The timer ticks inside the event loop that a modal window runs, so windows are answered while
  // the tested call is still blocked on them. The scenario must therefore exist before that call
  // is made.
  explicit Scenario(std::vector<Etape> etapes) : etapes(std::move(etapes)) {
    QObject::connect(&sondage, &QTimer::timeout, [this] { Sonde(); });
    sondage.start(kPauseMs);
  }
  // Optional steps that were passed over count as done, so a complete run gives the number of
  // steps. They are passed over when a later window arrives, so an optional step needs another
  // step after it.
  std::size_t Faites() const { return prochaine; }
  // Windows that fitted no step, described in words; the tests expect this to stay empty.
  QStringList inattendues;

 private:
  static constexpr int kPauseMs = 10;

  void Sonde() {
    QWidget* const fenetre = QApplication::activeModalWidget();
    // The window of the previous tick is skipped: the progress window stays up over many ticks,
    // and acting on it again would use up the following steps.
    if (fenetre == nullptr || !fenetre->isVisible() || fenetre == derniere) {
      return;
    }
    derniere = fenetre;
    // Example: confirmation, licence, progress, success. If the progress window opens and closes
    // between two ticks, the success box arrives at index 2, is not recognised there, and moves
    // the index to 3, where it fits.
    while (prochaine < etapes.size() && etapes[prochaine].facultative && !etapes[prochaine].reconnais(fenetre)) {
      ++prochaine;
    }
    if (prochaine < etapes.size() && etapes[prochaine].reconnais(fenetre)) {
      // The index moves on before the action runs, so whatever the action sets off already sees
      // the next step as the current one.
      etapes[prochaine++].agis(fenetre);
      return;
    }
    // The class name and title identify the window in the test's failure message; a message box
    // adds its texts, as several boxes share the same title.
    inattendues.append(fenetre->metaObject()->className() + QStringLiteral(" ") + fenetre->windowTitle());
    if (auto* boite = qobject_cast<QMessageBox*>(fenetre)) {
      inattendues.last() += QStringLiteral(": ") + boite->text() + QStringLiteral(" / ") + boite->informativeText();
    }
    // Closing it by Escape lets the run go on to its end.
    QTest::keyClick(fenetre, Qt::Key_Escape);
  }

  std::vector<Etape> etapes;
  // Index of the step awaited, and so also the number of steps behind it.
  std::size_t prochaine = 0;
  // Guarded: a new window may take the address of one already deleted.
  QPointer<QWidget> derniere;
  QTimer sondage;
};

// A message box, checked and then answered by a click on the named button.
Etape Alerte(Boite attendue, QString bouton) {
  // Recognises a message box by its type alone. The contents are checked in the action, so a wrong
  // text is reported field by field instead of as an unexpected window. The captures are copies
  // because the step outlives this call.
  return {[](QWidget* fenetre) { return qobject_cast<QMessageBox*>(fenetre) != nullptr; },
          [attendue, bouton](QWidget* fenetre) {
            auto* const boite = qobject_cast<QMessageBox*>(fenetre);
            AttendsEgal(Lis(boite), attendue);
            QPushButton* const cible = Bouton(boite, bouton);
            ASSERT_NE(cible, nullptr) << bouton.toStdString();
            QTest::mouseClick(cible, Qt::LeftButton);
          }};
}

// A message box answered by Escape.
Etape AlerteEchappee(Boite attendue) {
  // Tests the way out of a box without naming a button, which has to lead to the same end as
  // refusing.
  return {[](QWidget* fenetre) { return qobject_cast<QMessageBox*>(fenetre) != nullptr; },
          [attendue](QWidget* fenetre) {
            AttendsEgal(Lis(qobject_cast<QMessageBox*>(fenetre)), attendue);
            QTest::keyClick(fenetre, Qt::Key_Escape);
          }};
}

Etape Licence(bool accepte) {
  return {[](QWidget* fenetre) { return qobject_cast<ApplicateurMiseAJourFenetreLicence*>(fenetre) != nullptr; },
          [accepte](QWidget* fenetre) {
            if (accepte) {
              // The licence is accepted by ticking the box first and then continuing; the refusal
              // leaves the box alone.
              fenetre->findChild<QCheckBox*>()->click();
              QTest::mouseClick(Bouton(fenetre, QStringLiteral("Continuer")), Qt::LeftButton);
            } else {
              QTest::mouseClick(Bouton(fenetre, QStringLiteral("Annuler")), Qt::LeftButton);
            }
          }};
}

// The progress window; without an action it may pass unseen.
Etape Progression(QString titre, std::function<void(QWidget*)> agis = {}) {
  // The last field makes the step optional when no action was given, as an empty std::function is
  // false. With an action the window has to appear, or the count of steps falls short.
  return {[](QWidget* fenetre) { return qobject_cast<ApplicateurMiseAJourFenetreProgression*>(fenetre) != nullptr; },
          [titre, agis](QWidget* fenetre) {
            EXPECT_EQ(fenetre->windowTitle(), titre);
            if (agis) {
              agis(fenetre);
            }
          },
          !agis};
}

// The default title of an alert: the program's name.
QString TitreParDefaut() {
  // Asked of the program rather than written out, so the expected alerts follow its name.
  return RoutinesGeneralesQt::DonneNomApplication();
}

// Constants of a file are initialised from top to bottom, so these two must stay above the boxes
// built from them.
QString const kTitre = QStringLiteral("Mise à jour de Calvoria");
QString const kNonAppliquee = QStringLiteral("La mise à jour ne pourra pas être appliquée.");

Boite const kSucces{QStringLiteral("La mise à jour a été appliquée avec succès"),
                    QStringLiteral("Important :\n\nVeuillez effectuer de nouveau les intégrations dans vos logiciels "
                                   "(Firefox, Thunderbird...) à l’aide des documents disponibles dans le dossier "
                                   "«Installation dans vos logiciels», accessible depuis le menu Aide de Calvoria."),
                    QMessageBox::Information,
                    kTitre,
                    {QStringLiteral("OK")}};
Boite const kCorrompu{kNonAppliquee,
                      QStringLiteral("Le contenu du fichier de mise à jour semble être corrompu."),
                      QMessageBox::Critical,
                      kTitre,
                      {QStringLiteral("OK")}};
// Here the update's title is the explanatory text, while the window keeps the default title; in
// the boxes above it is the window's title.
Boite const kAnnulee{QStringLiteral("L’application de la mise à jour a été annulée."),
                     kTitre,
                     QMessageBox::Warning,
                     TitreParDefaut(),
                     {QStringLiteral("OK")}};

// One result code, with the message that came along with it, and the alert it must lead to.
struct CasResultat {
  char const* nom;
  int code;
  char const* message;
  std::optional<Boite> attendue;  // none: no alert at all
  bool produitAJour = false;
};

class AlerteResultatTest : public testing::TestWithParam<CasResultat> {};

TEST_P(AlerteResultatTest, MontreLAlerteDuCode) {
  CasResultat const& cas = GetParam();
  std::vector<Etape> etapes;
  if (cas.attendue) {
    etapes.push_back(Alerte(*cas.attendue, QStringLiteral("OK")));
  }
  // With no alert expected the scenario has no steps, so a box that did appear would be closed and
  // listed as unexpected.
  Scenario scenario(etapes);
  // Returns once the alert has been closed, which is why the count can be read on the next line.
  ApplicateurMiseAJour::MontreAlerteResultat(cas.code, QString::fromUtf8(cas.message), cas.produitAJour);
  EXPECT_EQ(scenario.Faites(), etapes.size());
  EXPECT_TRUE(scenario.inattendues.isEmpty()) << scenario.inattendues.join('\n').toStdString();
}

char const kMessageAction[] =
    "Le fichier installé suivant ne correspond pas au fichier original. La mise à jour ne pourra pas être "
    "appliquée.\n\n/opt/Quenor/Calvoria8.MiseAJour_Temporaire/Ressources/aide/index.html";

// Written with straight apostrophes, as in "l'ancienne"; the expected box has the typographic
// ones, so the alert converts them.
char const kMessage70[] =
    "La mise à jour a été appliquée, mais l'ancienne version n'a pas pu être supprimée (code d'erreur 70).\n\n"
    "Supprimez le dossier suivant :\n\n/opt/Quenor/Calvoria8.MiseAJour_Temporaire";

// Both success codes share one box. A failure with a message shows it as critical, or as a warning
// when the product is up to date all the same; an empty message or an unknown code shows nothing.
// The names become test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, AlerteResultatTest,
    testing::Values(CasResultat{"succes_0", kResultatReussi, "", kSucces},
                    CasResultat{"succes_1", kResultatReussiAutre, "", kSucces},
                    CasResultat{"annulee_2", kResultatAnnule, "", kAnnulee},
                    CasResultat{"fichier_different_3", kResultatFichierDifferent, "",
                                Boite{kNonAppliquee,
                                      QStringLiteral("Un fichier installé ne correspond pas au fichier original."),
                                      QMessageBox::Critical,
                                      kTitre,
                                      {QStringLiteral("OK")}}},
                    CasResultat{"corrompu_4", kResultatFichierCorrompu, "", kCorrompu},
                    CasResultat{"fichier_manquant_5", kResultatFichierManquant, "",
                                Boite{kNonAppliquee,
                                      QStringLiteral("Un fichier installé est manquant."),
                                      QMessageBox::Critical,
                                      kTitre,
                                      {QStringLiteral("OK")}}},
                    CasResultat{"script_6", kResultatScriptEchoue, "",
                                Boite{kNonAppliquee,
                                      QStringLiteral("L’exécution d’un script nécessaire à la mise à jour a échoué."),
                                      QMessageBox::Critical,
                                      kTitre,
                                      {QStringLiteral("OK")}}},
                    CasResultat{"message_7", kResultatEchec, kMessageAction,
                                Boite{QString::fromUtf8(kMessageAction).replace('\'', QChar(0x2019)),
                                      QString(),
                                      QMessageBox::Critical,
                                      TitreParDefaut(),
                                      {QStringLiteral("OK")}}},
                    // The update is in place all the same.
                    CasResultat{"message_7_produit_a_jour", kResultatEchec, kMessage70,
                                Boite{QString::fromUtf8(kMessage70).replace('\'', QChar(0x2019)),
                                      QString(),
                                      QMessageBox::Warning,
                                      TitreParDefaut(),
                                      {QStringLiteral("OK")}},
                                true},
                    CasResultat{"message_7_vide", kResultatEchec, "", std::nullopt},
                    CasResultat{"code_inconnu", 42, "", std::nullopt}),
    [](testing::TestParamInfo<CasResultat> const& info) { return std::string(info.param.nom); });

// The example product, an update to examples/nouveau generated and packaged for it, and a
// home folder whose user configuration names the product.
class SequenceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine.isValid());
    ASSERT_TRUE(QDir().mkpath(racine.filePath("Quenor")));
    // The tests change this copy, so the example folder stays usable as the reference.
    CopieArbre(kExemples + "/ancien", produit);
    QString const configuration = racine.filePath("maison/.calvoria/8.0/calvoria.conf");
    EcrisFichier(configuration, "[Installation]\nDossierCalvoria=" + produit.toUtf8() + "\n");
    // Set after the configuration file is written, and held in an optional so that the variable
    // lasts as long as the fixture.
    maison.emplace("HOME", racine.filePath("maison").toUtf8());
  }

  // Generates and packages the update; a pre-script may hold the work until it is released.
  void PrepareMiseAJour(QString const& scriptPre = QString()) {
    PrepareMiseAJourExemple(racine.path(), scriptPre, miseAJour);
    RemetsControleur();
    // The preparation finds the product through the user configuration.
    TraitementsCommun::Detruis();
  }

  // Runs the applying mode on the update file as the program's entry does, answering each
  // window by the scenario, and answers the event loop's status.
  int Applique(std::vector<Etape> const& etapes) {
    std::size_t const attendues = etapes.size();
    // Polling starts before the object that opens the windows is made, so it does not matter at
    // which of the next two lines the first window comes.
    Scenario scenario(etapes);
    new ApplicateurMiseAJour(miseAJour, nullptr);
    int const statut = QCoreApplication::exec();
    // Fewer steps done than planned means that a window did not come, even if the status is right.
    EXPECT_EQ(scenario.Faites(), attendues);
    EXPECT_TRUE(scenario.inattendues.isEmpty()) << scenario.inattendues.join('\n').toStdString();
    return statut;
  }

  Boite Confirmation() const {
    // The update's name is shown with a typographic apostrophe here, whereas the progress window's
    // title keeps the straight one.
    return Boite{QStringLiteral("Ceci appliquera la mise à jour suivante :"),
                 QStringLiteral("Mise à jour d’essai\n\nsur le dossier suivant :\n\n") + produit,
                 QMessageBox::Information,
                 TitreParDefaut(),
                 {QStringLiteral("Continuer"), QStringLiteral("Annuler")}};
  }

  // Described from the examples and not from the product, so it holds whatever a run did to the
  // copy.
  std::vector<std::string> Ancien() const { return DecritArbre(kExemples + "/ancien"); }

  QString const kExemples = QStringLiteral(TARNEL_SOURCE_DIR "/examples");
  // Must stay above the paths below, whose initialisers read it. Members are destroyed in reverse
  // order, so the HOME setting goes before the folder it points into is deleted.
  QTemporaryDir racine;
  QString const produit = racine.filePath("Quenor/Calvoria8");
  QString const miseAJour = racine.filePath("Calvoria-8.0-8.1.maj");
  std::optional<OutilsTestsNoyau::VariableTemporaire> maison;
};

// Replaces the first occurrence of a text in the update file.
void RemplaceDansFichier(QString const& chemin, QByteArray const& avant, QByteArray const& apres) {
  QByteArray contenu = LisFichier(chemin);
  qsizetype const position = contenu.indexOf(avant);
  // A text that is not found fails the test and leaves the file as it was, so a case cannot pass
  // by having changed nothing.
  ASSERT_GE(position, 0) << avant.toStdString();
  // The new text may have another length, in which case what follows it in the file moves.
  contenu.replace(position, avant.size(), apres);
  EcrisFichier(chemin, contenu);
}

TEST_F(SequenceTest, AppliqueLaMiseAJourDeBoutEnBout) {
  PrepareMiseAJour();
  EXPECT_EQ(Applique({Alerte(Confirmation(), QStringLiteral("Continuer")), Licence(true),
                      Progression(QStringLiteral("Mise à jour d'essai")), Alerte(kSucces, QStringLiteral("OK"))}),
            0);
  EXPECT_EQ(DecritArbre(produit), DecritArbre(kExemples + "/nouveau"));
  // The product's parent folder must hold the product alone: the working copy made beside it is
  // gone.
  EXPECT_EQ(QDir(racine.filePath("Quenor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Calvoria8"});
  // These are the system's own menu folders, outside the temporary folder, so the test needs the
  // right to write there and leaves the entries behind.
  EXPECT_TRUE(QFile::exists("/usr/share/applications/Quenor-Calvoria8-Binaire.desktop"));
  EXPECT_TRUE(QFile::exists("/usr/share/applications/Quenor-Calvoria8-Documentation.desktop"));
}

TEST_F(SequenceTest, EchapSurLaConfirmationNeChangeRien) {
  PrepareMiseAJour();
  // A refusal ends with status 1, and the licence window must not follow.
  EXPECT_EQ(Applique({AlerteEchappee(Confirmation())}), 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(SequenceTest, LicenceRefuseeNeChangeRien) {
  PrepareMiseAJour();
  // Refused after the confirmation, this too ends with 1 and with no closing alert.
  EXPECT_EQ(Applique({Alerte(Confirmation(), QStringLiteral("Continuer")), Licence(false)}), 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(SequenceTest, AnnulationDansLaFenetreDeProgression) {
  // The pre-script holds the work until the cancel has been asked for.
  QString const libere = racine.filePath("libere");
  // The script waits for a file to appear, which keeps the progress window open for as long as the
  // test needs.
  QString const script = OutilsTestsNoyau::EcrisScript(
      racine.path(), "attente.sh", "while [ ! -e '" + libere.toUtf8() + "' ]; do sleep 0.05; done\n");
  PrepareMiseAJour(script);
  auto const annule = [libere](QWidget* fenetre) {
    QPushButton* const annuler = Bouton(fenetre, QStringLiteral("Annuler"));
    ASSERT_NE(annuler, nullptr);
    QTest::mouseClick(annuler, Qt::LeftButton);
    // A second click on cancel must change nothing: one cancellation alert is expected.
    QTest::mouseClick(annuler, Qt::LeftButton);
    // Comes after the clicks: released earlier, the work could end before the cancel; not released
    // at all, the script would go on waiting.
    EcrisFichier(libere, {});
  };
  // The update is not applied: a cancel ends like a failure.
  EXPECT_EQ(Applique({Alerte(Confirmation(), QStringLiteral("Continuer")), Licence(true),
                      Progression(QStringLiteral("Mise à jour d'essai"), annule), Alerte(kAnnulee, "OK")}),
            1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
  EXPECT_EQ(QDir(racine.filePath("Quenor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Calvoria8"});
}

TEST_F(SequenceTest, ActionEnEchecMontreSonCheminEtLaisseLeProduit) {
  PrepareMiseAJour();
  // Done after the update was generated, so the installed file no longer matches the original that
  // the update expects.
  EcrisFichier(produit + "/Ressources/aide/index.html", "<html>modifié à la main</html>\n");
  // The reference is the product with the manual change, because a failed run must keep that
  // change too.
  std::vector<std::string> const modifie = DecritArbre(produit);
  Boite const echec{QStringLiteral("Le fichier installé suivant ne correspond pas au fichier original. La mise à jour "
                                   "ne pourra pas être appliquée.\n\n") +
                        racine.filePath("Quenor/Calvoria8.MiseAJour_Temporaire/Ressources/aide/index.html"),
                    QString(),
                    QMessageBox::Critical,
                    TitreParDefaut(),
                    {QStringLiteral("OK")}};
  EXPECT_EQ(Applique({Alerte(Confirmation(), QStringLiteral("Continuer")), Licence(true),
                      Progression(QStringLiteral("Mise à jour d'essai")), Alerte(echec, "OK")}),
            1);
  // The failure happened in the working copy, so the product itself is unchanged.
  EXPECT_EQ(DecritArbre(produit), modifie);
  // Nothing of the failed run stays beside the product.
  EXPECT_EQ(QDir(racine.filePath("Quenor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Calvoria8"});
}

// A second run of an update in place, as after a run interrupted once the folders were
// exchanged: told at once, before any confirmation, and a success.
TEST_F(SequenceTest, MiseAJourDejaAppliqueeAnnonceeAvantLaConfirmation) {
  PrepareMiseAJour();
  ASSERT_EQ(Applique({Alerte(Confirmation(), QStringLiteral("Continuer")), Licence(true),
                      Progression(QStringLiteral("Mise à jour d'essai")), Alerte(kSucces, QStringLiteral("OK"))}),
            0);
  // Described after the first run, to show that the second one leaves the product alone.
  std::vector<std::string> const nouveau = DecritArbre(produit);
  // The old product that an interrupted run leaves at the working copy's path.
  CopieArbre(kExemples + "/ancien", racine.filePath("Quenor/Calvoria8.MiseAJour_Temporaire"));
  // One menu entry is taken away to show that the second run puts it back although it applies
  // nothing.
  QFile::remove("/usr/share/applications/Quenor-Calvoria8-Binaire.desktop");
  // The same two resets as in the preparation, so that the second run does not start from what the
  // first left in this process.
  RemetsControleur();
  TraitementsCommun::Detruis();
  // A single step: neither the confirmation nor the licence may come.
  EXPECT_EQ(Applique({Alerte(Boite{QStringLiteral("La version de Calvoria installée sur le disque dur est maintenant "
                                                  "à jour."),
                                   QString(),
                                   QMessageBox::Information,
                                   TitreParDefaut(),
                                   {QStringLiteral("OK")}},
                             QStringLiteral("OK"))}),
            0);
  EXPECT_EQ(DecritArbre(produit), nouveau);
  EXPECT_EQ(QDir(racine.filePath("Quenor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Calvoria8"});
  // The installed entry is the example's file with its place marker replaced by the product's menu
  // folder.
  EXPECT_EQ(LisFichier("/usr/share/applications/Quenor-Calvoria8-Binaire.desktop"),
            QString::fromUtf8(LisFichier(kExemples + "/nouveau/Donnees/Menu/Quenor-Calvoria8-Binaire.desktop"))
                .arg(produit + "/Donnees/Menu")
                .toUtf8());
}

struct CasRefus {
  char const* nom;
  // Text to look for in the update file; when empty, the case flips a bit of the last byte
  // instead.
  QByteArray avant;
  QByteArray apres;
  bool alerte;  // the alert of a corrupted update, else nothing at all
};

// Takes the parameter interface rather than TestWithParam, because SequenceTest already brings the
// testing::Test base and a second one would be ambiguous.
class RefusDuFichierTest : public SequenceTest, public testing::WithParamInterface<CasRefus> {};

TEST_P(RefusDuFichierTest, FinitAvecLeStatut1SansToucherAuProduit) {
  PrepareMiseAJour();
  CasRefus const& cas = GetParam();
  if (cas.avant.isEmpty()) {
    // A byte of the payload, the last one, changed.
    QByteArray contenu = LisFichier(miseAJour);
    // Flipping the lowest bit gives another byte whatever its value was, and the file keeps its
    // length.
    contenu[contenu.size() - 1] = static_cast<char>(contenu.at(contenu.size() - 1) ^ 0x01);
    EcrisFichier(miseAJour, contenu);
  } else {
    RemplaceDansFichier(miseAJour, cas.avant, cas.apres);
  }
  std::vector<Etape> etapes;
  if (cas.alerte) {
    etapes.push_back(Alerte(kCorrompu, QStringLiteral("OK")));
  }
  // The status is 1 with or without an alert; the cases differ in what the person is told.
  EXPECT_EQ(Applique(etapes), 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

// A header whose offset line or opening mark is not found ends silently, while a wrong length or a
// changed payload shows the corruption alert. In the length case the added line break and # push
// the real value onto a line of its own, so the length reads 2147483000.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusDuFichierTest,
    testing::Values(CasRefus{"octet_renverse", {}, {}, true},
                    CasRefus{"sans_decalage", "\nDECALAGE=", "\nDECALAGES=", false},
                    CasRefus{"longueur_bien_au_dela_du_fichier", "LONG_DONNEES=", "LONG_DONNEES=2147483000\n#", true},
                    CasRefus{"sans_ouverture_des_constantes", "__DEBUT_CONSTANTES__", "__DEBUT_CONSTANTE__", false}),
    [](testing::TestParamInfo<CasRefus> const& info) { return std::string(info.param.nom); });

TEST_F(SequenceTest, BlocsRefusesParLeControleurMontrentLAlerteDuFichierCorrompu) {
  PrepareMiseAJour();
  // A whole, well-digested payload whose data block is shorter than its patches add up to.
  QByteArray const donnees = LisFichier(racine.filePath("maj.donnees"));
  // One byte less, then packaged again, so the digest fits the shortened data. The reader accepts
  // the file and the refusal comes later, unlike the flipped byte.
  EcrisFichier(racine.filePath("maj.donnees"), donnees.chopped(1));
  // The packaging has to succeed, or the run below would be testing the earlier, intact file.
  ASSERT_EQ(Execute(QStringLiteral(TARNEL_SOURCE_DIR "/tools/package-update"),
                    {racine.filePath("maj.controle"), racine.filePath("maj.donnees"), miseAJour}),
            0);
  EXPECT_EQ(Applique({Alerte(kCorrompu, QStringLiteral("OK"))}), 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(SequenceTest, FichierAbsentFinitAvecLeStatut1) {
  PrepareMiseAJour();
  QFile::remove(miseAJour);
  // No steps are given, so a missing update file must end the run without opening a window.
  EXPECT_EQ(Applique({}), 1);
}

TEST(ModeApplication, TraductionAbsenteMontreUnAvertissementEtLaSuiteContinue) {
  Scenario scenario({Alerte(Boite{QStringLiteral("Impossible de charger le fichier de traduction pour les dialogues."),
                                  QString(),
                                  QMessageBox::Warning,
                                  TitreParDefaut(),
                                  {QStringLiteral("OK")}},
                            QStringLiteral("OK"))});
  // Blocks on the warning until the scenario answers it, then goes on with the settings checked
  // below.
  ModeApplication::PrepareInterface(QStringLiteral(":/fichiers/absent.qm"));
  EXPECT_EQ(scenario.Faites(), 1u);
  // The sequence opens its windows one after another; with Qt's default, closing one while no
  // other is open would end the event loop.
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST(ModeApplication, RelanceSansDemandeurMontreLAlerteDesPermissions) {
  // A search path where nothing is found, not even the tools of the search.
  QTemporaryDir vide;
  // Declared after the folder, so PATH stops pointing there before the folder is deleted.
  OutilsTestsNoyau::VariableTemporaire const chemin("PATH", vide.path().toUtf8());
  QString const texte = QStringLiteral(
      "Vous ne possédez pas les permissions requises à l’installation de Calvoria. L’installateur de Calvoria doit "
      "être lancé par l’utilisateur « root ».");
  Scenario scenario(
      {Alerte(Boite{texte, QString(), QMessageBox::Critical, TitreParDefaut(), {QStringLiteral("OK")}}, "OK")});
  // With no tool to ask for root rights, the relaunch gives up with status 1 once the alert is
  // closed.
  EXPECT_EQ(ModeApplication::RelanceEnRoot({QStringLiteral("tarnel"), QStringLiteral("mise.maj")}), 1);
  EXPECT_EQ(scenario.Faites(), 1u);
  EXPECT_TRUE(scenario.inattendues.isEmpty()) << scenario.inattendues.join('\n').toStdString();
}

TEST(ModeApplication, SansFichierNiRelanceNiAlerte) {
  Scenario scenario({});
  // The arguments hold the program's name and no update file, so both entries answer 1 before
  // relaunching or showing anything.
  EXPECT_EQ(ModeApplication::RelanceEnRoot({QStringLiteral("tarnel")}), 1);
  EXPECT_EQ(ModeApplication::ExecuteEnRoot({QStringLiteral("tarnel")}), 1);
  // Lets events still queued run, so that a window opened late has a chance to show before the
  // list is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(scenario.inattendues.isEmpty()) << scenario.inattendues.join('\n').toStdString();
}

}  // namespace
