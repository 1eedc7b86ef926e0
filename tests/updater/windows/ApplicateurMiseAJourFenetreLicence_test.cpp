// Tests of the licence-agreement window: its texts, the agreement shown as HTML without
// following links, and how each way of answering ends its modal loop.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <vector>

#include "ApplicateurMiseAJourFenetreLicence.h"

namespace {

// Looks through all descendants for an exact text and returns the first match, or null when no
// button has it, in which case a caller that uses the result at once would crash.
QPushButton* Bouton(QWidget& fenetre, QString const& texte) {
  for (QPushButton* bouton : fenetre.findChildren<QPushButton*>()) {
    if (bouton->text() == texte) {
      return bouton;
    }
  }
  return nullptr;
}

TEST(ApplicateurMiseAJourFenetreLicence, MontreLaLicenceEtSesTextes) {
  ApplicateurMiseAJourFenetreLicence fenetre;
  EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Licence d'utilisation du logiciel"));
  EXPECT_EQ(fenetre.size(), QSize(540, 527));
  auto* const acceptation = fenetre.findChild<QCheckBox*>();
  ASSERT_NE(acceptation, nullptr);
  EXPECT_EQ(acceptation->text(), QStringLiteral("J'accepte la licence mentionnée ci-haut."));
  EXPECT_FALSE(acceptation->isChecked());
  ASSERT_NE(Bouton(fenetre, QStringLiteral("Annuler")), nullptr);
  ASSERT_NE(Bouton(fenetre, QStringLiteral("Continuer")), nullptr);
  // Agreement is enforced by the button's state: it cannot be pressed until the box is checked.
  EXPECT_FALSE(Bouton(fenetre, QStringLiteral("Continuer"))->isEnabled());
  for (QPushButton* bouton : fenetre.findChildren<QPushButton*>()) {
    // In a QDialog, Return presses a default or auto-default button. With neither, the key cannot
    // accept or refuse the licence by accident, which the "entree" cases below confirm.
    EXPECT_FALSE(bouton->autoDefault() || bouton->isDefault()) << bouton->text().toStdString();
  }

  auto* const navigateur = fenetre.findChild<QTextBrowser*>();
  ASSERT_NE(navigateur, nullptr);
  // With openLinks off, a click on a link neither replaces the displayed agreement nor starts
  // another program.
  EXPECT_FALSE(navigateur->openLinks());
  EXPECT_FALSE(navigateur->openExternalLinks());
  QString const texte = navigateur->toPlainText();
  EXPECT_TRUE(texte.startsWith(QStringLiteral("Licence d'utilisation de Calvoria 8"))) << texte.left(80).toStdString();
  EXPECT_TRUE(texte.contains(QStringLiteral("« tels quels »")));
}

TEST(ApplicateurMiseAJourFenetreLicence, SansFichierDeLicenceLaFenetreFonctionne) {
  // A resource that cannot be read leaves the text empty, but the window must still open and be
  // answerable.
  ApplicateurMiseAJourFenetreLicence fenetre(QStringLiteral(":/fichiers/ABSENT"));
  EXPECT_TRUE(fenetre.findChild<QTextBrowser*>()->toPlainText().isEmpty());
  // exec() blocks, so the answer is queued beforehand and runs on the first turn of the dialog's
  // own loop.
  QTimer::singleShot(0, &fenetre, [&fenetre] {
    // The box has to be clicked first, since click() does nothing on a disabled button.
    fenetre.findChild<QCheckBox*>()->click();
    Bouton(fenetre, QStringLiteral("Continuer"))->click();
  });
  EXPECT_EQ(fenetre.exec(), QDialog::Accepted);
}

enum eGeste { kCoche, kContinuer, kAnnuler, kEchap, kEntree, kFerme };

struct CasReponse {
  char const* nom;
  std::vector<eGeste> gestes;
  // What exec() returns. Rejected alone is ambiguous, because the test itself refuses a dialog
  // that no gesture closed; resteOuverte separates the two situations.
  int resultat;
  // The dialog is still open after the gestures (it is then refused by the test).
  bool resteOuverte;
};

class ReponseLicenceTest : public testing::TestWithParam<CasReponse> {};

TEST_P(ReponseLicenceTest, FinitLaBoucleModaleSelonLaReponse) {
  CasReponse const& cas = GetParam();
  ApplicateurMiseAJourFenetreLicence fenetre;
  auto* const acceptation = fenetre.findChild<QCheckBox*>();
  QPushButton* const continuer = Bouton(fenetre, QStringLiteral("Continuer"));
  bool resteOuverte = false;
  // Capturing by reference works because exec() below keeps these locals alive until the gestures
  // are done.
  QTimer::singleShot(0, &fenetre, [&] {
    for (eGeste const geste : cas.gestes) {
      switch (geste) {
        case kCoche:
          acceptation->click();
          // The button has to follow the box both ways, so this is checked after every toggle and
          // not only after the first.
          EXPECT_EQ(continuer->isEnabled(), acceptation->isChecked());
          break;
        case kContinuer:
          // While the button is disabled this click is ignored and the dialog stays open.
          QTest::mouseClick(continuer, Qt::LeftButton);
          break;
        case kAnnuler:
          QTest::mouseClick(Bouton(fenetre, QStringLiteral("Annuler")), Qt::LeftButton);
          break;
        case kEchap:
          QTest::keyClick(&fenetre, Qt::Key_Escape);
          break;
        case kEntree:
          QTest::keyClick(&fenetre, Qt::Key_Return);
          break;
        case kFerme:
          // Closing a visible QDialog rejects it, so the modal loop ends as it does for Escape.
          fenetre.close();
          break;
      }
    }
    // Read before reject(), which hides the dialog and would make this false in every case.
    resteOuverte = fenetre.isVisible();
    if (resteOuverte) {
      // Without this, a case whose gestures close nothing would leave exec() waiting forever.
      fenetre.reject();
    }
  });
  EXPECT_EQ(fenetre.exec(), cas.resultat);
  EXPECT_EQ(resteOuverte, cas.resteOuverte);
}

// Checking twice leaves the box clear, so Continuer stays disabled and the dialog open; a third
// click enables it again and the answer is Accepted. The names become parts of test names, for
// which GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, ReponseLicenceTest,
    testing::Values(CasReponse{"coche_puis_continuer", {kCoche, kContinuer}, QDialog::Accepted, false},
                    CasReponse{"continuer_sans_cocher", {kContinuer}, QDialog::Rejected, true},
                    CasReponse{"coche_decoche_puis_continuer", {kCoche, kCoche, kContinuer}, QDialog::Rejected, true},
                    CasReponse{"coche_decoche_recoche", {kCoche, kCoche, kCoche, kContinuer}, QDialog::Accepted, false},
                    CasReponse{"annuler", {kAnnuler}, QDialog::Rejected, false},
                    CasReponse{"annuler_apres_avoir_coche", {kCoche, kAnnuler}, QDialog::Rejected, false},
                    CasReponse{"echap_apres_avoir_coche", {kCoche, kEchap}, QDialog::Rejected, false},
                    CasReponse{"fermeture_apres_avoir_coche", {kCoche, kFerme}, QDialog::Rejected, false},
                    CasReponse{"entree_sans_cocher", {kEntree}, QDialog::Rejected, true},
                    CasReponse{"entree_apres_avoir_coche", {kCoche, kEntree}, QDialog::Rejected, true}),
    [](testing::TestParamInfo<CasReponse> const& info) { return std::string(info.param.nom); });

}  // namespace
