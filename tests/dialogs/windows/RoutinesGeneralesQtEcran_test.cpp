// Tests of the screen routines on two offscreen screens: rectangles kept inside, centring
// under the pointer.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "RoutinesGeneralesQtEcran.h"

namespace Q = RoutinesGeneralesQt;

// The expected numbers below rest on this layout: A is 1920 x 1080 at the origin, and B, to its
// right, takes columns 1920 to 3199 and rows 0 to 1023.
TEST(Ecrans, LaConfigurationDeuxEcrans) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
}

TEST(AjusteDansEcran, RectanglesSurLesDeuxEcrans) {
  struct Cas {
    char const* nom;
    QRect avant;
    bool marge;
    QPoint attendu;
  };
  // The margin is 5 pixels: at A's corner 1920 - 200 - 5 = 1715 and 1080 - 100 - 5 = 975; on B
  // without it 3200 - 200 = 3000 and 1024 - 200 = 824.
  Cas const cas[] = {
      {"dedans, intact", QRect(100, 100, 200, 100), true, QPoint(100, 100)},
      {"au bord, intact sans marge", QRect(1720, 980, 200, 100), false, QPoint(1720, 980)},
      {"au bord, rentre de la marge", QRect(1720, 980, 200, 100), true, QPoint(1715, 975)},
      {"deborde a droite", QRect(1800, 100, 200, 100), false, QPoint(1720, 100)},
      {"plus large que l'ecran : le bord gauche gagne", QRect(300, 10, 2000, 100), true, QPoint(5, 10)},
      {"plus haut que l'ecran : le haut gagne", QRect(10, 50, 100, 1200), false, QPoint(10, 0)},
      {"sur B, deborde en bas a droite", QRect(3100, 900, 200, 200), false, QPoint(3000, 824)},
      {"sur B avec marge", QRect(3100, 900, 200, 200), true, QPoint(2995, 819)},
      {"coin hors des ecrans : le principal", QRect(5000, 5000, 100, 100), false, QPoint(1820, 980)},
      {"a gauche du principal", QRect(-50, -20, 100, 100), true, QPoint(5, 5)},
  };
  for (Cas const& c : cas) {
    QRect r = c.avant;
    Q::AjusteDansEcran(r, c.marge);
    EXPECT_EQ(r.topLeft(), c.attendu) << c.nom;
    // Only the position may change, even for a rectangle larger than the screen.
    EXPECT_EQ(r.size(), c.avant.size()) << c.nom;
  }
}

TEST(CentreDansEcranActif, SelonLEcranDuPointeur) {
  struct Cas {
    QPoint pointeur;
    QSize taille;
    bool eleve;
    QPoint attendu;
  };
  // The halves are taken apart: 1920 / 2 - 301 / 2 = 960 - 150 = 810, where (1920 - 301) / 2 would
  // give 809. On B, 1920 + 640 - 150 = 2410. The raised result is not kept inside the screen,
  // hence a negative top.
  Cas const cas[] = {
      {QPoint(10, 10), QSize(300, 300), false, QPoint(810, 390)},
      // 390 - 1080 x 3/14 = 158.57.
      {QPoint(10, 10), QSize(300, 300), true, QPoint(810, 158)},
      {QPoint(2000, 500), QSize(300, 300), false, QPoint(2410, 362)},
      {QPoint(2000, 500), QSize(300, 300), true, QPoint(2410, 142)},
      // 40 - 231.43 is truncated toward zero.
      {QPoint(10, 10), QSize(301, 1000), true, QPoint(810, -191)},
  };
  for (Cas const& c : cas) {
    QCursor::setPos(c.pointeur);
    // The screen is chosen by the pointer, so a move that the platform ignored must stop the test
    // here.
    ASSERT_EQ(QCursor::pos(), c.pointeur);
    QRect r(QPoint(7, 7), c.taille);
    Q::CentreDansEcranActif(r, c.eleve);
    EXPECT_EQ(r.topLeft(), c.attendu) << c.pointeur.x() << " " << c.eleve;
    EXPECT_EQ(r.size(), c.taille);
  }
}

TEST(TrouveHauteurMaxSelonPositionDansEcran, FormuleTelleQuelle) {
  struct Cas {
    QRect rectangle;
    bool marge;
    int attendue;
  };
  // A's last row is 1079, and 1079 - 800 = 279, with or without the margin. The last rectangle has
  // 20 columns on A and 180 on B, whose last row is 999 + 24 = 1023, which gives 123.
  Cas const cas[] = {
      {QRect(0, 100, 10, 300), false, 300},
      {QRect(0, 100, 10, 300), true, 300},
      {QRect(0, 800, 10, 200), false, 279},
      {QRect(0, 800, 10, 200), true, 279},
      // Mostly on B: B's area is taken.
      {QRect(1900, 900, 200, 100), false, 999 + 24 - 900},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Q::TrouveHauteurMaxSelonPositionDansEcran(c.rectangle, c.marge), c.attendue)
        << c.rectangle.y() << " " << c.marge;
  }
}

TEST(AjusteDansEcran, UneFenetreNeBougeQueSiElleDeborde) {
  QWidget dedans;
  dedans.resize(200, 100);
  Q::AjusteDansEcran(dedans, false);
  // move() sets this attribute, so its absence shows that the window was not moved at all, not
  // even to the same place.
  EXPECT_FALSE(dedans.testAttribute(Qt::WA_Moved));

  QWidget dehors;
  dehors.resize(200, 100);
  dehors.move(1800, 1000);
  Q::AjusteDansEcran(dehors, true);
  EXPECT_EQ(dehors.pos(), QPoint(1715, 975));

  QCursor::setPos(10, 10);
  QWidget centree;
  centree.resize(300, 300);
  Q::CentreDansEcranActif(centree, true);
  // The same result as for the raised rectangle of this size on A.
  EXPECT_EQ(centree.pos(), QPoint(810, 158));
}
