// X11 window helpers beside Qt: finding a window by its title, its process and description,
// the window with the input focus, and raising a window with its frames.
#pragma once

#include <QByteArray>

namespace RoutinesGeneralesGuiLinux::X11 {

// The description of one window.
struct InfoFenetre {
  unsigned long fenetre = 0;
  // From _NET_WM_PID; 0 when none.
  int processus = 0;
  // WM_NAME as the server stores it.
  QByteArray nom;
  // Instance name, ":", class name.
  QByteArray classe;
  // Origin in root-window coordinates.
  int x = 0;
  int y = 0;
  int largeur = -1;
  int hauteur = -1;
};

// Each routine opens its own connection to the display named by the environment and closes it
// before it returns. When a Qt GUI application runs on another platform than xcb, nothing
// is asked of any X server and the routines answer as without display. An X protocol error
// is recorded and ignored; it never ends the process.

// True when the display accepts a connection.
bool AffichageDisponible();
// True when a window whose WM_NAME begins with the name, or whose _NET_WM_NAME is exactly
// the name, lies under the root; the first found (topmost first, depth first) is stored.
bool TrouvePremiereFenetreAvecNom(char const* nom, unsigned long& fenetre);
// True when the window lies in the tree under the root and has a WM_STATE property.
bool FenetreExiste(unsigned long fenetre);
// The window's _NET_WM_PID, -1 when it has none.
int TrouvePidPourFenetre(unsigned long fenetre);
// Stores the window that has the input focus (0 none, 1 pointer root); false only
// without display.
bool TrouveFenetreActive(unsigned long& fenetre);
bool TrouveFenetreEnAvantPlan(unsigned long& fenetre);
// Raises the window and then each of its ancestors below the root (the window manager's
// frames); with donneFocus it also receives the input focus. Nothing for a window that
// FenetreExiste refuses.
void SouleveFenetre(unsigned long fenetre, bool donneFocus);
// The window, or its first ancestor that carries a process identifier.
InfoFenetre DonneInfoFenetre(unsigned long fenetre);
// Not provided on this platform: true, and nothing done.
bool ReordonneFenetres(unsigned long* fenetres, int nombre);

}  // namespace RoutinesGeneralesGuiLinux::X11
