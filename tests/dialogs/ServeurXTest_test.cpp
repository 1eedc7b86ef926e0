// Tests of the X server harness: a private server with its window manager, xdotool and
// screenshots.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "ServeurXTest.h"

// The harness that the window tests share: its own server, a window manager on demand,
// xdotool and screenshots against it.
TEST(ServeurXTest, ServeurPriveAvecGestionnaireXdotoolEtCapture) {
  ServeurXTest serveur(true, QSize(640, 480));
  ASSERT_TRUE(serveur.EstPret());
  EXPECT_TRUE(serveur.DonneAffichage().startsWith(':'));
  EXPECT_NE(serveur.DonneAffichage(), QString::fromLocal8Bit(qgetenv("DISPLAY")));
  QString sortie;
  ASSERT_EQ(serveur.Xdotool({"getdisplaygeometry"}, &sortie), 0);
  EXPECT_EQ(sortie.trimmed(), QString("640 480"));

  QTemporaryDir dossier;
  QString capture = dossier.filePath("ecran.png");
  ASSERT_TRUE(serveur.PrendsCapture(capture));
  EXPECT_EQ(QImage(capture).size(), QSize(640, 480));
}
