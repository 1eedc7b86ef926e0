// A private X server for a test program: Xvfb on a display number that it picks itself,
// optionally with a window manager, and helpers to drive it as a person would and to photograph it.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers. Include this
// header after the Qt headers of the test too.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Usage: ServeurXTest serveur(true); ASSERT_TRUE(serveur.EstPret()); then start the program
// under test with serveur.DonneEnvironnement() and drive it with serveur.Xdotool(...).
// Links X11 (for the window manager's readiness check).
class ServeurXTest {
 public:
  static constexpr int kDelaiDemarrageMs = 20000;
  static constexpr int kPauseSondageMs = 20;

  explicit ServeurXTest(bool avecGestionnaireFenetres = false, QSize taille = QSize(1280, 1024)) {
    // "-displayfd 1" makes the server choose a free display and write its number on its
    // standard output once it accepts clients. Clients reach it through its abstract socket
    // only: nothing listens on TCP, and no socket folder is left in the machine's /tmp.
    xvfb.setProgram("Xvfb");
    xvfb.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix", "-noreset", "-screen", "0",
                       QString("%1x%2x24").arg(taille.width()).arg(taille.height())});
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // Nobody reads the messages: a full pipe would stop the server.
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    MeurtAvecLeTest(xvfb);
    xvfb.start();
    if (!xvfb.waitForStarted(kDelaiDemarrageMs)) {
      return;
    }
    QByteArray lu;
    QDeadlineTimer delai(kDelaiDemarrageMs);
    while (!lu.contains('\n') && !delai.hasExpired() && xvfb.state() == QProcess::Running) {
      xvfb.waitForReadyRead(kPauseSondageMs * 5);
      lu += xvfb.readAllStandardOutput();
    }
    bool ok = false;
    int numero = lu.trimmed().toInt(&ok);
    if (!ok) {
      return;
    }
    affichage = QString(":%1").arg(numero);
    if (avecGestionnaireFenetres && !DemarreGestionnaire()) {
      return;
    }
    pret = true;
  }

  ~ServeurXTest() {
    Arrete(gestionnaire);
    Arrete(xvfb);
  }

  ServeurXTest(ServeurXTest const&) = delete;
  ServeurXTest& operator=(ServeurXTest const&) = delete;

  bool EstPret() const { return pret; }
  // ":N", the value of DISPLAY for a client of this server.
  QString DonneAffichage() const { return affichage; }

  // The caller's environment with DISPLAY naming this server and Qt on its X11 platform.
  QProcessEnvironment DonneEnvironnement() const {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("DISPLAY", affichage);
    environnement.insert("QT_QPA_PLATFORM", "xcb");
    environnement.remove("XAUTHORITY");
    environnement.remove("WAYLAND_DISPLAY");
    return environnement;
  }

  // Runs xdotool against this server and returns its exit status (-1 when it could not run
  // or did not end in time); its standard output goes to sortie.
  int Xdotool(QStringList const& arguments, QString* sortie = nullptr, int delaiMs = kDelaiDemarrageMs) const {
    return Execute("xdotool", arguments, sortie, delaiMs);
  }

  // The first visible window whose name matches the regular expression, once it is mapped;
  // 0 when none appears in time.
  unsigned long AttendsFenetre(QString const& motifNom, int delaiMs = kDelaiDemarrageMs) const {
    return AttendsFenetreSelon({"--name", motifNom}, delaiMs);
  }
  // The same by the window's class (a Qt program's is its name).
  unsigned long AttendsFenetreDeClasse(QString const& motifClasse, int delaiMs = kDelaiDemarrageMs) const {
    return AttendsFenetreSelon({"--class", motifClasse}, delaiMs);
  }

  // Waits until the window has the keyboard focus, so that keys pressed next reach it.
  bool AttendsFocus(unsigned long fenetre, int delaiMs = kDelaiDemarrageMs) const {
    QDeadlineTimer delai(delaiMs);
    do {
      QString sortie;
      if (Xdotool({"getwindowfocus", "-f"}, &sortie, delaiMs) == 0 && sortie.trimmed().toULong() == fenetre) {
        return true;
      }
      QThread::msleep(kPauseSondageMs);
    } while (!delai.hasExpired());
    return false;
  }

  // Presses keys (xdotool key names, e.g. "Return", "alt+F4") in the window that has the focus.
  bool Tape(QStringList const& touches) const { return Xdotool(QStringList{"key", "--delay", "50"} + touches) == 0; }

  // Writes a PNG picture of the whole screen.
  bool PrendsCapture(QString const& fichier) const {
    return Execute("import", {"-display", affichage, "-window", "root", fichier}, nullptr, kDelaiDemarrageMs) == 0;
  }

  // Starts a program as a client of this server.
  void Demarre(QProcess& processus, QString const& programme, QStringList const& arguments) const {
    processus.setProcessEnvironment(DonneEnvironnement());
    processus.start(programme, arguments);
  }

 private:
  unsigned long AttendsFenetreSelon(QStringList const& critere, int delaiMs) const {
    QDeadlineTimer delai(delaiMs);
    do {
      QString sortie;
      if (Xdotool(QStringList{"search", "--onlyvisible"} + critere, &sortie, delaiMs) == 0) {
        unsigned long fenetre = sortie.split('\n', Qt::SkipEmptyParts).value(0).toULong();
        if (fenetre != 0) {
          return fenetre;
        }
      }
      QThread::msleep(kPauseSondageMs);
    } while (!delai.hasExpired());
    return 0;
  }

  int Execute(QString const& programme, QStringList const& arguments, QString* sortie, int delaiMs) const {
    QProcess processus;
    processus.setProcessEnvironment(DonneEnvironnement());
    processus.start(programme, arguments);
    if (!processus.waitForFinished(delaiMs) || processus.exitStatus() != QProcess::NormalExit) {
      processus.kill();
      processus.waitForFinished();
      return -1;
    }
    if (sortie != nullptr) {
      *sortie = QString::fromLocal8Bit(processus.readAllStandardOutput());
    }
    return processus.exitCode();
  }

  // Openbox with its stock configuration; ready once it has announced itself on the root
  // window (_NET_SUPPORTING_WM_CHECK), so that the next client is managed.
  bool DemarreGestionnaire() {
    gestionnaire.setProcessEnvironment(DonneEnvironnement());
    gestionnaire.setStandardOutputFile(QProcess::nullDevice());
    gestionnaire.setStandardErrorFile(QProcess::nullDevice());
    MeurtAvecLeTest(gestionnaire);
    gestionnaire.start("openbox", {"--sm-disable"});
    if (!gestionnaire.waitForStarted(kDelaiDemarrageMs)) {
      return false;
    }
    Display* display = XOpenDisplay(affichage.toLocal8Bit().constData());
    if (display == nullptr) {
      return false;
    }
    Atom verification = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool annonce = false;
    QDeadlineTimer delai(kDelaiDemarrageMs);
    while (!annonce && !delai.hasExpired() && gestionnaire.state() == QProcess::Running) {
      Atom type = None;
      int format = 0;
      unsigned long nombre = 0;
      unsigned long reste = 0;
      unsigned char* donnees = nullptr;
      if (XGetWindowProperty(display, DefaultRootWindow(display), verification, 0, 1, False, XA_WINDOW, &type, &format,
                             &nombre, &reste, &donnees) == Success) {
        annonce = type == XA_WINDOW && format == 32 && nombre == 1;
      }
      if (donnees != nullptr) {
        XFree(donnees);
      }
      if (!annonce) {
        QThread::msleep(kPauseSondageMs);
      }
    }
    XCloseDisplay(display);
    return annonce;
  }

  // A test that crashes leaves no server behind on the shared machine.
  static void MeurtAvecLeTest(QProcess& processus) {
    processus.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  }

  static void Arrete(QProcess& processus) {
    if (processus.state() == QProcess::NotRunning) {
      return;
    }
    processus.terminate();
    if (!processus.waitForFinished(5000)) {
      processus.kill();
      processus.waitForFinished();
    }
  }

  QProcess xvfb;
  QProcess gestionnaire;
  QString affichage;
  bool pret = false;
};
