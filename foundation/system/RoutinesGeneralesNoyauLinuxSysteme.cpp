// RoutinesGeneralesNoyauLinux: what the machine is (release files, browser and PDF viewer,
// ping, file size, write permission, I/O priority).
#include "RoutinesGeneralesNoyauLinux.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The distributions' release files, in the order they are tried.
char const* const kFichiersRelease[] = {
    "etc/fedora-release",
    "etc/mandriva-release",
    "etc/SuSE-release",
    "etc/novell-release",
    "etc/lsb-release",
    "etc/os-version",
    "etc/annvix-release",
    "etc/arch-release",
    "etc/arklinux-release",
    "etc/aurox-release",
    "etc/blackcat-release",
    "etc/cobalt-release",
    "etc/conectiva-release",
    "etc/debian_version",
    "etc/debian_release",
    "etc/gentoo-release",
    "etc/immunix-release",
    "knoppix_version",
    "etc/lfs-release",
    "etc/linuxppc-release",
    "etc/mandrake-release",
    "etc/mandakelinux-release",
    "etc/mklinux-release",
    "etc/nld-release",
    "etc/pld-release",
    "etc/redhat-release",
    "etc/redhat_version",
    "etc/slackware-version",
    "etc/slackware-release",
    "etc/e-smith-release",
    "etc/release",
    "etc/sun-release",
    "etc/sles-release",
    "etc/tinysofa-release",
    "etc/turbolinux-release",
    "etc/ultrapenguin-release",
    "etc/UnitedLinux-release",
    "etc/va-release",
    "etc/yellowdog-release",
};

// In milliseconds. SortieWhich applies it once to the start and once to the end, so a single name
// may take up to a minute.
int const kAttenteWhich = 30000;
// How much of a release file is read.
qint64 const kTailleDebutFichier = 2047;
// A version is packed as major * kPoidsMajeure + minor.
unsigned int const kPoidsMajeure = 65536;
// Where the release number stands in Fedora's release file, just after "Fedora Core
// release " or "Fedora release ".
qsizetype const kPositionVersionFedoraCore = 20;
qsizetype const kPositionVersionFedora = 15;

QString CheminSousRacine(QString const& racine, char const* relatif) {
  // filePath returns an absolute name unchanged, so the relative names must have no leading "/" or
  // they would escape the root.
  return QDir(racine).filePath(QString::fromLatin1(relatif));
}

// The first release file that exists, or an empty text.
QString PremierFichierRelease(QString const& racine) {
  for (char const* relatif : kFichiersRelease) {
    QString const chemin = CheminSousRacine(racine, relatif);
    // Existence alone decides. A file that exists but cannot be opened still ends the search, and
    // the callers then answer an empty text or list.
    if (QFile::exists(chemin)) {
      return chemin;
    }
  }
  return QString();
}

// The first kTailleDebutFichier bytes of the file, as LisFichierTexte reads them.
bool LisDebutFichier(QString const& chemin, QByteArray& texte) {
  return RoutinesGeneralesNoyauLinux::LisFichierTexte(chemin, texte, kTailleDebutFichier);
}

// The number that atoi reads at the position; 0 beyond the text.
unsigned int EntierA(QByteArray const& texte, qsizetype position) {
  if (position < 0 || position >= texte.size()) {
    return 0;
  }
  // atoi needs no length: QByteArray keeps a zero after its last byte, and reading stops at the
  // first character that is not a digit.
  return static_cast<unsigned int>(std::atoi(texte.constData() + position));
}

// major * kPoidsMajeure + minor, the major number just after the marker and the minor one after
// the first "." that follows it; 0 without the marker.
unsigned int VersionApres(QByteArray const& texte, char const* marqueur) {
  qsizetype const position = texte.indexOf(marqueur);
  if (position < 0) {
    return 0;
  }
  qsizetype const debut = position + static_cast<qsizetype>(qstrlen(marqueur));
  // With the marker "DISTRIB_RELEASE=", the text "DISTRIB_RELEASE=10.04" gives 10 * 65536 + 4 =
  // 655364.
  unsigned int version = EntierA(texte, debut) * kPoidsMajeure;
  qsizetype const point = texte.indexOf('.', debut);
  if (point >= 0) {
    version += EntierA(texte, point + 1);
  }
  return version;
}

// The trimmed output of `which` for the name.
QString SortieWhich(QString const& nom) {
  // Searches the path of this process as it stands, unlike CommandeExiste, which adds the system
  // folders.
  QProcess which;
  which.start(QStringLiteral("which"), {nom}, QIODevice::ReadWrite);
  which.waitForStarted(kAttenteWhich);
  which.waitForFinished(kAttenteWhich);
  return QString::fromLatin1(which.readAllStandardOutput()).trimmed();
}

// Waits for the child and answers whether it exited with 0.
bool AttendSucces(pid_t fils) {
  int etat = 0;
  pid_t resultat;
  do {
    // A signal can interrupt the wait while the child still runs. Without the retry, the answer
    // would be false and the child would stay uncollected.
    resultat = waitpid(fils, &etat, 0);
  } while (resultat < 0 && errno == EINTR);
  // The exit code means something only after a normal exit, so a child killed by a signal counts
  // as a failure.
  return resultat == fils && WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

}  // namespace

unsigned int RoutinesGeneralesNoyauLinux::DonneDistributionLinux(unsigned int* version) {
  return DonneDistributionLinux(version, QStringLiteral("/"));
}

unsigned int RoutinesGeneralesNoyauLinux::DonneDistributionLinux(unsigned int* version, QString const& racine) {
  // The order of the tests matters: the first file that opens settles the distribution, even when
  // no version can be read from it, in which case the version is 0.
  unsigned int code = 0;
  unsigned int numero = 0;
  QByteArray texte;
  QByteArray lsb;
  if (LisDebutFichier(CheminSousRacine(racine, "etc/fedora-release"), texte)) {
    code = 1;
    if (texte.contains("Fedora Core release")) {
      numero = EntierA(texte, kPositionVersionFedoraCore) * kPoidsMajeure;
    } else if (texte.contains("Fedora release")) {
      // Only the major number is kept for Fedora: "Fedora release 14" gives 14 * 65536 = 917504.
      numero = EntierA(texte, kPositionVersionFedora) * kPoidsMajeure;
    }
  } else if (LisDebutFichier(CheminSousRacine(racine, "etc/SuSE-release"), texte)) {
    code = texte.contains("Linux Enterprise Desktop") ? 2 : 3;
    numero = VersionApres(texte, "VERSION = ");
  } else if (LisDebutFichier(CheminSousRacine(racine, "etc/debian_version"), texte) &&
             LisDebutFichier(CheminSousRacine(racine, "etc/lsb-release"), lsb) && lsb.contains("Ubuntu")) {
    // Ubuntu needs both files: debian_version only has to open, and lsb-release must name Ubuntu.
    // A plain Debian goes on to the Mandriva test. The version is read from lsb-release.
    code = 4;
    numero = VersionApres(lsb, "DISTRIB_RELEASE=");
  } else if (LisDebutFichier(CheminSousRacine(racine, "etc/mandriva-release"), texte)) {
    code = 6;
    numero = VersionApres(texte, "Mandriva Linux release ");
  } else {
    // Leaves before the version is stored, so the caller's variable keeps its earlier value.
    return 0;
  }
  if (version) {
    *version = numero;
  }
  return code;
}

bool RoutinesGeneralesNoyauLinux::LisFichierTexte(QString const& chemin, QByteArray& texte, qint64 taille) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) {
    return false;
  }
  texte = taille == kToutLeFichier ? fichier.readAll() : fichier.read(taille);
  texte.truncate(qstrnlen(texte.constData(), static_cast<std::size_t>(texte.size())));
  return true;
}

QString RoutinesGeneralesNoyauLinux::DonneContenuFichierEtcRelease() {
  return DonneContenuFichierEtcRelease(QStringLiteral("/"));
}

QString RoutinesGeneralesNoyauLinux::DonneContenuFichierEtcRelease(QString const& racine) {
  // Read here rather than through the general Qt routines, which themselves rest on these.
  QString const chemin = PremierFichierRelease(racine);
  QByteArray texte;
  return !chemin.isEmpty() && LisFichierTexte(chemin, texte) ? QString::fromLatin1(texte) : QString();
}

QStringList RoutinesGeneralesNoyauLinux::DonneContenuFichierEtcReleaseEnListe() {
  return DonneContenuFichierEtcReleaseEnListe(QStringLiteral("/"));
}

QStringList RoutinesGeneralesNoyauLinux::DonneContenuFichierEtcReleaseEnListe(QString const& racine) {
  QStringList lignes;
  QString const chemin = PremierFichierRelease(racine);
  if (chemin.isEmpty()) {
    return lignes;
  }
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return lignes;
  }
  // readLine puts at most 1023 bytes here and a closing zero; a longer line comes in several
  // pieces, each treated as a line.
  char morceau[1024];
  while (!fichier.atEnd()) {
    qint64 const lus = fichier.readLine(morceau, sizeof morceau);
    // An error gives -1; stopping here keeps the loop from turning for ever on a file that never
    // reaches its end.
    if (lus <= 0) {
      break;
    }
    QString const ligne = QString::fromLatin1(morceau, static_cast<qsizetype>(lus));
    qsizetype const egal = ligne.indexOf(QLatin1Char('='));
    if (egal < 0) {
      lignes.append(ligne);
    } else {
      qsizetype const suivant = ligne.indexOf(QLatin1Char('='), egal + 1);
      // A length of -1 takes the rest, line end included: "NAME=Fedora" keeps its newline after
      // "Fedora". For "A=b=c" the signs stand at 1 and 3, so one character is taken, "b".
      lignes.append(ligne.mid(egal + 1, suivant < 0 ? -1 : suivant - egal - 1));
    }
  }
  return lignes;
}

QString RoutinesGeneralesNoyauLinux::DonneCheminFureteur() {
  static QString cheminFureteur;
  static bool initialisay = false;
  // The flag, not the text, tells that the search was made. An empty answer is therefore kept too,
  // and a browser installed later is seen only through ChercheCheminFureteur.
  if (!initialisay) {
    initialisay = true;
    cheminFureteur = ChercheCheminFureteur();
  }
  return cheminFureteur;
}

QString RoutinesGeneralesNoyauLinux::ChercheCheminFureteur() {
  QString chemin;
  if (qgetenv("KDE_FULL_SESSION") == "true") {
    // Serves as a fallback: it is returned only when none of the four names below is found.
    chemin = SortieWhich(QStringLiteral("konqueror"));
  }
  for (char const* nom : {"firefox", "epiphany", "mozilla", "opera"}) {
    QString const trouve = SortieWhich(QString::fromLatin1(nom));
    if (!trouve.isEmpty()) {
      return trouve;
    }
  }
  return chemin;
}

QString RoutinesGeneralesNoyauLinux::DonneCheminApplicationPDF() {
  // The order is the preference, and the first name found wins. Nothing is kept, so each call may
  // run `which` up to five times.
  for (char const* nom : {"acroread", "xpdf", "evince", "kpdf", "kghostview"}) {
    QString const trouve = SortieWhich(QString::fromLatin1(nom));
    if (!trouve.isEmpty()) {
      return trouve;
    }
  }
  return QString();
}

bool RoutinesGeneralesNoyauLinux::Ping(char* hote) {
  return Ping(hote, "/bin/ping");
}

bool RoutinesGeneralesNoyauLinux::Ping(char* hote, char const* programme) {
  if (!hote) {
    return false;
  }
  // The options come first and "--" ends them, so that no host is read as an option.
  char const* const arguments[] = {programme, "-c", "3", "--", hote, nullptr};
  pid_t const fils = fork();
  if (fils < 0) {
    return false;
  }
  if (fils == 0) {
    // execv does not search the path, so the caller must give the program with its folder. It
    // returns only when it fails.
    execv(programme, const_cast<char* const*>(arguments));
    // _exit skips the exit handlers and the output buffers copied from the parent, which would
    // otherwise run or be written twice. AttendSucces reads 127 as a failure.
    _exit(127);
  }
  return AttendSucces(fils);
}

std::int32_t RoutinesGeneralesNoyauLinux::ObtenirTailleFichier(char* chemin) {
  struct stat etat;
  if (!chemin || stat(chemin, &etat) != 0) {
    return -1;
  }
  // A file of 3 GiB, 3221225472 bytes, gives -1073741824, and one of 4 GiB gives 0. A negative
  // answer other than -1 thus still belongs to a file that exists.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(etat.st_size));
}

int RoutinesGeneralesNoyauLinux::ajouteDroitEcriture(char const* chemin) {
  if (!chemin) {
    return -1;
  }
  // The "--" ends the options, so a path that begins with "-" remains a path.
  char const* const arguments[] = {"chmod", "ogu+w", "--", chemin, nullptr};
  pid_t const fils = fork();
  if (fils < 0) {
    return -1;
  }
  if (fils == 0) {
    execvp("chmod", const_cast<char* const*>(arguments));
    _exit(127);
  }
  // Returns without waiting: the right may not be set yet, and the ended child stays a zombie
  // until the caller collects it.
  return fils;
}

void RoutinesGeneralesNoyauLinux::ReduirePrioriteIO(int) {
  QString ionice;
  // Without ionice the process simply keeps its present class, and the caller is not told.
  if (!CommandeExiste(QStringLiteral("ionice"), &ionice)) {
    return;
  }
  // Waited for without a time limit: ionice is never stopped half-way.
  QProcess::execute(ionice,
                    {QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-p"), QString::number(getpid())});
}
