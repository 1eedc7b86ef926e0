// Desktop-side routines of the GUI library on Linux: whether the caller runs on the GUI
// thread, the desktop in use, and running a command as the superuser or in a terminal.
#pragma once

#include <QString>
#include <QStringList>

namespace RoutinesGeneralesGuiLinux {

// True when the calling thread is the process's main thread, which is the GUI thread.
bool EstThreadGraphique();

enum eEnvironnementBureau {
  kBureauAutre = 0,  // a "default" session whose DESKTOP is neither KDE nor GNOME
  kBureauKde3 = 1,
  kBureauKde4 = 2,
  kBureauGnome = 3,
  kBureauUnity = 4,
  kBureauAucun = 5  // none detected
};

// Graphical su front-ends, by the way they take the command and drop cached credentials.
enum eDemandeurRoot {
  kDemandeurGksudo = 0,
  kDemandeurGksu = 1,
  kDemandeurGtksu = 2,
  kDemandeurGnomesu = 3,  // takes the program and each argument separately
  kDemandeurKdesu = 4,
  kDemandeurKdesudo = 5,
  kDemandeurAucun = 6,  // never found: the answer when the search finds nothing
  kDemandeurBeesu = 7,
  // polkit's pkexec, which clears the environment: the program and each argument come after
  // env, which hands over the display, and a fixed sh line that runs them unchanged.
  kDemandeurPkexec = 8
};

// The desktop, from DESKTOP_SESSION, DESKTOP, KDE_SESSION_VERSION, KDE_FULL_SESSION and
// GNOME_DESKTOP_SESSION_ID.
eEnvironnementBureau DonneEnvironnementBureau();
// The first front-end of the desktop's order found on the search path: chemin receives its
// full path. When none is found chemin is left as it was and the answer is kDemandeurAucun.
eDemandeurRoot DonneDemandeurRoot(QString& chemin);
// Starts the program with its arguments as the superuser through the front-end, in a child
// process that is not waited for. Answers the child's identifier, 0 when no front-end was
// found, -1 when the child process cannot be created. For pkexec the child is its parent,
// which waits for it and ends with its status.
int ExecuteCommandeEnRoot(QString const& programme, QStringList const& arguments);
// The same, but the current process becomes the front-end (status 1 when that fails);
// returns only, with 0, when no front-end was found. pkexec then serves the caller's
// parent, which must still be running.
int ReexecuteCommandeEnRoot(QString const& programme, QStringList const& arguments);
// Starts a ready-made command line, passed unchanged as the front-end's one argument: the
// caller quotes it. Answers as the program-and-arguments form.
int ExecuteCommandeEnRoot(char const* ligneCommande);
// Runs the command line in an xterm, split by Qt's rules; attendre waits and answers
// whether it ended with status 0, otherwise answers whether it was started. Nothing is
// started on Unity, and the answer there is false.
bool ExecuteDansUneConsoleGraphique(char const* ligneCommande, bool attendre);
// The family of the default user-interface font: ENV_FONT_QUENOR, else the first known
// family of a fixed list, else an empty text.
QString DonnePoliceParDefaut();

}  // namespace RoutinesGeneralesGuiLinux
