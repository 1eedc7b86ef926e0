// The desktop detection, the graphical su front-ends and the terminal of
// RoutinesGeneralesGuiLinux.
#include <QByteArray>
#include <QFontDatabase>
#include <QProcess>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "RoutinesGeneralesGuiLinux.h"
#include "RoutinesGeneralesNoyauLinux.h"

namespace RoutinesGeneralesGuiLinux {

namespace {

struct Demandeur {
  eDemandeurRoot genre;
  char const* commande;
};

Demandeur const kGksudo{kDemandeurGksudo, "gksudo"};
Demandeur const kGksu{kDemandeurGksu, "gksu"};
Demandeur const kGtksu{kDemandeurGtksu, "gtksu"};
Demandeur const kGnomesu{kDemandeurGnomesu, "gnomesu"};
Demandeur const kKdesu{kDemandeurKdesu, "kdesu"};
Demandeur const kKdesudo{kDemandeurKdesudo, "kdesudo"};
Demandeur const kBeesu{kDemandeurBeesu, "beesu"};
Demandeur const kPkexec{kDemandeurPkexec, "pkexec"};

// What pkexec runs: env sets the display's variables that pkexec cleared, then a fixed sh
// line runs its $0 with the rest. The program never stands right after the assignments, where
// env would take a path holding "=" for one more.
char const kEnv[] = "/usr/bin/env";
char const kShell[] = "/bin/sh";
char const kOptionLigneShell[] = "-c";
char const kLigneExecute[] = "exec \"$0\" \"$@\"";
char const kAffichage[] = "DISPLAY";
char const kAutorisationX[] = "XAUTHORITY";
// Where Xlib looks for the cookie when XAUTHORITY is not set; root's own home has none.
char const kDossierPersonnel[] = "HOME";
char const kAutorisationXDuDossierPersonnel[] = "/.Xauthority";

// The credential drop of the front-ends that have none of their own, and of no front-end.
char const kProgrammeOubli[] = "sudo";
char const kArgumentOubliSudo[] = "-k";
char const kArgumentOubliKde[] = "-s";
// The drop is waited for, so that the launch cannot use credentials it should have
// forgotten; a drop that hangs is not waited for longer than this.
constexpr int kAttenteOubliMs = 5000;

// The final space keeps xterm's -e apart from the command line appended to it.
char const kTerminal[] = "xterm -e ";

constexpr int kStatutEchecLancement = 1;

std::vector<Demandeur> OrdreDeRecherche(eEnvironnementBureau bureau) {
  switch (bureau) {
    case kBureauKde4:
      return {kKdesudo, kKdesu, kGksu, kGksudo, kGnomesu, kGtksu, kBeesu, kPkexec};
    case kBureauGnome:
      return {kGksudo, kGksu, kGnomesu, kGtksu, kKdesu, kKdesudo, kBeesu, kPkexec};
    case kBureauAutre:
    case kBureauAucun:
      return {kKdesu, kKdesudo, kGksu, kGksudo, kGnomesu, kGtksu, kBeesu, kPkexec};
    case kBureauKde3:
    case kBureauUnity:
      break;
  }
  return {kPkexec};
}

// An unset variable reads as empty and so matches no prefix used here. The comparison is
// case-sensitive: "kde-plasma" begins with "kde", "KDE" does not.
bool CommenceParVariable(char const* variable, char const* prefixe) {
  return qEnvironmentVariable(variable).startsWith(QLatin1String(prefixe));
}

eEnvironnementBureau DonneVersionKde() {
  return CommenceParVariable("KDE_SESSION_VERSION", "4") ? kBureauKde4 : kBureauKde3;
}

bool PrendUneSeuleLigne(eDemandeurRoot genre) {
  return genre != kDemandeurGnomesu && genre != kDemandeurAucun && genre != kDemandeurPkexec;
}

// One element quoted for the POSIX shell: between single quotes, each quote written '\''.
QString CiteePourLeShell(QString const& element) {
  QString cite = element;
  // Each quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  cite.replace(QLatin1Char('\''), QLatin1String("'\\''"));
  return QLatin1Char('\'') + cite + QLatin1Char('\'');
}

// Makes cached superuser credentials be forgotten, and waits for it; beesu has no such step.
// Before pkexec too, although this clears sudo's cache, not polkit's.
void OublieLesDroits(eDemandeurRoot genre, QString const& chemin) {
  if (genre == kDemandeurBeesu) {
    return;
  }
  // The KDE tools drop their own credentials; every other kind that gets here, kDemandeurAucun
  // included, goes through sudo -k.
  bool const parLeDemandeur = genre == kDemandeurKdesu || genre == kDemandeurKdesudo;
  QProcess oubli;
  oubli.setProcessChannelMode(QProcess::ForwardedChannels);
  oubli.start(parLeDemandeur ? chemin : QString::fromLatin1(kProgrammeOubli),
              {QString::fromLatin1(parLeDemandeur ? kArgumentOubliKde : kArgumentOubliSudo)});
  // A program that did not start leaves nothing to wait for. After 5000 ms without an end it is
  // killed, and the second wait collects it before the QProcess is destroyed.
  if (oubli.waitForStarted() && !oubli.waitForFinished(kAttenteOubliMs)) {
    oubli.kill();
    oubli.waitForFinished();
  }
}

QByteArrayList EnUtf8(QStringList const& textes) {
  QByteArrayList octets;
  for (QString const& texte : textes) {
    octets.append(texte.toUtf8());
  }
  return octets;
}

// The argument vector of an exec, built whole before any fork: the child only calls exec.
class VecteurArguments {
 public:
  explicit VecteurArguments(QByteArrayList const& elements) : octets(elements) {
    for (QByteArray& element : octets) {
      pointeurs.push_back(element.data());
    }
    pointeurs.push_back(nullptr);
  }
  explicit VecteurArguments(QStringList const& elements) : VecteurArguments(EnUtf8(elements)) {}
  char* const* Donne() const { return pointeurs.data(); }

 private:
  QByteArrayList octets;
  std::vector<char*> pointeurs;
};

// pkexec's arguments up to the sh line: env with the display and its cookie, as Xlib would
// find them here, then sh -c. The variables' bytes go over unchanged.
QByteArrayList DebutArgumentsPkexec(QString const& chemin) {
  QByteArrayList debut{chemin.toUtf8(), kEnv};
  if (qEnvironmentVariableIsSet(kAffichage)) {
    debut.append(QByteArray(kAffichage) + '=' + qgetenv(kAffichage));
  }
  if (qEnvironmentVariableIsSet(kAutorisationX)) {
    debut.append(QByteArray(kAutorisationX) + '=' + qgetenv(kAutorisationX));
  } else if (qEnvironmentVariableIsSet(kDossierPersonnel)) {
    QByteArray const cookie = qgetenv(kDossierPersonnel) + kAutorisationXDuDossierPersonnel;
    struct stat etat;
    if (stat(cookie.constData(), &etat) == 0) {
      debut.append(QByteArray(kAutorisationX) + '=' + cookie);
    }
  }
  debut << kShell << kOptionLigneShell;
  return debut;
}

// The front-end's argument vector: one shell-quoted command line, or the program and its
// arguments one by one.
VecteurArguments ArgumentsDuDemandeur(eDemandeurRoot genre, QString const& chemin, QString const& programme,
                                      QStringList const& arguments) {
  QStringList commande{programme};
  commande += arguments;
  if (genre == kDemandeurPkexec) {
    return VecteurArguments(DebutArgumentsPkexec(chemin) + QByteArrayList{kLigneExecute} + EnUtf8(commande));
  }
  if (!PrendUneSeuleLigne(genre)) {
    return VecteurArguments(QStringList{chemin} + commande);
  }
  QStringList citee;
  for (QString const& element : commande) {
    citee.append(CiteePourLeShell(element));
  }
  return VecteurArguments({chemin, citee.join(QLatin1Char(' '))});
}

// On success execv replaces this process image, so no statement after the call runs; on failure
// the process ends with status 1.
[[noreturn]] void DevientProgramme(VecteurArguments const& vecteur) {
  execv(vecteur.Donne()[0], vecteur.Donne());
  _exit(kStatutEchecLancement);
}

// Runs the argument vector in a new process and waits for it: the status it ends with, or
// the launch failure's. Called in a forked child, so only async-signal-safe calls.
[[noreturn]] void LanceEtAttends(VecteurArguments const& vecteur) {
  pid_t const lance = fork();
  if (lance == 0) {
    DevientProgramme(vecteur);
  }
  int statut = 0;
  pid_t fini = -1;
  if (lance > 0) {
    do {
      fini = waitpid(lance, &statut, 0);
    } while (fini < 0 && errno == EINTR);
  }
  _exit(fini == lance && WIFEXITED(statut) ? WEXITSTATUS(statut) : kStatutEchecLancement);
}

// Starts the argument vector in a child that is not waited for: its identifier, or -1.
// pkexec serves only a caller that is still there (its parent, whose session polkit asks
// for the agent), and the caller ends at once: the child stays as pkexec's parent until
// pkexec and the program it becomes have ended.
int LanceEnfant(eDemandeurRoot genre, VecteurArguments const& vecteur) {
  pid_t const enfant = fork();
  if (enfant == 0) {
    if (genre == kDemandeurPkexec) {
      LanceEtAttends(vecteur);
    }
    DevientProgramme(vecteur);
  }
  return enfant < 0 ? -1 : static_cast<int>(enfant);
}

}  // namespace

eEnvironnementBureau DonneEnvironnementBureau() {
  // DESKTOP_SESSION is tried first; a value matching none of the prefixes, or "default" without
  // DESKTOP, falls through to the session variables below.
  if (qEnvironmentVariableIsSet("DESKTOP_SESSION")) {
    if (CommenceParVariable("DESKTOP_SESSION", "unity")) {
      return kBureauUnity;
    }
    if (CommenceParVariable("DESKTOP_SESSION", "kde")) {
      return DonneVersionKde();
    }
    if (CommenceParVariable("DESKTOP_SESSION", "gnome")) {
      return kBureauGnome;
    }
    if (CommenceParVariable("DESKTOP_SESSION", "default") && qEnvironmentVariableIsSet("DESKTOP")) {
      if (CommenceParVariable("DESKTOP", "kde")) {
        return DonneVersionKde();
      }
      return CommenceParVariable("DESKTOP", "gnome") ? kBureauGnome : kBureauAutre;
    }
  }
  if (qEnvironmentVariableIsSet("KDE_FULL_SESSION")) {
    return !qEnvironmentVariableIsSet("KDE_SESSION_VERSION") || CommenceParVariable("KDE_SESSION_VERSION", "3")
               ? kBureauKde3
               : kBureauKde4;
  }
  return qEnvironmentVariableIsSet("GNOME_DESKTOP_SESSION_ID") ? kBureauGnome : kBureauAucun;
}

eDemandeurRoot DonneDemandeurRoot(QString& chemin) {
  for (Demandeur const& demandeur : OrdreDeRecherche(DonneEnvironnementBureau())) {
    if (RoutinesGeneralesNoyauLinux::CommandeExiste(QString::fromLatin1(demandeur.commande), &chemin)) {
      return demandeur.genre;
    }
  }
  return kDemandeurAucun;
}

int ExecuteCommandeEnRoot(QString const& programme, QStringList const& arguments) {
  QString chemin;
  eDemandeurRoot const genre = DonneDemandeurRoot(chemin);
  // Before the path is tested: without a front-end the user is told to start the program as
  // root, and must then give the password again rather than ride on cached credentials.
  OublieLesDroits(genre, chemin);
  if (chemin.isEmpty()) {
    return 0;
  }
  return LanceEnfant(genre, ArgumentsDuDemandeur(genre, chemin, programme, arguments));
}

int ReexecuteCommandeEnRoot(QString const& programme, QStringList const& arguments) {
  QString chemin;
  eDemandeurRoot const genre = DonneDemandeurRoot(chemin);
  // Before the path is tested, as for a new process.
  OublieLesDroits(genre, chemin);
  if (chemin.isEmpty()) {
    return 0;
  }
  // No return follows because DevientProgramme never comes back; the credential drop therefore has
  // to happen before it.
  DevientProgramme(ArgumentsDuDemandeur(genre, chemin, programme, arguments));
}

int ExecuteCommandeEnRoot(char const* ligneCommande) {
  QString chemin;
  eDemandeurRoot const genre = DonneDemandeurRoot(chemin);
  // Unlike the two forms above, nothing runs without a front-end, not even the drop: this
  // form answers 0 only when nothing at all was started.
  if (chemin.isEmpty()) {
    return 0;
  }
  OublieLesDroits(genre, chemin);
  QByteArrayList const debut =
      genre == kDemandeurPkexec ? DebutArgumentsPkexec(chemin) : QByteArrayList{chemin.toUtf8()};
  return LanceEnfant(genre, VecteurArguments(debut + QByteArrayList{ligneCommande}));
}

bool ExecuteDansUneConsoleGraphique(char const* ligneCommande, bool attendre) {
  if (DonneEnvironnementBureau() == kBureauUnity) {
    return false;
  }
  // "top -d 5" gives xterm, -e, top, -d and 5; takeFirst then removes xterm as the program to run.
  QStringList arguments = QProcess::splitCommand(QString::fromLatin1(kTerminal) + QString::fromUtf8(ligneCommande));
  QString const programme = arguments.takeFirst();
  if (attendre) {
    // execute answers a negative code when xterm cannot start or crashes, so that too is false.
    return QProcess::execute(programme, arguments) == 0;
  }
  return QProcess::startDetached(programme, arguments);
}

QString DonnePoliceParDefaut() {
  QString const imposee = qEnvironmentVariable("ENV_FONT_QUENOR");
  if (!imposee.isEmpty()) {
    // An imposed family containing "Cantarell" is replaced by DejaVu Sans Condensed; the fixed
    // list below may still choose Cantarell.
    return imposee.contains(QLatin1String("Cantarell")) ? QStringLiteral("DejaVu Sans Condensed") : imposee;
  }
  QStringList const connues = QFontDatabase::families();
  // Listed by preference: with both Ubuntu and Monospace installed, Ubuntu is answered. Names must
  // match exactly, case included.
  for (char const* famille : {"Ubuntu", "DejaVu Sans Condensed", "Cantarell", "DejaVu Sans", "DejaVu LGC Sans",
                              "Bitstream Vera Sans", "Liberation Sans", "Monospace"}) {
    if (connues.contains(QLatin1String(famille), Qt::CaseSensitive)) {
      return QString::fromLatin1(famille);
    }
  }
  return {};
}

}  // namespace RoutinesGeneralesGuiLinux
