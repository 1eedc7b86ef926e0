// Tests of the X11 helpers off the xcb platform, where they ask nothing of any server.
#include <gtest/gtest.h>

#include <QByteArray>

#include "OutilsTestsNoyau.h"
#include "RoutinesFenetre.h"
#include "RoutinesGeneralesGuiLinuxX11.h"
#include "ServeurXTest.h"

// Xlib after Qt: its macros would break Qt's headers.
#include <X11/Xutil.h>

namespace X11 = RoutinesGeneralesGuiLinux::X11;

// On another platform than xcb (here offscreen), the helpers ask nothing of the X server
// that DISPLAY names, even a window that it manages; and a request that would be an error
// (a window that does not exist) ends nothing.
TEST(RoutinesGeneralesGuiLinuxX11, HorsXcbRienNEstDemandeAuServeur) {
  ServeurXTest serveur;
  ASSERT_TRUE(serveur.EstPret());
  OutilsTestsNoyau::VariableTemporaire affichage("DISPLAY", serveur.DonneAffichage().toLocal8Bit());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Window fenetre = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
  XStoreName(display, fenetre, "Geree");
  long etat[2] = {NormalState, 0};
  Atom wmState = XInternAtom(display, "WM_STATE", False);
  XChangeProperty(display, fenetre, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(etat), 2);
  XMapWindow(display, fenetre);
  XSync(display, False);

  unsigned long trouvee = 0;
  EXPECT_FALSE(X11::AffichageDisponible());
  EXPECT_FALSE(X11::TrouvePremiereFenetreAvecNom("Geree", trouvee));
  EXPECT_FALSE(X11::FenetreExiste(fenetre));
  EXPECT_EQ(X11::TrouvePidPourFenetre(fenetre), -1);
  EXPECT_FALSE(X11::TrouveFenetreActive(trouvee));
  EXPECT_EQ(X11::DonneInfoFenetre(fenetre).largeur, -1);
  unsigned long const inexistante = fenetre + 0x1000;
  X11::SouleveFenetre(inexistante, true);
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(inexistante);
  XDestroyWindow(display, fenetre);
  XCloseDisplay(display);
}
