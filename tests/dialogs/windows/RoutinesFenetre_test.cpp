// Tests of the window placement: centring on the parent or the screen, raising outside X11,
// and the other platforms' answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QWidget>

#include "RoutinesFenetre.h"

namespace {

// A window with a fixed size hint, so that the centring arithmetic is known.
class FenetreDeTaille : public QWidget {
 public:
  // Qt::Window keeps it a top-level window despite its parent, so pos() is in screen coordinates.
  FenetreDeTaille(QWidget* parent, QSize taille) : QWidget(parent, Qt::Window), taille(taille) {}
  QSize sizeHint() const override { return taille; }

 private:
  QSize taille;
};

}  // namespace

TEST(CentrageWidgetDansParentOuEcran, SurLeParentPuisGardeDansLEcran) {
  struct Cas {
    QPoint origineParent;
    QSize tailleParent;
    QSize tailleFenetre;
    bool eleve;
    QPoint attendu;
    // A size that the window fixed for itself, away from its hint; empty: none.
    QSize tailleFixe = QSize();
  };
  Cas const cas[] = {
      // 100 + 401 / 2 - 201 / 2 = 200; 100 + 301 / 2 - 101 / 2 = 200.
      {QPoint(100, 100), QSize(401, 301), QSize(201, 101), false, QPoint(200, 200)},
      // Lifted by 3/14 of the parent's height: 200 - 64.5, truncated.
      {QPoint(100, 100), QSize(401, 301), QSize(201, 101), true, QPoint(200, 135)},
      // Centred beyond the right edge of B, then kept on B.
      {QPoint(3000, 500), QSize(200, 200), QSize(400, 100), false, QPoint(2800, 550)},
      // Centred at its fixed size: 100 + 200 - 150 = 150; 100 + 150 - 30 = 220.
      {QPoint(100, 100), QSize(401, 301), QSize(201, 101), false, QPoint(150, 220), QSize(301, 61)},
  };
  for (Cas const& c : cas) {
    QWidget parent;
    parent.setGeometry(QRect(c.origineParent, c.tailleParent));
    parent.show();
    FenetreDeTaille fenetre(&parent, c.tailleFenetre);
    fenetre.resize(c.tailleFenetre);
    if (c.tailleFixe.isValid()) {
      fenetre.setFixedSize(c.tailleFixe);
    }
    RoutinesFenetre::CentrageWidgetDansParentOuEcran(&fenetre, c.eleve);
    EXPECT_EQ(fenetre.pos(), c.attendu) << c.origineParent.x() << " " << c.eleve;
  }
}

TEST(CentrageWidgetDansParentOuEcran, SansParentSurLEcranDuPointeur) {
  QCursor::setPos(2000, 500);
  QWidget fenetre;
  fenetre.resize(300, 300);
  RoutinesFenetre::CentrageWidgetDansParentOuEcran(&fenetre, false);
  // B's centre less half the window: 1920 + 640 - 150 = 2410 and 512 - 150 = 362.
  EXPECT_EQ(fenetre.pos(), QPoint(2410, 362));
  RoutinesFenetre::CentrageWidgetDansParentOuEcran(nullptr, true);
}

TEST(MetsFenetreEnAvantPlan, MontreEtSouleveHorsX11) {
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(static_cast<QWidget*>(nullptr));
  RoutinesFenetre::MetsFenetreEnAvantPlan(static_cast<QWidget*>(nullptr));
  RoutinesFenetre::MinimiserFenetre(nullptr);

  // Offscreen window identifiers are no X11 windows: shown and activated by Qt only.
  QWidget fenetre;
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(&fenetre);
  EXPECT_TRUE(fenetre.isVisible());
  // internalWinId() reads the identifier without creating one, which works because showing the
  // window has already made it.
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(fenetre.internalWinId());

  RoutinesFenetre::MinimiserFenetre(&fenetre);
  EXPECT_TRUE(fenetre.isMinimized());
  // An identifier above every widget's own belongs to none of them, so raising it must leave the
  // minimised window alone.
  unsigned long inconnue = 0;
  for (QWidget* w : QApplication::allWidgets()) {
    inconnue = std::max<unsigned long>(inconnue, w->internalWinId());
  }
  RoutinesFenetre::MetsFenetreEnAvantPlan(inconnue + 1000);
  EXPECT_TRUE(fenetre.isMinimized());
  RoutinesFenetre::MetsFenetreEnAvantPlan(fenetre.internalWinId());
  EXPECT_FALSE(fenetre.isMinimized());
}

TEST(RoutinesFenetre, RequetesDesAutresPlateformes) {
  unsigned long fenetre = 5;
  EXPECT_FALSE(RoutinesFenetre::TrouveSecondeFenActive(&fenetre, {}, 1));
  EXPECT_EQ(RoutinesFenetre::DonneControleEnFocusClavier(fenetre), 0u);
  RoutinesFenetre::DonneTexteurCourant(fenetre);
  // Still 5: the failed search and the call above left it alone.
  EXPECT_EQ(fenetre, 5u);
}
