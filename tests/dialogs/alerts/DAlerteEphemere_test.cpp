// Tests of the transient alert: its fade, its text and image, one at a time, closed with its
// parent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "DAlerte.h"
#include "DAlerteEphemere.h"
#include "OutilsAlertesTest.h"

namespace {}  // namespace

// The fade runs in a straight line from 0.9 down to 0 over 800 ms: after 80 ms a tenth is gone,
// 0.9 * 0.9 = 0.81, and after 400 ms half of it, 0.45.
TEST(DAlerteEphemere, OpaciteDuFonduParTable) {
  struct Cas {
    std::uint32_t duree;
    float opacite;
  };
  // Qt keeps a window's opacity in steps of 1/255.
  for (Cas const& c : {Cas{0, 0.9f}, Cas{400, 0.45f}, Cas{800, 0.0f}, Cas{80, 0.81f}}) {
    // The tolerance only allows for float arithmetic: the value comes straight from the function,
    // not from a window, so Qt's rounding plays no part.
    EXPECT_NEAR(DAlerteEphemere::DonneOpaciteFondu(c.duree), c.opacite, 1e-6) << c.duree;
  }
  struct Duree {
    std::uint32_t debut;
    std::uint32_t maintenant;
    std::uint32_t attendue;
  };
  // The millisecond clock kept in 32 bits may wrap during the fade.
  for (Duree const& d : {Duree{1000, 1400, 400}, Duree{0xFFFFFF00u, 0x40u, 0x140u}, Duree{5, 5, 0}}) {
    // The difference is taken modulo 2^32. From 0xFFFFFF00 there are 0x100 ms to the wrap and 0x40
    // after it, so 0x140, or 320 ms.
    EXPECT_EQ(DAlerteEphemere::DonneDureeFondu(d.debut, d.maintenant), d.attendue);
  }
}

// An empty explanation drops the two line breaks and the second font element as well, so a lone
// title has no blank space under it.
TEST(DAlerteEphemere, TexteDuLibelle) {
  EXPECT_EQ(DAlerteEphemere::DonneTexteLibelle(U("Enregistré"), UniChaine()),
            QString::fromUtf8("<html><font size=+1><b>Enregistré</b></font></html>"));
  EXPECT_EQ(DAlerteEphemere::DonneTexteLibelle(U("Enregistré"), U("Dans « Documents »")),
            QString::fromUtf8("<html><font size=+1><b>Enregistré</b></font><br><br><font size=+1>Dans « Documents "
                              "»</font></html>"));
}

// Raised through the entry point: answers at once, shows a grey rounded tool tip on top,
// then fades out and ends by itself.
TEST(DAlerteEphemere, AfficheeParDAlertePuisSEteint) {
  // The answer 0 comes back while the alert is still on screen, which is why its state can be read
  // right after the call.
  EXPECT_EQ(DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueAlerteFugitive, U("Copié"), U("3 fichiers"), U("T"))),
            0);
  // The alert deletes itself, so it is held by a QPointer, which turns null at that moment; a
  // plain pointer would be left dangling.
  QPointer<DAlerteEphemere> alerte(DAlerteEphemere::DonneSingleton());
  ASSERT_FALSE(alerte.isNull());
  EXPECT_TRUE(alerte->isVisible());
  EXPECT_TRUE(alerte->windowFlags().testFlag(Qt::ToolTip));
  EXPECT_TRUE(alerte->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(alerte->testAttribute(Qt::WA_ShowWithoutActivating));
  // 0.9 * 255 is 229.5, which is no whole step, so the opacity read back may be off by up to one
  // step.
  EXPECT_NEAR(alerte->windowOpacity(), 0.9, 1.0 / 255);
  EXPECT_FALSE(alerte->mask().isEmpty());
  // The alert is shown without being activated, so the colours that count are those of the
  // Inactive group.
  EXPECT_EQ(alerte->palette().color(QPalette::Inactive, QPalette::Window), QColor(210, 210, 210));
  EXPECT_TRUE(alerte->autoFillBackground());
  auto* grille = qobject_cast<QGridLayout*>(alerte->layout());
  ASSERT_NE(grille, nullptr);
  // The picture that the entry point names is not in the bundle: the text stands alone in column 1.
  EXPECT_EQ(grille->count(), 1);
  ASSERT_NE(grille->itemAtPosition(0, 1), nullptr);
  auto* libelle = qobject_cast<QLabel*>(grille->itemAtPosition(0, 1)->widget());
  ASSERT_NE(libelle, nullptr);
  EXPECT_EQ(libelle->text(),
            QString::fromUtf8("<html><font size=+1><b>Copié</b></font><br><br><font size=+1>3 fichiers</font></html>"));
  EXPECT_FALSE(libelle->wordWrap());
  EXPECT_FALSE(libelle->openExternalLinks());
  // Ends on its own: shown 1100 ms, then faded out in 800 ms.
  QTRY_VERIFY_WITH_TIMEOUT(alerte.isNull(), 10000);
  EXPECT_EQ(DAlerteEphemere::DonneSingleton(), nullptr);
}

TEST(DAlerteEphemere, ImageEnColonneZero) {
  QPixmap image(":/Images/calvoria_32x32.png");
  ASSERT_FALSE(image.isNull());
  // Affiche is called directly here because it takes the picture as an argument, whereas DAlerte
  // picks one itself.
  DAlerteEphemere::Affiche(
      nullptr, DAlerteInfo(DAlerteInfo::kDialogueAlerteFugitive, U("Titre"), UniChaine(), UniChaine()), image);
  auto* grille = qobject_cast<QGridLayout*>(DAlerteEphemere::DonneSingleton()->layout());
  ASSERT_NE(grille, nullptr);
  EXPECT_EQ(grille->count(), 2);
  ASSERT_NE(grille->itemAtPosition(0, 0), nullptr);
  auto* libelleImage = qobject_cast<QLabel*>(grille->itemAtPosition(0, 0)->widget());
  ASSERT_NE(libelleImage, nullptr);
  EXPECT_EQ(libelleImage->pixmap().size(), QSize(32, 32));
  // Ended by hand, so that the alert does not live on into the next test.
  DAlerteEphemere::LibereSingleton();
}

TEST(DAlerteEphemere, UneSeuleALaFois) {
  DAlerteInfo premiere(DAlerteInfo::kDialogueAlerteFugitive, U("Première"), UniChaine(), UniChaine());
  DAlerteInfo seconde(DAlerteInfo::kDialogueAlerteFugitive, U("Seconde"), UniChaine(), UniChaine());
  DAlerteEphemere::Affiche(nullptr, premiere, QPixmap());
  QPointer<DAlerteEphemere> ancienne(DAlerteEphemere::DonneSingleton());
  DAlerteEphemere::Affiche(nullptr, seconde, QPixmap());
  QPointer<DAlerteEphemere> nouvelle(DAlerteEphemere::DonneSingleton());
  EXPECT_NE(nouvelle.data(), ancienne.data());
  // The replaced alert is deleted by the event loop, not inside the second Affiche, so its end has
  // to be waited for.
  QTRY_VERIFY(ancienne.isNull());
  ASSERT_FALSE(nouvelle.isNull());
  EXPECT_TRUE(nouvelle->isVisible());
  // Counting the top-level windows also finds an alert that is still visible although the
  // singleton no longer points to it.
  int visibles = 0;
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    if (qobject_cast<DAlerteEphemere*>(fenetre) != nullptr && fenetre->isVisible()) {
      ++visibles;
    }
  }
  EXPECT_EQ(visibles, 1);
  DAlerteEphemere::LibereSingleton();
  QTRY_VERIFY(nouvelle.isNull());
}

TEST(DAlerteEphemere, FermeeParSonParent) {
  struct Cas {
    bool parSignal;
  };
  for (Cas const& c : {Cas{true}, Cas{false}}) {
    // On the heap, because both branches delete the parent themselves at the moment they need.
    auto* parent = new ParentAvecSignal();
    parent->show();
    DAlerteEphemere::Affiche(
        parent, DAlerteInfo(DAlerteInfo::kDialogueAlerteFugitive, U("m"), UniChaine(), UniChaine()), QPixmap());
    QPointer<DAlerteEphemere> alerte(DAlerteEphemere::DonneSingleton());
    ASSERT_FALSE(alerte.isNull());
    if (c.parSignal) {
      emit parent->SignalFermerDialogue();
      // The signal clears the singleton at once, while the object itself goes later, through the
      // event loop.
      EXPECT_EQ(DAlerteEphemere::DonneSingleton(), nullptr);
      QTRY_VERIFY(alerte.isNull());
      // A second signal, now that the alert is gone, must do no harm and reach no deleted object.
      emit parent->SignalFermerDialogue();
      delete parent;
    } else {
      delete parent;
      // Deleting the parent destroys the alert with it, so the pointer is null without any turn of
      // the event loop.
      EXPECT_TRUE(alerte.isNull());
      EXPECT_EQ(DAlerteEphemere::DonneSingleton(), nullptr);
    }
  }
}

// A replaced alert lives on until the event loop deletes it: its parent's signal meanwhile
// closes it, not the alert that replaced it.
TEST(DAlerteEphemere, LAncienParentNeFermePasLaNouvelle) {
  ParentAvecSignal ancienParent;
  ParentAvecSignal nouveauParent;
  for (QWidget* parent : {static_cast<QWidget*>(&ancienParent), static_cast<QWidget*>(&nouveauParent)}) {
    parent->show();
  }
  DAlerteInfo const premiere(DAlerteInfo::kDialogueAlerteFugitive, U("Première"), UniChaine(), UniChaine());
  DAlerteInfo const seconde(DAlerteInfo::kDialogueAlerteFugitive, U("Seconde"), UniChaine(), UniChaine());
  // The second alert is tried once with another parent and once with none.
  for (QWidget* parentSeconde : {static_cast<QWidget*>(&nouveauParent), static_cast<QWidget*>(nullptr)}) {
    DAlerteEphemere::Affiche(&ancienParent, premiere, QPixmap());
    QPointer<DAlerteEphemere> ancienne(DAlerteEphemere::DonneSingleton());
    DAlerteEphemere::Affiche(parentSeconde, seconde, QPixmap());
    QPointer<DAlerteEphemere> nouvelle(DAlerteEphemere::DonneSingleton());
    // The old alert must still exist when its parent's signal comes, or the case would prove
    // nothing.
    ASSERT_FALSE(ancienne.isNull());
    emit ancienParent.SignalFermerDialogue();
    // On failure the message tells whether the second alert had a parent.
    EXPECT_EQ(DAlerteEphemere::DonneSingleton(), nouvelle.data()) << (parentSeconde != nullptr);
    QTRY_VERIFY(ancienne.isNull());
    ASSERT_FALSE(nouvelle.isNull());
    EXPECT_TRUE(nouvelle->isVisible());
    DAlerteEphemere::LibereSingleton();
    QTRY_VERIFY(nouvelle.isNull());
  }
}
