// Tests of what the machine is: release files, browser and PDF viewer, ping, file size, write
// permission, I/O priority.
#include "RoutinesGeneralesNoyauLinux.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "OutilsTestsNoyau.h"

using namespace OutilsTestsNoyau;
namespace Noyau = RoutinesGeneralesNoyauLinux;

namespace {

// A root folder holding the release files.
struct RacineRelease {
  // The keys are paths relative to the root, such as "etc/lsb-release". Nothing here creates the
  // "etc" folder, so EcrisFichier is relied on for it.
  explicit RacineRelease(std::map<std::string, QByteArray> const& fichiers) {
    for (auto const& [chemin, contenu] : fichiers) {
      EcrisFichier(dossier.filePath(QString::fromStdString(chemin)), contenu);
    }
  }
  QString Chemin() const { return dossier.path(); }
  // Deletes the files when it goes, so the object must outlive every use of Chemin().
  QTemporaryDir dossier;
};

// A folder of stub programs that becomes the whole search path; `which` is the real one.
struct OutilsSurChemin {
  // PATH is cut down to this folder, so without the link `which` could not be found by name
  // either. The folder member must stay declared before the variable, whose initialiser reads its
  // path.
  OutilsSurChemin() : chemin("PATH", QFile::encodeName(dossier.path())) {
    QFile::link(QStringLiteral("/usr/bin/which"), dossier.filePath(QStringLiteral("which")));
  }
  // The stub does nothing but succeed; its full path is returned for comparison with what a search
  // finds.
  QString Ajoute(char const* nom) { return EcrisScript(dossier.path(), QString::fromLatin1(nom), "exit 0\n"); }
  void Enleve(char const* nom) { QFile::remove(dossier.filePath(QString::fromLatin1(nom))); }
  QTemporaryDir dossier;
  VariableTemporaire chemin;
};

// Waits for the child that the routine started and answers its exit status.
int AttendsFils(int fils) {
  // The result is 0 once the child is gone and -1 after twenty seconds; the child's own exit code
  // is not looked at.
  QDeadlineTimer const limite(20000);
  while (Noyau::ProcessusFilsExisteToujours(fils) && !limite.hasExpired()) {
    QThread::msleep(5);
  }
  return limite.hasExpired() ? -1 : 0;
}

}  // namespace

// The rows also fix the order of the search: Fedora wins over SuSE when both files exist, and
// Ubuntu is recognised only if debian_version is there beside lsb-release. A Debian lsb-release
// does not end the search, so a Mandriva file after it still counts.
TEST(DonneDistributionLinux, ReleaseFiles) {
  struct Cas {
    char const* nom;
    std::map<std::string, QByteArray> fichiers;
    unsigned int code;
    // The major number times 65536 plus the minor one: 11.4 gives 11 * 65536 + 4 = 720900, and
    // 12.04 gives 786436 because "04" reads as 4. SuSE's PATCHLEVEL plays no part. A known
    // distribution whose number cannot be read gives 0.
    unsigned int version;
  } const cas[] = {
      {"Fedora", {{"etc/fedora-release", "Fedora release 17 (Beefy Miracle)\n"}}, 1, 17 * 65536},
      {"Fedora Core", {{"etc/fedora-release", "Fedora Core release 6 (Zod)\n"}}, 1, 6 * 65536},
      {"Fedora short", {{"etc/fedora-release", "Fedora release"}}, 1, 0},
      {"Fedora unmarked", {{"etc/fedora-release", "Rawhide 40.1\n"}}, 1, 0},
      {"Fedora before SuSE",
       {{"etc/fedora-release", "Fedora release 9\n"}, {"etc/SuSE-release", "VERSION = 11\n"}},
       1,
       9 * 65536},
      {"SLED",
       {{"etc/SuSE-release", "SUSE Linux Enterprise Desktop 11 (x86_64)\nVERSION = 11\nPATCHLEVEL = 1\n"}},
       2,
       11 * 65536},
      {"openSUSE",
       {{"etc/SuSE-release", "openSUSE 11.4 (x86_64)\nVERSION = 11.4\nCODENAME = Celadon\n"}},
       3,
       11 * 65536 + 4},
      {"SuSE unmarked", {{"etc/SuSE-release", "SuSE\n"}}, 3, 0},
      {"Ubuntu",
       {{"etc/debian_version", "wheezy/sid\n"},
        {"etc/lsb-release", "DISTRIB_ID=Ubuntu\nDISTRIB_RELEASE=12.04\nDISTRIB_CODENAME=precise\n"}},
       4,
       12 * 65536 + 4},
      {"Ubuntu without release", {{"etc/debian_version", "x\n"}, {"etc/lsb-release", "DISTRIB_ID=Ubuntu\n"}}, 4, 0},
      {"Debian", {{"etc/debian_version", "12.4\n"}, {"etc/lsb-release", "DISTRIB_ID=Debian\n"}}, 0, 0},
      {"Ubuntu without debian_version", {{"etc/lsb-release", "DISTRIB_ID=Ubuntu\nDISTRIB_RELEASE=12.04\n"}}, 0, 0},
      {"Ubuntu after Debian, Mandriva",
       {{"etc/debian_version", "x\n"},
        {"etc/lsb-release", "DISTRIB_ID=Debian\n"},
        {"etc/mandriva-release", "Mandriva Linux release 2010.2 (Official) for x86_64\n"}},
       6,
       2010 * 65536 + 2},
      {"Mandriva unmarked", {{"etc/mandriva-release", "Mandriva\n"}}, 6, 0},
      {"nothing", {}, 0, 0},
  };
  for (Cas const& c : cas) {
    RacineRelease const racine(c.fichiers);
    // A value no row expects, so that any write for an unrecognised distribution is noticed.
    unsigned int version = 12345;
    EXPECT_EQ(Noyau::DonneDistributionLinux(&version, racine.Chemin()), c.code) << c.nom;
    // The version is only written for a recognised distribution.
    EXPECT_EQ(version, c.code == 0 ? 12345u : c.version) << c.nom;
    // The version is optional: a null pointer must give the same code.
    EXPECT_EQ(Noyau::DonneDistributionLinux(nullptr, racine.Chemin()), c.code) << c.nom;
  }
}

TEST(DonneContenuFichierEtcRelease, FirstReleaseFileThatExists) {
  RacineRelease const racine(
      {{"etc/debian_version", "12.4\n"}, {"etc/lsb-release", QByteArray("DISTRIB_ID=Caf\xe9\nZ\0apr\xe8s", 22)}});
  // lsb-release is taken ahead of debian_version. The bytes are read as Latin-1, \xe9 becoming é,
  // and the text ends at the first zero byte.
  EXPECT_EQ(Noyau::DonneContenuFichierEtcRelease(racine.Chemin()), QStringLiteral("DISTRIB_ID=Caf\u00e9\nZ"));
  // This version file sits directly in the root, not in "etc", and comes before the yellowdog one.
  RacineRelease const knoppix({{"knoppix_version", "7.2\n"}, {"etc/yellowdog-release", "y\n"}});
  EXPECT_EQ(Noyau::DonneContenuFichierEtcRelease(knoppix.Chemin()), QStringLiteral("7.2\n"));
  RacineRelease const vide({});
  EXPECT_EQ(Noyau::DonneContenuFichierEtcRelease(vide.Chemin()), QString());
  EXPECT_TRUE(Noyau::DonneContenuFichierEtcReleaseEnListe(vide.Chemin()).isEmpty());
}

TEST(DonneContenuFichierEtcReleaseEnListe, ValuesOrWholeLines) {
  // Longer than one read: the line comes back as 1023 characters, then the remaining 477 with the
  // line end. Of a line with "=" only the part after the first sign is kept, up to a second one,
  // so "a=b=c" gives "b" without its line end. A line without the sign is kept whole.
  QByteArray const longue(1500, 'x');
  RacineRelease const racine(
      {{"etc/lsb-release", "DISTRIB_ID=Ubuntu\nsans egal\na=b=c\n=\nnom=\xe9t\xe9\n" + longue + "\nfin"}});
  EXPECT_EQ(Noyau::DonneContenuFichierEtcReleaseEnListe(racine.Chemin()),
            (QStringList{QStringLiteral("Ubuntu\n"), QStringLiteral("sans egal\n"), QStringLiteral("b"),
                         QStringLiteral("\n"), QStringLiteral("\u00e9t\u00e9\n"), QString(1023, QLatin1Char('x')),
                         QString(477, QLatin1Char('x')) + QLatin1Char('\n'), QStringLiteral("fin")}));
}

TEST(ChercheCheminFureteur, KonquerorOnlyWhenNothingElse) {
  // Konqueror is accepted only when the KDE variable is exactly "true", and even then after the
  // others. Opera yields to epiphany and mozilla.
  struct Cas {
    char const* nom;
    std::optional<QByteArray> kde;
    std::vector<char const*> installes;
    char const* attendu;
  } const cas[] = {
      {"KDE with firefox", QByteArray("true"), {"konqueror", "firefox"}, "firefox"},
      {"KDE alone", QByteArray("true"), {"konqueror"}, "konqueror"},
      {"not quite KDE", QByteArray("TRUE"), {"konqueror"}, nullptr},
      {"no KDE", std::nullopt, {"konqueror", "opera", "epiphany"}, "epiphany"},
      {"opera last", std::nullopt, {"opera"}, "opera"},
      {"mozilla before opera", QByteArray("true"), {"opera", "mozilla"}, "mozilla"},
      {"nothing", std::nullopt, {}, nullptr},
  };
  for (Cas const& c : cas) {
    // Built anew for each row, so stubs of an earlier row cannot be found.
    OutilsSurChemin outils;
    VariableTemporaire kde("KDE_FULL_SESSION", c.kde);
    for (char const* nom : c.installes) {
      outils.Ajoute(nom);
    }
    QString const attendu = c.attendu ? outils.dossier.filePath(QString::fromLatin1(c.attendu)) : QString();
    EXPECT_EQ(Noyau::ChercheCheminFureteur(), attendu) << c.nom;
  }
}

TEST(DonneCheminFureteur, SearchedOncePerProcess) {
  // The answer is kept in the process: this runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The tools' folder goes before the child exits: an exit runs no destructor of its own.
  EXPECT_EXIT(
      {
        bool premier = false;
        bool second = false;
        {
          OutilsSurChemin outils;
          VariableTemporaire kde("KDE_FULL_SESSION", std::nullopt);
          QString const firefox = outils.Ajoute("firefox");
          premier = Noyau::DonneCheminFureteur() == firefox;
          outils.Enleve("firefox");
          outils.Ajoute("opera");
          second = Noyau::DonneCheminFureteur() == firefox;
        }
        std::fprintf(stderr, "%d %d\n", premier, second);
        std::exit(premier && second ? 0 : 1);
      },
      testing::ExitedWithCode(0), "1 1");
}

TEST(DonneCheminApplicationPDF, FirstViewerFound) {
  OutilsSurChemin outils;
  EXPECT_EQ(Noyau::DonneCheminApplicationPDF(), QString());
  // Viewers are added from the least preferred to the most preferred. Each call must see the new
  // one, so unlike the browser path this answer is not kept.
  outils.Ajoute("kghostview");
  EXPECT_EQ(Noyau::DonneCheminApplicationPDF(), outils.dossier.filePath(QStringLiteral("kghostview")));
  outils.Ajoute("kpdf");
  QString const evince = outils.Ajoute("evince");
  EXPECT_EQ(Noyau::DonneCheminApplicationPDF(), evince);
}

TEST(Ping, ExitStatusOfPing) {
  QTemporaryDir dossier;
  // The stub writes its arguments here, each followed by a space, which explains the closing space
  // in the expected texts. The host is its fourth argument, after "-c 3 --", and the final test on
  // it sets the exit status.
  QString const trace = dossier.filePath(QStringLiteral("trace"));
  // Answers for 127.0.0.1 only, and leaves its arguments behind.
  QByteArray const ping = QFile::encodeName(
      EcrisScript(dossier.path(), QStringLiteral("ping"),
                  "printf '%s ' \"$@\" > '" + QFile::encodeName(trace) + "'\n[ \"$4\" = 127.0.0.1 ]\n"));

  char local[] = "127.0.0.1";
  EXPECT_TRUE(Noyau::Ping(local, ping.constData()));
  EXPECT_EQ(LisFichier(trace).toStdString(), "-c 3 -- 127.0.0.1 ");
  char autre[] = "127.0.0.2";
  EXPECT_FALSE(Noyau::Ping(autre, ping.constData()));
  // A host that looks like an option stays a host.
  char option[] = "-f";
  EXPECT_FALSE(Noyau::Ping(option, ping.constData()));
  EXPECT_EQ(LisFichier(trace).toStdString(), "-c 3 -- -f ");
  // Without a host the answer is simply false.
  EXPECT_FALSE(Noyau::Ping(nullptr, ping.constData()));
}

TEST(Ping, MissingProgramEndsTheChildAtOnce) {
  // The child must not flush the parent's pending output a second time on its way out.
  QTemporaryDir dossier;
  QByteArray const absent = QFile::encodeName(dossier.filePath(QStringLiteral("absent")));
  // Starts as true so that the false checked below can only come from the call.
  bool reponse = true;
  // The text is still in the stdio buffer when the child is made, so the child holds a copy. If it
  // left through exit, that copy would be flushed too and the text would appear twice.
  QByteArray const sortie = CaptureSortieStandard([&] {
    std::fputs("en attente", stdout);
    char local[] = "127.0.0.1";
    reponse = Noyau::Ping(local, absent.constData());
  });
  EXPECT_FALSE(reponse);
  EXPECT_EQ(sortie.toStdString(), "en attente");
}

TEST(Ping, LoopbackAnswers) {
  if (!QFile::exists(QStringLiteral("/bin/ping"))) {
    GTEST_SKIP() << "/bin/ping is not installed";
  }
  char local[] = "127.0.0.1";
  // No program is given, so this goes through the default one.
  EXPECT_TRUE(Noyau::Ping(local));
}

TEST(ObtenirTailleFichier, LowThirtyTwoBits) {
  QTemporaryDir dossier;
  // Sizes are cut to a signed 32-bit number: 5 GiB is 4 GiB + 1 GiB and leaves 1 << 30, while 3
  // GiB sets the sign bit and gives 3 GiB - 4 GiB = -(1 << 30).
  struct Cas {
    char const* nom;
    std::int64_t taille;
    std::int32_t attendu;
  } const cas[] = {
      {"dix", 10, 10},
      {"vide", 0, 0},
      {"cinq", std::int64_t{5} << 30, 1 << 30},
      {"trois", std::int64_t{3} << 30, -(1 << 30)},
  };
  for (Cas const& c : cas) {
    QByteArray chemin = QFile::encodeName(dossier.filePath(QString::fromLatin1(c.nom)));
    QFile fichier(dossier.filePath(QString::fromLatin1(c.nom)));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // Sparse: no disk space is used.
    ASSERT_TRUE(fichier.resize(c.taille));
    fichier.close();
    EXPECT_EQ(Noyau::ObtenirTailleFichier(chemin.data()), c.attendu) << c.nom;
  }
  QByteArray absent = QFile::encodeName(dossier.filePath(QStringLiteral("absent")));
  // A missing file and a null path share the answer -1, which an empty file does not give.
  EXPECT_EQ(Noyau::ObtenirTailleFichier(absent.data()), -1);
  EXPECT_EQ(Noyau::ObtenirTailleFichier(nullptr), -1);
}

TEST(ajouteDroitEcriture, ChildAddsWriteForEveryone) {
  QTemporaryDir dossier;
  // A name that chmod would read as an option, given relative to the current folder.
  QString const fichier = dossier.filePath(QStringLiteral("-w"));
  EcrisFichier(fichier, "x");
  // Starts from mode 0400, so adding write for user, group and others (0222) must give exactly
  // 0622.
  QFile::setPermissions(fichier, QFile::ReadOwner);
  QString const ancien = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dossier.path()));
  int const fils = Noyau::ajouteDroitEcriture("-w");
  // Restored before the checks, because a failed ASSERT would leave the whole test program in a
  // folder about to be deleted. The child keeps the folder it was started in, so the relative name
  // still works for it.
  QDir::setCurrent(ancien);
  ASSERT_GT(fils, 0);
  // The mode may be read only after the child has ended; earlier it could still be the old one.
  ASSERT_EQ(AttendsFils(fils), 0);
  struct stat etat;
  ASSERT_EQ(stat(QFile::encodeName(fichier).constData(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 07777, 0622u);
  EXPECT_EQ(Noyau::ajouteDroitEcriture(nullptr), -1);
}

TEST(ReduirePrioriteIO, OwnProcessBecomesIdle) {
  if (!Noyau::CommandeExiste(QStringLiteral("ionice"))) {
    GTEST_SKIP() << "ionice is not installed";
  }
  // The class stays with the process: this runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child lowers its own priority, then asks ionice for the class of its own process number.
  // The answer is trimmed for the exit code and also printed, since EXPECT_EXIT looks for "idle"
  // on standard error.
  EXPECT_EXIT(
      {
        Noyau::ReduirePrioriteIO(5);
        QString const classe = Noyau::ExecuteCommandeEtRetourneStdOut(
            QStringLiteral("ionice"), {QStringLiteral("-p"), QString::number(getpid())}, 30000);
        std::fprintf(stderr, "%s", classe.toLatin1().constData());
        std::exit(classe.trimmed() == QLatin1String("idle") ? 0 : 1);
      },
      testing::ExitedWithCode(0), "idle");
}
