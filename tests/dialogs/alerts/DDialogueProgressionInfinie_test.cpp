// Tests of the busy dialog: shown by DAlerte, closed or deleted with its parent, centred
// without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include "DAlerte.h"
#include "DDialogueProgressionInfinie.h"
#include "OutilsAlertesTest.h"

namespace {

// Searches the parent's descendants at any depth and answers the first match, or null if there is
// none.
QDialog* DonnePatience(QWidget* parent) {
  for (QDialog* dialogue : parent->findChildren<QDialog*>("DialoguePatience")) {
    return dialogue;
  }
  return nullptr;
}

}  // namespace

// Answers at once, stays on screen, and closes when its parent says so.
TEST(DDialogueProgressionInfinie, AfficheeParDAlerteFermeeParLeParent) {
  struct Cas {
    UniChaine explication;
  };
  for (Cas const& c : {Cas{U("Copie de « Calvoria »")}, Cas{UniChaine()}}) {
    ParentAvecSignal parent;
    parent.show();
    EXPECT_EQ(DAlerte(&parent, DAlerteInfo(DAlerteInfo::kDialogueOccupay, U("Préparation…"), c.explication, U("T"))),
              0);
    QPointer<QDialog> patience(DonnePatience(&parent));
    ASSERT_FALSE(patience.isNull());
    EXPECT_TRUE(patience->isVisible());
    EXPECT_EQ(patience->windowModality(), Qt::NonModal);
    EXPECT_TRUE(patience->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(patience->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(patience->focusPolicy(), Qt::NoFocus);
    Qt::WindowFlags drapeaux = patience->windowFlags();
    EXPECT_TRUE(drapeaux.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(drapeaux.testFlag(Qt::WindowStaysOnTopHint));
    // The window type is a value of several bits, so it is isolated with the mask and compared as
    // a whole.
    EXPECT_EQ(drapeaux & Qt::WindowType_Mask, Qt::ToolTip);

    QLayout* disposition = patience->layout();
    ASSERT_NE(disposition, nullptr);
    // The second label stays in place when the explanation is empty, so both cases have three
    // items.
    ASSERT_EQ(disposition->count(), 3);
    auto* message = qobject_cast<QLabel*>(disposition->itemAt(0)->widget());
    auto* barre = qobject_cast<QProgressBar*>(disposition->itemAt(1)->widget());
    auto* second = qobject_cast<QLabel*>(disposition->itemAt(2)->widget());
    ASSERT_TRUE(message != nullptr && barre != nullptr && second != nullptr);
    EXPECT_EQ(message->text(), QString::fromUtf8("Préparation…"));
    EXPECT_EQ(barre->minimum(), 0);
    // Equal bounds of 0 switch a QProgressBar to its endless animation, as no percentage is known.
    EXPECT_EQ(barre->maximum(), 0);
    EXPECT_FALSE(barre->isTextVisible());
    // Ignored discards the bar's own preferred width, so the texts set the width of the dialog.
    EXPECT_EQ(barre->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(barre->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(second->text(), QString(c.explication));

    // The dialog must outlast a pass of the event loop. The signal then closes it, and
    // WA_DeleteOnClose leads to its destruction.
    QCoreApplication::processEvents();
    EXPECT_FALSE(patience.isNull());
    emit parent.SignalFermerDialogue();
    QTRY_VERIFY(patience.isNull());
    // Repeating the signal after the dialog is gone must have no effect.
    emit parent.SignalFermerDialogue();
  }
}

TEST(DDialogueProgressionInfinie, SupprimeeAvecSonParent) {
  auto* parent = new ParentAvecSignal();
  auto* patience = new DDialogueProgressionInfinie(parent, "Attente", "");
  QPointer<DDialogueProgressionInfinie> gardien(patience);
  patience->show();
  // Ownership by the parent is enough: no signal is emitted and no event loop runs before the
  // check.
  delete parent;
  EXPECT_TRUE(gardien.isNull());
}

// Without parent it is centred, at its own size, on the screen under the pointer.
TEST(DDialogueProgressionInfinie, SansParentCentreeSurLEcran) {
  EXPECT_EQ(DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueOccupay, U("Attente"), U("Copie"), U("T"))), 0);
  QDialog* patience = nullptr;
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    if (fenetre->objectName() == "DialoguePatience") {
      patience = qobject_cast<QDialog*>(fenetre);
    }
  }
  ASSERT_NE(patience, nullptr);
  QRect const ecran = QGuiApplication::screenAt(QCursor::pos())->availableGeometry();
  QSize const taille = patience->frameGeometry().size();
  // Qt gives a top-level widget without a size a default width of 640, so a smaller width shows
  // that the content was measured before centring.
  EXPECT_LT(taille.width(), 640);
  // Halves are integer divisions. For a screen at 0 that is 1920 wide and a dialog 301 wide, x =
  // 960 - 150 = 810.
  EXPECT_EQ(patience->pos(), QPoint(ecran.left() + ecran.width() / 2 - taille.width() / 2,
                                    ecran.top() + ecran.height() / 2 - taille.height() / 2));
  // Without a parent nothing else would remove this dialog, so the test closes it.
  patience->close();
}
