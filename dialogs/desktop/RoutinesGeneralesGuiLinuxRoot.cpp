// The desktop detection, the graphical su front-ends and the terminal of
// RoutinesGeneralesGuiLinux.
#include <QByteArray>
#include <QFontDatabase>
#include <QProcess>

#include <sys/types.h>
#include <unistd.h>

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

// Gives the front-ends in order of preference; KDE 4 and GNOME start with their own tools. KDE 3
// and Unity get an empty list, so the search finds nothing there.
std::vector<Demandeur> OrdreDeRecherche(eEnvironnementBureau bureau) {
  switch (bureau) {
    case kBureauKde4:
      return {kKdesudo, kKdesu, kGksu, kGksudo, kGnomesu, kGtksu, kBeesu};
    case kBureauGnome:
      return {kGksudo, kGksu, kGnomesu, kGtksu, kKdesu, kKdesudo, kBeesu};
    case kBureauAutre:
    case kBureauAucun:
      return {kKdesu, kKdesudo, kGksu, kGksudo, kGnomesu, kGtksu, kBeesu};
    case kBureauKde3:
    case kBureauUnity:
      break;
  }
  return {};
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
  return genre != kDemandeurGnomesu && genre != kDemandeurAucun;
}

// One element quoted for the POSIX shell: between single quotes, each quote written '\''.
QString CiteePourLeShell(QString const& element) {
  QString cite = element;
  // Each quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  cite.replace(QLatin1Char('\''), QLatin1String("'\\''"));
  return QLatin1Char('\'') + cite + QLatin1Char('\'');
}

// Makes cached superuser credentials be forgotten, and waits for it; beesu has no such step.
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

// The argument vector of an exec, built whole before any fork: the child only calls exec.
class VecteurArguments {
 public:
  explicit VecteurArguments(QStringList const& elements) {
    for (QString const& element : elements) {
      octets.push_back(element.toUtf8());
    }
    // Pointers are taken only once octets is full, since data() gives the address of bytes this
    // object owns and growing the vector could still move its elements.
    for (QByteArray& element : octets) {
      pointeurs.push_back(element.data());
    }
    // execv finds the end of the list by this null pointer.
    pointeurs.push_back(nullptr);
  }
  // The pointers hold only as long as this object lives.
  char* const* Donne() const { return pointeurs.data(); }

 private:
  std::vector<QByteArray> octets;
  std::vector<char*> pointeurs;
};

// The front-end's argument vector: one shell-quoted command line, or the program and its
// arguments one by one.
VecteurArguments ArgumentsDuDemandeur(eDemandeurRoot genre, QString const& chemin, QString const& programme,
                                      QStringList const& arguments) {
  QStringList commande{programme};
  commande += arguments;
  // With gksu, ls and -l become the single argument 'ls' '-l'; with gnomesu they stay two
  // arguments after the path.
  if (!PrendUneSeuleLigne(genre)) {
    return VecteurArguments(QStringList{chemin} + commande);
  }
  QStringList citee;
  for (QString const& element : commande) {
    citee.append(CiteePourLeShell(element));
  }
  return VecteurArguments({chemin, citee.join(QLatin1Char(' '))});
}

// Starts the argument vector in a child that is not waited for: its identifier, or -1.
int LanceEnfant(VecteurArguments const& vecteur) {
  pid_t const enfant = fork();
  if (enfant == 0) {
    execv(vecteur.Donne()[0], vecteur.Donne());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which exit would run and flush a second time.
    _exit(kStatutEchecLancement);
  }
  return enfant < 0 ? -1 : static_cast<int>(enfant);
}

// On success execv replaces this process image, so no statement after the call runs; on failure
// the process ends with status 1.
[[noreturn]] void DevientProgramme(VecteurArguments const& vecteur) {
  execv(vecteur.Donne()[0], vecteur.Donne());
  _exit(kStatutEchecLancement);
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
  OublieLesDroits(genre, chemin);
  // chemin started empty and is filled only by a successful search, so empty means no front-end.
  if (chemin.isEmpty()) {
    return 0;
  }
  return LanceEnfant(ArgumentsDuDemandeur(genre, chemin, programme, arguments));
}

int ReexecuteCommandeEnRoot(QString const& programme, QStringList const& arguments) {
  QString chemin;
  eDemandeurRoot const genre = DonneDemandeurRoot(chemin);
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
  if (chemin.isEmpty()) {
    return 0;
  }
  OublieLesDroits(genre, chemin);
  return LanceEnfant(VecteurArguments({chemin, QString::fromUtf8(ligneCommande)}));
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
