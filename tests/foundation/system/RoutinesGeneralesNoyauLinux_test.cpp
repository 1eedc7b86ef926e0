// Tests of the process and command routines: names, numbers, children, output and the
// search path.
#include "RoutinesGeneralesNoyauLinux.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <vector>

#include "OutilsTestsNoyau.h"

using namespace OutilsTestsNoyau;
namespace Noyau = RoutinesGeneralesNoyauLinux;

namespace {

// A child that waits until it is killed.
pid_t LanceFilsEnAttente() {
  pid_t const fils = fork();
  if (fils == 0) {
    for (;;) {
      pause();
    }
  }
  return fils;
}

// A child that has ended and is not collected yet.
pid_t LanceFilsTermine() {
  pid_t const fils = fork();
  if (fils == 0) {
    _exit(0);
  }
  // Its executable link goes before its parent can collect it: wait for the zombie state
  // itself, after which waitpid reports the end.
  QDeadlineTimer const limite(20000);
  while (!limite.hasExpired()) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(fils), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == fils) {
      break;
    }
    QThread::msleep(5);
  }
  return fils;
}

// The exit code of a child that runs the function, dropped to the user nobody.
int ExecuteCommePersonne(bool (*fonction)()) {
  pid_t const fils = fork();
  if (fils == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
      _exit(2);
    }
    _exit(fonction() ? 1 : 0);
  }
  int etat = 0;
  waitpid(fils, &etat, 0);
  return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
}

}  // namespace

TEST(DonneNomApplication, OwnProcessByZeroOrByNumber) {
  std::string const propre = Noyau::DonneNomApplication(0);
  EXPECT_EQ(propre, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString());
  EXPECT_EQ(propre, Noyau::DonneNomApplication(getpid()));
  EXPECT_FALSE(Noyau::ProcessusEstZombie(0));
}

TEST(DonneNomApplication, NoProcessOrEndedChildGivesEmpty) {
  EXPECT_EQ(Noyau::DonneNomApplication(999999999), "");
  EXPECT_TRUE(Noyau::ProcessusEstZombie(999999999));

  pid_t const fils = LanceFilsTermine();
  EXPECT_TRUE(Noyau::ProcessusEstZombie(fils));
  EXPECT_FALSE(Noyau::ProcessusFilsExisteToujours(fils));
}

TEST(DonneNomApplication, LongNonAsciiPathComesWhole) {
  // A copy of sleep deep in a folder whose path is far beyond 260 bytes, with UTF-8 names.
  QTemporaryDir dossier;
  QString const programme =
      DossierProfond(dossier.path(), QStringLiteral("Téléchargements-dossier-%1"), 12) + QStringLiteral("/sommeil");
  ASSERT_TRUE(CopieProgramme(QStringLiteral("/bin/sleep"), programme));
  ASSERT_GT(QFile::encodeName(programme).size(), 300);

  QProcess sommeil;
  sommeil.start(programme, {QStringLiteral("60")});
  ASSERT_TRUE(sommeil.waitForStarted());
  EXPECT_EQ(Noyau::DonneNomApplication(static_cast<int>(sommeil.processId())),
            QFile::encodeName(programme).toStdString());
  sommeil.kill();
  sommeil.waitForFinished();
}

TEST(DonneDossierApplication, FolderOfOwnExecutable) {
  EXPECT_EQ(Noyau::DonneDossierApplication(),
            QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}

TEST(DonneNoProcessus, FindsARunningProgramByPartOfItsName) {
  QTemporaryDir dossier;
  QString const nom = QStringLiteral("tarnelsommeil%1").arg(getpid());
  QString const programme = dossier.filePath(nom);
  ASSERT_TRUE(CopieProgramme(QStringLiteral("/bin/sleep"), programme));
  QProcess sommeil;
  sommeil.start(programme, {QStringLiteral("60")});
  ASSERT_TRUE(sommeil.waitForStarted());

  EXPECT_EQ(Noyau::DonneNoProcessus(nom.mid(3).toStdString()), sommeil.processId());
  sommeil.kill();
  sommeil.waitForFinished();
  EXPECT_EQ(Noyau::DonneNoProcessus(nom.toStdString()), -1);
}

TEST(DonneNoProcessus, ReadsTheProgramNameOnly) {
  // A folder laid out like /proc: kernel threads have an empty command line, entries
  // without a positive number are not processes.
  QTemporaryDir proc;
  EcrisFichier(proc.filePath("2/cmdline"), "");
  EcrisFichier(proc.filePath("0/cmdline"), QByteArray("/usr/bin/zero\0", 14));
  EcrisFichier(proc.filePath("self/cmdline"), QByteArray("/usr/bin/soi\0", 13));
  EcrisFichier(proc.filePath("42/cmdline"), QByteArray("/usr/lib/outil/programme\0--option\0", 34));
  QString const racine = proc.path();

  struct Cas {
    char const* texte;
    int numero;
  } const cas[] = {
      {"", 42},           // the first process with a command line
      {"gram", 42},       // part of the name
      {"programme", 42},  // the whole name
      {"outil", -1},      // the folder is not part of the name
      {"option", -1},     // nor are the arguments
      {"zero", -1},      {"soi", -1},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Noyau::DonneNoProcessus(c.texte, racine), c.numero) << c.texte;
  }
  EXPECT_EQ(Noyau::DonneNoProcessus("", proc.filePath("absent")), -1);
}

TEST(ProcessusFilsExisteToujours, RunningThenEndedChild) {
  pid_t const fils = LanceFilsEnAttente();
  ASSERT_GT(fils, 0);
  EXPECT_TRUE(Noyau::ProcessusFilsExisteToujours(fils));
  kill(fils, SIGKILL);
  QDeadlineTimer const limite(20000);
  while (Noyau::ProcessusFilsExisteToujours(fils) && !limite.hasExpired()) {
    QThread::msleep(5);
  }
  EXPECT_FALSE(limite.hasExpired());
  // Collected: no longer a child.
  EXPECT_EQ(waitpid(fils, nullptr, WNOHANG), -1);
  EXPECT_FALSE(Noyau::ProcessusFilsExisteToujours(fils));
  EXPECT_FALSE(Noyau::ProcessusFilsExisteToujours(1));
}

TEST(ProcessusFilsExisteToujours, GroupNumbersNeitherAnswerNorCollect) {
  pid_t const enAttente = LanceFilsEnAttente();
  pid_t const termine = LanceFilsTermine();
  for (int numero : {0, -1, -static_cast<int>(getpgrp())}) {
    EXPECT_FALSE(Noyau::ProcessusFilsExisteToujours(numero));
  }
  EXPECT_EQ(waitpid(termine, nullptr, 0), termine);
  kill(enAttente, SIGKILL);
  EXPECT_EQ(waitpid(enAttente, nullptr, 0), enAttente);
}

TEST(ExecuteCommandeEtRetourneStdOut, WholeOutputAsLatin1) {
  EXPECT_EQ(
      Noyau::ExecuteCommandeEtRetourneStdOut(QStringLiteral("printf"), {QStringLiteral("  a\\351b\\n\\n")}, 30000),
      QStringLiteral("  a\u00e9b\n\n"));
  EXPECT_EQ(Noyau::ExecuteCommandeEtRetourneStdOut(QStringLiteral("true"), {}, 30000), QString());
}

TEST(ExecuteCommandeEtRetourneStdOut, LateOrMissingProgramGivesEmpty) {
  QTemporaryDir dossier;
  QString const marque = dossier.filePath(QStringLiteral("fini"));
  // Killed before it can write its mark.
  QString const script = EcrisScript(dossier.path(), QStringLiteral("lent"),
                                     "echo debut; sleep 1; echo fin > '" + QFile::encodeName(marque) + "'\n");
  EXPECT_EQ(Noyau::ExecuteCommandeEtRetourneStdOut(script, {}, 0), QString());
  QThread::msleep(1500);
  EXPECT_FALSE(QFile::exists(marque));
  EXPECT_EQ(Noyau::ExecuteCommandeEtRetourneStdOut(dossier.filePath(QStringLiteral("absent")), {}, 30000), QString());
}

TEST(CommandeExiste, FindsSystemToolsOutsideTheUserPath) {
  ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/sbin/ldconfig")) || QFile::exists(QStringLiteral("/sbin/ldconfig")));
  VariableTemporaire chemin("PATH", QByteArray("/usr/bin:/bin"));
  QString trouve;
  EXPECT_TRUE(Noyau::CommandeExiste(QStringLiteral("ldconfig"), &trouve));
  EXPECT_TRUE(trouve == QLatin1String("/sbin/ldconfig") || trouve == QLatin1String("/usr/sbin/ldconfig"))
      << trouve.toStdString();
  // The user's search path itself is left alone.
  EXPECT_EQ(qgetenv("PATH"), "/usr/bin:/bin");
  EXPECT_TRUE(Noyau::CommandeExiste(QStringLiteral("sh")));
}

TEST(CommandeExiste, UnknownCommandLeavesThePathAlone) {
  QString trouve = QStringLiteral("avant");
  EXPECT_FALSE(Noyau::CommandeExiste(QStringLiteral("tarnel-commande-absente"), &trouve));
  // A name with blanks is one name, not a list of commands to look for.
  EXPECT_FALSE(Noyau::CommandeExiste(QStringLiteral("sh ls"), &trouve));
  EXPECT_FALSE(Noyau::CommandeExiste(QString(), &trouve));
  EXPECT_EQ(trouve, QStringLiteral("avant"));
}

TEST(AfficheTaPileDExecution, NumberedFramesOnStandardOutput) {
  QList<QByteArray> lignes = CaptureSortieStandard(&Noyau::AfficheTaPileDExecution).split('\n');
  ASSERT_EQ(lignes.takeLast(), QByteArray());
  ASSERT_GE(lignes.size(), 3);
  ASSERT_LE(lignes.size(), 50);
  for (int i = 0; i < lignes.size(); ++i) {
    EXPECT_TRUE(lignes[i].startsWith(QByteArray::number(i) + ".) ")) << lignes[i].constData();
  }
}

TEST(DonneEstAdministrateur, EffectiveUserDecides) {
  EXPECT_EQ(DonneEstAdministrateur(), geteuid() == 0);
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs the superuser";
  }
  // Nothing depends on finding a program on the search path.
  {
    VariableTemporaire chemin("PATH", QByteArray());
    EXPECT_TRUE(DonneEstAdministrateur());
  }
  EXPECT_EQ(ExecuteCommePersonne(&DonneEstAdministrateur), 0);
}

TEST(DonneValeurFichierProcStatus, LineByLineValuesInBytes) {
  QTemporaryDir dossier;
  QString const fichier = dossier.filePath(QStringLiteral("status"));
  EcrisFichier(fichier,
               "Name:\ttests\n"
               "Groups:\t \n"
               "NStgid:\t123\n"
               "VmPeak:\t 3145728 kB\n"
               "VmSize:\t    2048 kB\n"
               "Vide:\n");
  struct Cas {
    char const* cle;
    std::int64_t valeur;
  } const cas[] = {
      {"VmPeak", 3221225472LL},  // beyond 32 bits
      {"VmPeak:", 3221225472LL},
      {"VmSize", 2097152},
      {"NStgid", 125952},  // just after a line whose value is empty
      {"Groups", 0},
      {"Vide", 0},
      {"VmRSS", -1},
      {"", -1},
      {"Vm", -1},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(DonneValeurFichierProcStatus(c.cle, fichier), c.valeur) << c.cle;
  }
  EXPECT_EQ(DonneValeurFichierProcStatus("VmPeak", dossier.filePath(QStringLiteral("absent"))), -1);
}

TEST(DonneValeurFichierProcStatus, OwnMemoryFigures) {
  std::int64_t const avant = DonneMemCentrale();
  ASSERT_GT(avant, 0);
  EXPECT_EQ(avant % 1024, 0);
  // Up to three GiB of address space, never touched, in pieces: a 32-bit process has no
  // hole that large, but still room for more than 2 GiB, where a 32-bit figure turns negative.
  constexpr std::size_t kMorceau = std::size_t{256} << 20;
  constexpr std::int64_t kVoulu = std::int64_t{3} << 30;
  std::vector<void*> morceaux;
  std::int64_t taille = 0;
  while (taille < kVoulu) {
    void* const morceau = mmap(nullptr, kMorceau, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (morceau == MAP_FAILED) {
      break;
    }
    morceaux.push_back(morceau);
    taille += kMorceau;
  }
  std::int64_t const pendant = DonneMemCentrale();
  std::int64_t const pic = DonneMemCentraleMax();
  for (void* morceau : morceaux) {
    munmap(morceau, kMorceau);
  }
  ASSERT_GT(taille, std::int64_t{2} << 30);
  if (sizeof(void*) == 8) {
    EXPECT_EQ(taille, kVoulu);
  }
  EXPECT_GE(pendant, avant + taille - (std::int64_t{64} << 20));
  EXPECT_GE(pic, pendant);
  EXPECT_EQ(DonneValeurFichierProcStatus("VmSize"), DonneMemCentrale());
}
