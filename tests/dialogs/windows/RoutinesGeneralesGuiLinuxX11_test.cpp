// Tests of the X11 window helpers on Xlib windows of a private server: searches, process
// numbers, raising, focus and X errors.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QProcess>

#include <cstdint>
#include <vector>

#include "OutilsTestsNoyau.h"
#include "RoutinesFenetre.h"
#include "RoutinesGeneralesGuiLinuxX11.h"

// Xlib after Qt: its macros would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace X11 = RoutinesGeneralesGuiLinux::X11;

namespace {

// Windows built on the test's own connection, as a client and a window manager would set
// them; destroyed with the fixture.
class FenetresX11 : public testing::Test {
 protected:
  void SetUp() override {
    // A null name makes Xlib take the server from DISPLAY.
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    racine = DefaultRootWindow(display);
  }
  void TearDown() override {
    // googletest runs TearDown even after a fatal failure in SetUp, so the connection may never
    // have been opened.
    if (display == nullptr) {
      return;
    }
    // Children go before their parents: destroying a frame also destroys the client in it, and a
    // second XDestroyWindow on that client would raise BadWindow, which Xlib's default handler
    // answers by ending the process.
    for (auto it = creees.rbegin(); it != creees.rend(); ++it) {
      XDestroyWindow(display, *it);
    }
    XCloseDisplay(display);
  }

  // The border is 0, so the offsets of nested windows add up exactly. The window starts unmapped
  // and on top of its siblings. A test that destroys one itself must also take it out of creees.
  Window Cree(Window parent, int x = 10, int y = 20, unsigned int largeur = 200, unsigned int hauteur = 100) {
    Window fenetre = XCreateSimpleWindow(display, parent, x, y, largeur, hauteur, 0, 0, 0);
    creees.push_back(fenetre);
    return fenetre;
  }
  // The items are 8 bits wide, so the count is the length in bytes. The type is given by name
  // because the helpers' answer may depend on it.
  void MetsTexte(Window fenetre, char const* propriete, char const* type, QByteArray const& valeur) {
    XChangeProperty(display, fenetre, XInternAtom(display, propriete, False), XInternAtom(display, type, False), 8,
                    PropModeReplace, reinterpret_cast<unsigned char const*>(valeur.constData()), valeur.size());
  }
  // For 32-bit items Xlib reads an array of long, even where long has 64 bits; an int here would
  // make it read past the value.
  void MetsCardinal(Window fenetre, char const* propriete, long valeur) {
    XChangeProperty(display, fenetre, XInternAtom(display, propriete, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(&valeur), 1);
  }
  // What a window manager puts on the clients it manages.
  void MetsEtatWm(Window fenetre) {
    // The two items are the state and the icon window, here none; the property's type is WM_STATE
    // too.
    long etat[2] = {NormalState, 0};
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    XChangeProperty(display, fenetre, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(etat), 2);
  }
  // Xlib keeps requests in a buffer. The helpers are not handed this connection, so without this
  // they could miss a window or property that is still waiting there.
  void Synchronise() { XSync(display, False); }

  // A managed client in its frame, under another window, all mapped.
  struct Scene {
    Window cadre;
    Window client;
    Window dessus;
  };
  Scene CreeClientSousUneAutre() {
    Scene scene{};
    scene.cadre = Cree(racine);
    scene.client = Cree(scene.cadre);
    MetsEtatWm(scene.client);
    // Created last, so it lies above the frame, and mapping does not change that order. The client
    // can only take the focus once its frame is mapped too. Callers synchronise afterwards.
    scene.dessus = Cree(racine);
    for (Window f : {scene.cadre, scene.client, scene.dessus}) {
      XMapWindow(display, f);
    }
    return scene;
  }
  // The topmost child of the root; 0 when its tree cannot be read.
  Window DonneDessus() {
    Window r = 0;
    Window p = 0;
    Window* enfants = nullptr;
    unsigned int nombre = 0;
    Window dessus = 0;
    // XQueryTree lists the children from bottom to top, so the last is the topmost. The count is
    // checked first because nombre - 1 would wrap at 0.
    if (XQueryTree(display, racine, &r, &p, &enfants, &nombre) && nombre > 0) {
      dessus = enfants[nombre - 1];
    }
    if (enfants != nullptr) {
      XFree(enfants);
    }
    return dessus;
  }

  Display* display = nullptr;
  Window racine = 0;
  // In order of creation, so a parent comes before its children; TearDown relies on it.
  std::vector<Window> creees;
};

}  // namespace

TEST_F(FenetresX11, LAffichageEstDisponible) {
  EXPECT_TRUE(X11::AffichageDisponible());
}

TEST_F(FenetresX11, RechercheParNomWmPrefixeOuNomNetExact) {
  Window ancienne = Cree(racine);
  XStoreName(display, ancienne, "Calvoria 8 - Mise \xe0 jour");
  Window moderne = Cree(racine);
  // The literal is cut after \xa9 because the d that follows would be read as one more hexadecimal
  // digit.
  MetsTexte(moderne, "_NET_WM_NAME", "UTF8_STRING",
            "Tarnel \xc3\xa9"
            "dition");
  Synchronise();

  struct Cas {
    char const* nom;
    Window attendue;
  };
  // WM_NAME, in Latin-1 here, matches when it begins with the text sought. It does not work the
  // other way round: the last case is one character longer than the name and finds nothing.
  Cas const cas[] = {
      {"Calvoria 8", ancienne},
      {"Calvoria 8 - Mise \xe0 jour", ancienne},
      {"Tarnel \xc3\xa9"
       "dition",
       moderne},
      // A _NET_WM_NAME must match whole.
      {"Tarnel", 0},
      {"Tarnel \xc3\xa9"
       "ditions",
       0},
      {"Calvoria 8 - Mise \xe0 jour!", 0},
  };
  for (Cas const& c : cas) {
    unsigned long trouvee = 0;
    EXPECT_EQ(X11::TrouvePremiereFenetreAvecNom(c.nom, trouvee), c.attendue != 0) << c.nom;
    // A failed search must leave the 0 set above.
    EXPECT_EQ(trouvee, c.attendue) << c.nom;
  }
}

TEST_F(FenetresX11, RechercheParNomSousUnCadre) {
  // The client is not a child of the root, so looking at the top-level windows alone would miss
  // it.
  Window cadre = Cree(racine);
  Window client = Cree(cadre);
  XStoreName(display, client, "Client encadr\xe9");
  Synchronise();
  unsigned long trouvee = 0;
  EXPECT_TRUE(X11::TrouvePremiereFenetreAvecNom("Client", trouvee));
  EXPECT_EQ(trouvee, client);
}

TEST_F(FenetresX11, ExistenceSelonArbreEtWmState) {
  Window geree = Cree(racine);
  MetsEtatWm(geree);
  // This window is in the server's tree but has no WM_STATE, so it counts as absent.
  Window nonGeree = Cree(racine);
  Window detruite = Cree(racine);
  MetsEtatWm(detruite);
  Synchronise();
  EXPECT_TRUE(X11::FenetreExiste(geree));
  EXPECT_FALSE(X11::FenetreExiste(nonGeree));
  EXPECT_TRUE(X11::FenetreExiste(detruite));
  XDestroyWindow(display, detruite);
  // detruite was created last, so this removes exactly that one and TearDown does not destroy it
  // again.
  creees.pop_back();
  Synchronise();
  EXPECT_FALSE(X11::FenetreExiste(detruite));
  EXPECT_FALSE(X11::FenetreExiste(0));
}

TEST_F(FenetresX11, PidLuSeulementEnCardinal32) {
  Window grand = Cree(racine);
  // Above 65535, so a value cut to 16 bits would show: 70000 would become 4464.
  MetsCardinal(grand, "_NET_WM_PID", 70000);
  Window sans = Cree(racine);
  Window texte = Cree(racine);
  // The property is there but as 8-bit text; the answer is -1, as for a missing one, and not a
  // number made from the bytes.
  MetsTexte(texte, "_NET_WM_PID", "STRING", "ab");
  Synchronise();
  EXPECT_EQ(X11::TrouvePidPourFenetre(grand), 70000);
  EXPECT_EQ(X11::TrouvePidPourFenetre(sans), -1);
  EXPECT_EQ(X11::TrouvePidPourFenetre(texte), -1);
}

TEST_F(FenetresX11, InfoDuPremierAncetreQuiPorteUnPid) {
  Window cadre = Cree(racine, 30, 40, 300, 200);
  Window client = Cree(cadre, 5, 25, 290, 170);
  XStoreName(display, client, "Calvoria");
  XClassHint classe{const_cast<char*>("calvoria"), const_cast<char*>("Calvoria")};
  XSetClassHint(display, client, &classe);
  MetsCardinal(client, "_NET_WM_PID", 4242);
  Window interieure = Cree(client, 1, 2, 50, 60);
  Window seule = Cree(racine, 7, 8, 90, 80);
  XStoreName(display, seule, "Seule");
  XMapWindow(display, cadre);
  XMapWindow(display, client);
  Synchronise();

  // The inner window has no process number, so its parent, the client, is described. The position
  // is relative to the root: 30 + 5 = 35 and 40 + 25 = 65.
  X11::InfoFenetre info = X11::DonneInfoFenetre(interieure);
  EXPECT_EQ(info.fenetre, client);
  EXPECT_EQ(info.processus, 4242);
  EXPECT_EQ(info.nom, QByteArray("Calvoria"));
  EXPECT_EQ(info.classe, QByteArray("calvoria:Calvoria"));
  EXPECT_EQ(info.x, 35);
  EXPECT_EQ(info.y, 65);
  EXPECT_EQ(info.largeur, 290);
  EXPECT_EQ(info.hauteur, 170);

  // With no process number up to the root, the window itself is described, with process 0 where
  // TrouvePidPourFenetre answers -1.
  info = X11::DonneInfoFenetre(seule);
  EXPECT_EQ(info.fenetre, seule);
  EXPECT_EQ(info.processus, 0);
  EXPECT_EQ(info.nom, QByteArray("Seule"));
  EXPECT_TRUE(info.classe.isEmpty());
  EXPECT_EQ(info.x, 7);
  EXPECT_EQ(info.largeur, 90);
}

TEST_F(FenetresX11, SouleveLeClientPuisSonCadreEtLuiDonneLeFocus) {
  auto const [cadre, client, dessus] = CreeClientSousUneAutre();
  Synchronise();

  X11::SouleveFenetre(client, true);
  Synchronise();
  // Raising the client alone would only reorder it within its frame; the root's order changes only
  // if the frame is raised.
  EXPECT_EQ(DonneDessus(), cadre);
  unsigned long focus = 0;
  ASSERT_TRUE(X11::TrouveFenetreActive(focus));
  EXPECT_EQ(focus, client);
  unsigned long avantPlan = 0;
  ASSERT_TRUE(X11::TrouveFenetreEnAvantPlan(avantPlan));
  EXPECT_EQ(avantPlan, client);
  unsigned long selonRoutinesFenetre = 0;
  RoutinesFenetre::DonneFenetreAvantPlan(selonRoutinesFenetre);
  EXPECT_EQ(selonRoutinesFenetre, client);
}

// A process without a Qt application raises a window by its identifier as the X11 helper
// alone would: the window and its frame come above the others and it takes the focus.
TEST_F(FenetresX11, SansApplicationLaFenetreEstSoulevee) {
  auto const [cadre, client, dessus] = CreeClientSousUneAutre();
  // The other window has the focus first, so finding it on the client later shows that the process
  // moved it.
  XSetInputFocus(display, dessus, RevertToPointerRoot, CurrentTime);
  Synchronise();

  QProcess aide;
  aide.start(TARNEL_AIDE_SOULEVE, {QString::number(client)});
  ASSERT_TRUE(aide.waitForFinished(10000));
  // The exit code only has a meaning after a normal exit, so this is checked first.
  ASSERT_EQ(aide.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(aide.exitCode(), 0) << aide.readAllStandardError().toStdString();

  EXPECT_EQ(DonneDessus(), cadre);
  Window focus = 0;
  int retour = 0;
  XGetInputFocus(display, &focus, &retour);
  EXPECT_EQ(focus, client);
}

namespace {
// A global, because an Xlib error handler is a plain function that receives no data of the caller.
int gErreursVues = 0;
int CompteErreur(Display*, XErrorEvent*) {
  ++gErreursVues;
  return 0;
}
}  // namespace

// A managed window that cannot take the focus (unmapped) makes the server answer BadMatch:
// the helper keeps the error to itself, and the process's own handler is back afterwards.
TEST_F(FenetresX11, UneErreurXNeSortPasDeLAppel) {
  Window invisible = Cree(racine);
  MetsEtatWm(invisible);
  Synchronise();
  XErrorHandler precedent = XSetErrorHandler(CompteErreur);
  gErreursVues = 0;
  X11::SouleveFenetre(invisible, true);
  EXPECT_EQ(gErreursVues, 0);
  // XSetErrorHandler returns the handler it replaces, so one call puts back the earlier one and
  // shows that the helper had reinstalled CompteErreur.
  EXPECT_EQ(XSetErrorHandler(precedent), &CompteErreur);
}

TEST(RoutinesGeneralesGuiLinuxX11, SansServeurLesReponsesNeutres) {
  // No server listens on this display number's socket.
  OutilsTestsNoyau::VariableTemporaire affichage("DISPLAY", QByteArray(":65533"));
  // A mark that the failed searches must leave untouched.
  unsigned long fenetre = 77;
  EXPECT_FALSE(X11::AffichageDisponible());
  EXPECT_FALSE(X11::TrouvePremiereFenetreAvecNom("x", fenetre));
  EXPECT_FALSE(X11::FenetreExiste(1));
  EXPECT_EQ(X11::TrouvePidPourFenetre(1), -1);
  EXPECT_FALSE(X11::TrouveFenetreActive(fenetre));
  EXPECT_EQ(fenetre, 77u);
  X11::SouleveFenetre(1, true);
  X11::InfoFenetre info = X11::DonneInfoFenetre(1);
  EXPECT_EQ(info.fenetre, 0u);
  EXPECT_EQ(info.processus, 0);
  EXPECT_EQ(info.largeur, -1);
  EXPECT_EQ(info.hauteur, -1);
  // With nothing to reorder the answer is true, even without a server.
  EXPECT_TRUE(X11::ReordonneFenetres(nullptr, 0));
}
