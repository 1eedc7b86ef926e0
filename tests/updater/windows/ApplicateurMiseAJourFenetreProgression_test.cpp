// Tests of the progress window: its layout and texts, what the worker's signals change in
// it, the cancel requests that never close it, and the notice of the difference code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "ApplicateurMiseAJourFenetreProgression.h"
#include "ControleurMiseAJour.h"

namespace {

// Mark-up in an update's description must show as it is written.
QString const kDescription = QStringLiteral("Mise à jour <b>8.1</b> & <i>aide</i>");
// The whole mark-up is kept because QLabel::text() returns the source text, not the rendered one;
// the label is looked up by this exact string.
QString const kPreparation = QStringLiteral(
    "<qt><b>Préparation de la mise à jour, veuillez patienter</b> (ceci pourrait durer jusqu'à 5 minutes)...</qt>");

class FenetreProgressionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The window takes its title and description from the shared controller, so the description
    // must be set before the window is built. The controller outlives each test, hence the renewed
    // assignment.
    ControleurMiseAJour::Instance()->description = kDescription;
    fenetre = std::make_unique<ApplicateurMiseAJourFenetreProgression>(ControleurMiseAJour::Instance(), nullptr);
  }

  // Finds a label by its exact current text. Null therefore also means that a label has since
  // changed its text, which the tests use to see the preparation message disappear.
  QLabel* Etiquette(QString const& texte) const {
    for (QLabel* etiquette : fenetre->findChildren<QLabel*>()) {
      if (etiquette->text() == texte) {
        return etiquette;
      }
    }
    return nullptr;
  }
  // The bars, file bar first.
  QList<QProgressBar*> Barres() const { return fenetre->findChildren<QProgressBar*>(); }
  QPushButton* Annuler() const { return fenetre->findChild<QPushButton*>(); }

  // Calls a slot by name through the meta-object, which works whatever the slot's access level. A
  // wrong name or argument type makes invokeMethod return false and fails the test; arguments left
  // empty are not passed.
  void Appelle(char const* slot, QGenericArgument a = {}, QGenericArgument b = {}) {
    ASSERT_TRUE(QMetaObject::invokeMethod(fenetre.get(), slot, a, b));
  }

  std::unique_ptr<ApplicateurMiseAJourFenetreProgression> fenetre;
};

TEST_F(FenetreProgressionTest, MontreLaDescriptionTelleQuelleEtLaPreparation) {
  EXPECT_EQ(fenetre->windowTitle(), kDescription);
  // Equal minimum and maximum sizes are what fix the window at 800 by 300.
  EXPECT_EQ(fenetre->minimumSize(), QSize(800, 300));
  EXPECT_EQ(fenetre->maximumSize(), QSize(800, 300));
  EXPECT_EQ(fenetre->windowModality(), Qt::ApplicationModal);
  ASSERT_NE(Etiquette(QStringLiteral("Application de :")), nullptr);
  ASSERT_NE(Etiquette(QStringLiteral("Progression totale")), nullptr);
  QLabel* const description = Etiquette(kDescription);
  ASSERT_NE(description, nullptr);
  // Plain text is what keeps "<b>8.1</b>" visible as typed; with automatic detection QLabel would
  // render it as bold.
  EXPECT_EQ(description->textFormat(), Qt::PlainText);
  QLabel* const etat = Etiquette(kPreparation);
  ASSERT_NE(etat, nullptr);
  EXPECT_EQ(etat->textFormat(), Qt::RichText);
  QLabel* const fichier = Etiquette(QStringLiteral("Fichier :"));
  ASSERT_NE(fichier, nullptr);
  // isHidden() is used because the window has not been shown: isVisible() would be false for every
  // child, hidden on purpose or not.
  EXPECT_TRUE(fichier->isHidden());

  ASSERT_EQ(Barres().size(), 2);
  for (QProgressBar* barre : Barres()) {
    EXPECT_EQ(barre->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(barre->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  }
  ASSERT_NE(Annuler(), nullptr);
  EXPECT_EQ(Annuler()->text(), QStringLiteral("Annuler"));
  EXPECT_FALSE(Annuler()->autoDefault() || Annuler()->isDefault());

  QLabel* const avis = Etiquette(QStringLiteral("Copyright tierce partie"));
  ASSERT_NE(avis, nullptr);
  EXPECT_TRUE(avis->font().underline());
  // The notice's size is relative to the description's, so the check holds whatever the default
  // font is.
  EXPECT_EQ(avis->font().pointSize(), description->font().pointSize() - 1);
  EXPECT_EQ(avis->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::darkGray));
  EXPECT_EQ(avis->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::darkGray));
  EXPECT_EQ(avis->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FenetreProgressionTest, SuitLesSignauxDuTraitement) {
  QProgressBar* const barreFichier = Barres().at(0);
  QProgressBar* const barreTotale = Barres().at(1);
  Appelle("PriseDebuteTraitementMiseAJour", Q_ARG(int, 1000));
  EXPECT_FALSE(Etiquette(QStringLiteral("Fichier :"))->isHidden());
  EXPECT_EQ(barreTotale->maximum(), 1000);
  // The preparation text must be gone once the work has started, so no label carries it any more.
  EXPECT_EQ(Etiquette(kPreparation), nullptr);

  // A file name is data: shown as written, never as mark-up.
  QString const nom = QStringLiteral("Ressources/a<b>gras</b>.txt");
  Appelle("PriseDebuteTraitementFichier", Q_ARG(QString, nom), Q_ARG(int, 50));
  QLabel* const etat = Etiquette(nom);
  ASSERT_NE(etat, nullptr);
  // The same label showed rich text during the preparation, so its format has to be switched
  // before a file name goes in.
  EXPECT_EQ(etat->textFormat(), Qt::PlainText);
  EXPECT_EQ(barreFichier->maximum(), 50);

  // The first number goes to the file bar and the second to the total bar: 20 of 50 for the file
  // and 300 of 1000 overall.
  Appelle("PriseRecoisProgression", Q_ARG(int, 20), Q_ARG(int, 300));
  EXPECT_EQ(barreFichier->value(), 20);
  EXPECT_EQ(barreTotale->value(), 300);
}

TEST_F(FenetreProgressionTest, LesDemandesDAnnulationNeFermentPasLaFenetre) {
  // The window has to be visible for the later isVisible() check to prove that no request hid it.
  fenetre->show();
  QSignalSpy annulations(fenetre.get(), &ApplicateurMiseAJourFenetreProgression::SignalAnnuleMiseAJour);
  QTest::mouseClick(Annuler(), Qt::LeftButton);
  QTest::mouseClick(Annuler(), Qt::LeftButton);
  // The second click counts as well: the button stays active after a first request.
  EXPECT_EQ(annulations.count(), 2);
  // Return presses nothing; Escape and the close control ask to cancel like the button.
  QTest::keyClick(fenetre.get(), Qt::Key_Return);
  EXPECT_EQ(annulations.count(), 2);
  QTest::keyClick(fenetre.get(), Qt::Key_Escape);
  EXPECT_EQ(annulations.count(), 3);
  fenetre->close();
  // Closing adds exactly one request, the same as the button or Escape, and the window refuses to
  // go away.
  EXPECT_EQ(annulations.count(), 4);
  EXPECT_TRUE(fenetre->isVisible());
  // A result of 0 is also QDialog::Rejected, so this check means something only together with the
  // visibility check above.
  EXPECT_EQ(fenetre->result(), 0);
}

// The dialogs at the top level that show a text editor: the notice.
QList<QDialog*> Avis() {
  QList<QDialog*> avis;
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    auto* dialogue = qobject_cast<QDialog*>(fenetre);
    // topLevelWidgets() lists hidden windows too, so a closed notice that is not yet deleted must
    // be filtered out by its visibility.
    if (dialogue != nullptr && dialogue->isVisible() && dialogue->findChild<QTextEdit*>() != nullptr) {
      avis.append(dialogue);
    }
  }
  return avis;
}

TEST_F(FenetreProgressionTest, UnClicSurLAvisLOuvreEtOKLeFerme) {
  fenetre->show();
  QString texte;
  QSize taille;
  bool lectureSeule = false;
  // The click below opens the notice in a modal loop and does not return until it closes. The
  // inspection is therefore queued first and runs inside that loop.
  QTimer::singleShot(0, [&] {
    QList<QDialog*> const ouverts = Avis();
    ASSERT_EQ(ouverts.size(), 1);
    auto* const editeur = ouverts.first()->findChild<QTextEdit*>();
    // Text, size and read-only state are copied out while the notice exists, then compared once it
    // has closed.
    texte = editeur->toPlainText();
    lectureSeule = editeur->isReadOnly();
    taille = ouverts.first()->size();
    QPushButton* const ok = ouverts.first()->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  // A press without a release is enough: the label reacts to the button going down.
  QTest::mousePress(Etiquette(QStringLiteral("Copyright tierce partie")), Qt::LeftButton);
  EXPECT_TRUE(Avis().isEmpty());
  // Had the queued inspection never run, the size would still be the invalid default and this
  // would fail.
  EXPECT_EQ(taille, QSize(640, 480));
  EXPECT_TRUE(lectureSeule);
  EXPECT_TRUE(texte.contains(QStringLiteral("celui de tarnel, écrit par Quenor")));
  EXPECT_TRUE(texte.contains(QStringLiteral("Copyright (c) Quenor. Tous droits réservés.")));
  EXPECT_TRUE(texte.contains(QStringLiteral("CE LOGICIEL EST FOURNI PAR LES TITULAIRES DES DROITS D'AUTEUR")));
  EXPECT_TRUE(fenetre->isVisible());
}

TEST_F(FenetreProgressionTest, UnClicAilleursNOuvreRien) {
  fenetre->show();
  // A notice opened by mistake is closed again, so that the test ends either way.
  bool ouvert = false;
  QTimer fermeture;
  fermeture.setSingleShot(true);
  // If a press wrongly opened a modal notice, this timer would fire inside the notice's loop,
  // record the fact and close it, so the press could return.
  QObject::connect(&fermeture, &QTimer::timeout, [&ouvert] {
    for (QDialog* avis : Avis()) {
      ouvert = true;
      avis->accept();
    }
  });
  fermeture.start(0);
  QTest::mousePress(Etiquette(kDescription), Qt::LeftButton);
  // A press on the window's bare surface must be ignored just like one on another label.
  QTest::mousePress(fenetre.get(), Qt::LeftButton);
  // When no notice opens, no event loop has run so far; this turn lets the timer fire.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ouvert);
}

}  // namespace
