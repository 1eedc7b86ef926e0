// RoutinesGeneralesGuiLinuxX11: the X11 window helpers, each on a display connection of its
// own and under an error handler.
#include "RoutinesGeneralesGuiLinuxX11.h"

#include <QGuiApplication>
#include <QList>

#include <cstdint>
#include <cstring>

#include "ULXExceptions.h"

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace RoutinesGeneralesGuiLinux::X11 {

namespace {

// Property lengths are requested in units of 32 bits, so 1024 units allow a name of 4096 bytes.
constexpr long kMaxUnitesNom = 1024;
constexpr long kMaxUnitesPid = 32;

// Xlib's default handler ends the process on a protocol error, which a window destroyed in the
// middle of a walk is enough to raise. Xlib ignores the value returned here.
int IgnoreErreurX(Display*, XErrorEvent*) {
  return 0;
}

// One connection for one call, with an error handler that ignores protocol errors until
// the connection is closed (XCloseDisplay flushes and waits for the last replies).
// The handler is process-wide: the helpers run on the GUI thread only.
class Connexion {
 public:
  Connexion() {
    // Without a Qt GUI application there is no platform to ask, and the display is tried directly.
    if (qGuiApp != nullptr && QGuiApplication::platformName() != QLatin1String("xcb")) {
      return;
    }
    display = XOpenDisplay(nullptr);
    if (display != nullptr) {
      ancienGestionnaire = XSetErrorHandler(IgnoreErreurX);
    }
  }
  ~Connexion() {
    if (display != nullptr) {
      // Closing must come before the old handler is put back: errors of requests still buffered
      // arrive during the close and would otherwise reach that handler.
      XCloseDisplay(display);
      XSetErrorHandler(ancienGestionnaire);
    }
  }
  Connexion(Connexion const&) = delete;
  Connexion& operator=(Connexion const&) = delete;

  Display* display = nullptr;

 private:
  XErrorHandler ancienGestionnaire = nullptr;
};

// A property read whole as the server reports it, released with the object.
struct Propriete {
  Propriete(Display* display, Window fenetre, Atom nom, long maxUnites) {
    // The call also succeeds for a property that the window lacks and then reports the type None,
    // hence the second test.
    lu = XGetWindowProperty(display, fenetre, nom, 0, maxUnites, False, AnyPropertyType, &type, &format, &nombre,
                            &reste, &donnees) == Success &&
         type != None;
  }
  ~Propriete() {
    if (donnees != nullptr) {
      XFree(donnees);
    }
  }
  Propriete(Propriete const&) = delete;
  Propriete& operator=(Propriete const&) = delete;

  bool lu = false;
  Atom type = None;
  int format = 0;
  unsigned long nombre = 0;
  unsigned long reste = 0;
  unsigned char* donnees = nullptr;
};

// The children of a window, last listed (topmost) first; none when its tree cannot be read.
QList<Window> DonneEnfants(Display* display, Window fenetre) {
  QList<Window> enfants;
  Window racine = 0;
  Window parent = 0;
  Window* liste = nullptr;
  unsigned int nombre = 0;
  if (XQueryTree(display, fenetre, &racine, &parent, &liste, &nombre) != 0 && liste != nullptr) {
    // XQueryTree lists children from bottom to top, so the list is read backwards. The index is
    // unsigned: counting from nombre down to 1 ends properly, and an empty list never enters the
    // loop.
    for (unsigned int i = nombre; i > 0; --i) {
      enfants.append(liste[i - 1]);
    }
  }
  if (liste != nullptr) {
    XFree(liste);
  }
  return enfants;
}

// The parent of a window; false when its tree cannot be read.
bool DonneParent(Display* display, Window fenetre, Window& parent) {
  Window racine = 0;
  Window* liste = nullptr;
  unsigned int nombre = 0;
  bool lu = XQueryTree(display, fenetre, &racine, &parent, &liste, &nombre) != 0;
  if (liste != nullptr) {
    XFree(liste);
  }
  return lu;
}

// Depth-first search that compares only descendants: the starting window itself is never a match,
// so the root is not found when the search starts there.
bool ChercheFenetreRecursivement(Display* display, unsigned long cherchee, unsigned long depart) {
  for (Window enfant : DonneEnfants(display, depart)) {
    if (enfant == cherchee || ChercheFenetreRecursivement(display, cherchee, enfant)) {
      return true;
    }
  }
  return false;
}

// WM_NAME needs only to begin with the name, while _NET_WM_NAME must equal it byte for byte.
// "Edit" thus matches a WM_NAME of "Editor" but not a _NET_WM_NAME of "Editor", whose 6 bytes
// differ from 4. An empty name matches the first window that has a WM_NAME.
bool EstNommee(Display* display, char const* nom, Window fenetre) {
  std::size_t longueur = std::strlen(nom);
  char* nomWm = nullptr;
  if (XFetchName(display, fenetre, &nomWm) != 0 && nomWm != nullptr) {
    bool commence = std::strncmp(nomWm, nom, longueur) == 0;
    XFree(nomWm);
    if (commence) {
      return true;
    }
  }
  Propriete nomNet(display, fenetre, XInternAtom(display, "_NET_WM_NAME", False), kMaxUnitesNom);
  // The lengths are compared first because memcmp must not read past the end of the property.
  return nomNet.lu && nomNet.format == 8 && nomNet.nombre == longueur &&
         std::memcmp(nomNet.donnees, nom, longueur) == 0;
}

bool ChercheFenetreNommeeRecursivement(Display* display, char const* nom, unsigned long depart,
                                       unsigned long& trouvee) {
  // Unlike the search by identifier, this one tests the starting window too, before its children;
  // trouvee is written only on a match.
  if (EstNommee(display, nom, depart)) {
    trouvee = depart;
    return true;
  }
  for (Window enfant : DonneEnfants(display, depart)) {
    if (ChercheFenetreNommeeRecursivement(display, nom, enfant, trouvee)) {
      return true;
    }
  }
  return false;
}

bool FenetreExisteSur(Display* display, unsigned long fenetre) {
  // The window is looked for in the tree before any property is asked of it, so a stale identifier
  // is refused here. The walk costs a round trip to the server for each window visited.
  if (!ChercheFenetreRecursivement(display, fenetre, DefaultRootWindow(display))) {
    return false;
  }
  // With True the atom is not created when missing; None then means that no window can carry the
  // property. One unit is enough below, since only its presence counts.
  Atom etat = XInternAtom(display, "WM_STATE", True);
  if (etat == None) {
    return false;
  }
  return Propriete(display, fenetre, etat, 1).lu;
}

int TrouvePidSur(Display* display, unsigned long fenetre) {
  Atom pid = XInternAtom(display, "_NET_WM_PID", True);
  if (pid == None) {
    return -1;
  }
  Propriete valeur(display, fenetre, pid, kMaxUnitesPid);
  // Format-32 data comes back as C longs; only the low 32 bits are the CARDINAL.
  if (!valeur.lu || valeur.format != 32 || valeur.nombre < 1) {
    return -1;
  }
  return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<unsigned long*>(valeur.donnees)[0]));
}

}  // namespace

bool AffichageDisponible() {
  return Connexion().display != nullptr;
}

bool TrouvePremiereFenetreAvecNom(char const* nom, unsigned long& fenetre) {
  Connexion connexion;
  if (connexion.display == nullptr || nom == nullptr) {
    return false;
  }
  return ChercheFenetreNommeeRecursivement(connexion.display, nom, DefaultRootWindow(connexion.display), fenetre);
}

bool FenetreExiste(unsigned long fenetre) {
  Connexion connexion;
  return connexion.display != nullptr && FenetreExisteSur(connexion.display, fenetre);
}

int TrouvePidPourFenetre(unsigned long fenetre) {
  Connexion connexion;
  return connexion.display == nullptr ? -1 : TrouvePidSur(connexion.display, fenetre);
}

bool TrouveFenetreActive(unsigned long& fenetre) {
  Connexion connexion;
  if (connexion.display == nullptr) {
    return false;
  }
  Window focus = 0;
  int retour = 0;
  // The result can be 0 or 1, which are not real windows, and the answer is still true.
  XGetInputFocus(connexion.display, &focus, &retour);
  fenetre = focus;
  return true;
}

bool TrouveFenetreEnAvantPlan(unsigned long& fenetre) {
  return TrouveFenetreActive(fenetre);
}

void SouleveFenetre(unsigned long fenetre, bool donneFocus) {
  Connexion connexion;
  Display* display = connexion.display;
  if (display == nullptr || !FenetreExisteSur(display, fenetre)) {
    return;
  }
  Window racine = DefaultRootWindow(display);
  QList<Window> fenetres;
  Window courante = fenetre;
  // Collects the window and its ancestors, stopping below the root. If a parent cannot be read,
  // the chain gathered so far is still raised.
  while (courante != 0 && courante != racine) {
    fenetres.append(courante);
    Window parent = 0;
    if (!DonneParent(display, courante, parent)) {
      break;
    }
    courante = parent;
  }
  for (Window f : fenetres) {
    // Raising changes the order among siblings only, so a window whose frame stayed low would
    // remain covered; that is why each ancestor is raised as well.
    XRaiseWindow(display, f);
  }
  if (donneFocus) {
    // The server refuses the focus for a window that is not viewable, and that error is ignored.
    // The buffered requests are sent at the latest when the connection closes on return.
    XSetInputFocus(display, fenetre, RevertToPointerRoot, CurrentTime);
  }
}

InfoFenetre DonneInfoFenetre(unsigned long fenetre) {
  InfoFenetre info;
  Connexion connexion;
  Display* display = connexion.display;
  if (display == nullptr) {
    return info;
  }
  Window racine = DefaultRootWindow(display);
  Window decrite = fenetre;
  // Climbs until a window has a positive process identifier. If the window has none and its parent
  // has 4321, the parent is described with processus 4321. Reaching the root or an unreadable tree
  // throws, and the handler just below goes back to the window asked for, with processus 0.
  try {
    int pid = TrouvePidSur(display, decrite);
    while (pid <= 0) {
      Window parent = 0;
      if (!DonneParent(display, decrite, parent) || parent == racine || parent == 0) {
        throw ulx::exceptions::ExceptionX11(racine);
      }
      decrite = parent;
      pid = TrouvePidSur(display, decrite);
    }
    info.processus = pid;
  } catch (ulx::exceptions::ExceptionX11 const&) {
    decrite = fenetre;
    info.processus = 0;
  }
  info.fenetre = decrite;

  XTextProperty nom;
  if (XGetWMName(display, decrite, &nom) != 0 && nom.value != nullptr) {
    // The bytes are copied with their explicit length, so Xlib's buffer can be freed at once.
    info.nom = QByteArray(reinterpret_cast<char const*>(nom.value), static_cast<int>(nom.nitems));
    XFree(nom.value);
  }
  XClassHint classe;
  if (XGetClassHint(display, decrite, &classe) != 0) {
    // A missing half is left empty but the colon stays; without any class hint the whole field is
    // empty.
    info.classe = QByteArray(classe.res_name != nullptr ? classe.res_name : "") + ':' +
                  QByteArray(classe.res_class != nullptr ? classe.res_class : "");
    if (classe.res_name != nullptr) {
      XFree(classe.res_name);
    }
    if (classe.res_class != nullptr) {
      XFree(classe.res_class);
    }
  }
  XWindowAttributes attributs;
  if (XGetWindowAttributes(display, decrite, &attributs) != 0) {
    info.largeur = attributs.width;
    info.hauteur = attributs.height;
    Window enfant = 0;
    // The position in the attributes is relative to the parent, often a frame, so the window's own
    // origin is translated to root coordinates instead. When the attributes cannot be read, the
    // size stays at -1.
    XTranslateCoordinates(display, decrite, racine, 0, 0, &info.x, &info.y, &enfant);
  }
  return info;
}

bool ReordonneFenetres(unsigned long*, int) {
  return true;
}

}  // namespace RoutinesGeneralesGuiLinux::X11
