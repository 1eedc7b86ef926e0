// Opening below a folder: links inside that stay inside resolve; "..", absolute links, links
// that leave and the process's own magic links are refused by the kernel, also while a link
// is swapped back and forth; the last component is followed only as asked, and no link at all
// when asked; and without the call (a container's filter answering ENOSYS) the routines say so.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Descripteur.h"
#include "OutilsDescripteursTest.h"
#include "OutilsFichiersTest.h"
#include "OuvertureSousDossier.h"
#include "RoutinesDescripteur.h"

namespace {

using namespace RoutinesDescripteur;
using outils_descripteurs::OuvreDossier;
using outils_descripteurs::Tmpfs;

QByteArray LisTout(int fd) {
  char tampon[256];
  qint64 const lus = RoutinesDescripteur::LisTout(fd, tampon, sizeof tampon);
  return lus < 0 ? QByteArray() : QByteArray(tampon, lus);
}

// A tree "racine" beside a folder "dehors", with links of every kind and the process's own
// files (a proc file system) mounted inside.
class OuvertureSousDossier : public ::testing::Test {
 protected:
  void SetUp() override {
    EcrisFichier(tmpfs.Chemin("racine/d/f"), "dans d");
    EcrisFichier(tmpfs.Chemin("racine/e/x"), "dans e");
    EcrisFichier(tmpfs.Chemin("dehors/x"), "dehors");
    Lien("../e", "racine/d/dedans");
    Lien("../d/../e", "racine/d/detour");
    Lien("d/f", "racine/lienf");
    Lien(tmpfs.Chemin("racine/e"), "racine/absolu");
    Lien("../dehors", "racine/sortie");
    Lien("../../dehors", "racine/d/remonte");
    ASSERT_TRUE(QDir().mkpath(tmpfs.Chemin("racine/proc")));
    ASSERT_EQ(::mount("proc", tmpfs.Octets("racine/proc").constData(), "proc", 0, nullptr), 0) << std::strerror(errno);
    racine = OuvreDossier(tmpfs.Chemin("racine"), O_PATH);
    dehors = OuvreDossier(tmpfs.Chemin("dehors"));
    ASSERT_TRUE(racine.EstOuvert() && dehors.EstOuvert());
  }
  void TearDown() override { ::umount2(tmpfs.Octets("racine/proc").constData(), MNT_DETACH); }

  void Lien(QString const& cible, QString const& nom) {
    ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(), tmpfs.Octets(nom).constData()), 0) << nom.toStdString();
  }

  struct stat Etat(QString const& relatif) const {
    struct stat etat = {};
    EXPECT_EQ(::stat(tmpfs.Octets(relatif).constData(), &etat), 0) << relatif.toStdString();
    return etat;
  }

  Tmpfs tmpfs;
  Descripteur racine;
  Descripteur dehors;
};

struct CasOuverture {
  std::string chemin;
  int drapeaux;
  int erreur;         // 0: opens
  char const* lu;     // what a regular file opened holds
  bool lien = false;  // what opened is the link itself
};

TEST_F(OuvertureSousDossier, FollowsOnlyWhatStaysInside) {
  std::string const fdDehors = std::to_string(dehors.Donne());
  std::string const absolu = tmpfs.Octets("dehors/x").toStdString();
  CasOuverture const cas[] = {
      {"d/f", O_RDONLY, 0, "dans d"},
      {"d/dedans/x", O_RDONLY, 0, "dans e"},
      {"d/detour/x", O_RDONLY, 0, "dans e"},
      {"d/../e/x", O_RDONLY, 0, "dans e"},
      {"lienf", O_RDONLY, 0, "dans d"},
      {"lienf", O_RDONLY | O_NOFOLLOW, ELOOP, nullptr},
      {"lienf", O_PATH | O_NOFOLLOW, 0, nullptr, true},
      {"d/dedans", O_PATH | O_NOFOLLOW, 0, nullptr, true},
      {"../dehors/x", O_RDONLY, EXDEV, nullptr},
      {"d/../../dehors/x", O_RDONLY, EXDEV, nullptr},
      {"absolu/x", O_RDONLY, EXDEV, nullptr},
      {"sortie/x", O_RDONLY, EXDEV, nullptr},
      {"d/remonte/x", O_RDONLY, EXDEV, nullptr},
      {absolu, O_RDONLY, EXDEV, nullptr},
      {"proc/self/fd/" + fdDehors + "/x", O_RDONLY, ELOOP, nullptr},
      {"proc/self/cwd", O_PATH, ELOOP, nullptr},
  };
  for (CasOuverture const& un : cas) {
    SCOPED_TRACE(un.chemin);
    Descripteur const ouvert = OuvreSousDossier(racine.Donne(), un.chemin.c_str(), un.drapeaux);
    if (un.erreur != 0) {
      EXPECT_FALSE(ouvert.EstOuvert());
      EXPECT_EQ(errno, un.erreur) << std::strerror(errno);
      continue;
    }
    ASSERT_TRUE(ouvert.EstOuvert()) << std::strerror(errno);
    EXPECT_NE(::fcntl(ouvert.Donne(), F_GETFD) & FD_CLOEXEC, 0);
    struct stat etat;
    ASSERT_EQ(::fstat(ouvert.Donne(), &etat), 0);
    EXPECT_EQ(S_ISLNK(etat.st_mode), un.lien);
    if (un.lu) {
      EXPECT_EQ(LisTout(ouvert.Donne()), un.lu);
    }
  }
}

// Without any link: a path that passes through one, or ends at one, is told apart from a
// missing name.
TEST_F(OuvertureSousDossier, WithoutLinksAnyLinkOnThePathIsRefused) {
  struct Cas {
    char const* chemin;
    int drapeaux;
    int erreur;  // 0: opens
  } const cas[] = {
      {"d/f", O_RDONLY, 0},           {"d", O_PATH | O_DIRECTORY, 0},   {"d/dedans/x", O_RDONLY, ELOOP},
      {"d/detour/x", O_PATH, ELOOP},  {"lienf", O_PATH, ELOOP},         {"lienf", O_PATH | O_NOFOLLOW, 0},
      {"d/manque/x", O_PATH, ENOENT}, {"../dehors/x", O_RDONLY, EXDEV},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.chemin);
    Descripteur const ouvert = OuvreSousDossierSansLien(racine.Donne(), un.chemin, un.drapeaux);
    EXPECT_EQ(ouvert.EstOuvert(), un.erreur == 0);
    if (un.erreur != 0) {
      EXPECT_EQ(errno, un.erreur) << std::strerror(errno);
    }
  }
}

TEST_F(OuvertureSousDossier, CreatesInsideWithItsModeAndNothingOutside) {
  mode_t const masque = ::umask(0);
  Descripteur const neuf = OuvreSousDossier(racine.Donne(), "d/dedans/neuf", O_WRONLY | O_CREAT | O_EXCL, 0640);
  Descripteur const refuse = OuvreSousDossier(racine.Donne(), "sortie/neuf", O_WRONLY | O_CREAT | O_EXCL, 0640);
  int const erreur = errno;
  ::umask(masque);
  ASSERT_TRUE(neuf.EstOuvert()) << std::strerror(errno);
  EXPECT_EQ(Etat("racine/e/neuf").st_mode & 07777, mode_t(0640));
  EXPECT_FALSE(refuse.EstOuvert());
  EXPECT_EQ(erreur, EXDEV);
  EXPECT_FALSE(QFileInfo::exists(tmpfs.Chemin("dehors/neuf")));
}

TEST_F(OuvertureSousDossier, ALinkSwappedBackAndForthNeverLeadsOutside) {
  // Two links exchanged again and again at one name: one inside, one leading out.
  Lien("../e", "racine/d/bascule");
  Lien("../../dehors", "racine/d/autre");
  Descripteur const d = OuvreDossier(tmpfs.Chemin("racine/d"), O_PATH);
  std::atomic<bool> fin = false;
  std::thread basculeur([&] {
    while (!fin) {
      ::syscall(SYS_renameat2, d.Donne(), "bascule", d.Donne(), "autre", RENAME_EXCHANGE);
    }
  });
  // Until both outcomes have been seen often enough, within a bounded count.
  constexpr int kOuverturesMax = 20000;
  constexpr int kAssez = 200;
  int dedans = 0;
  int refusees = 0;
  int dehorsLu = 0;
  for (int i = 0; i < kOuverturesMax && (dedans < kAssez || refusees < kAssez); ++i) {
    Descripteur const ouvert = OuvreSousDossier(racine.Donne(), "d/bascule/x", O_RDONLY);
    if (!ouvert.EstOuvert()) {
      EXPECT_TRUE(errno == EXDEV || errno == EAGAIN) << std::strerror(errno);
      ++refusees;
    } else if (LisTout(ouvert.Donne()) == "dans e") {
      ++dedans;
    } else {
      ++dehorsLu;
    }
  }
  fin = true;
  basculeur.join();
  EXPECT_EQ(dehorsLu, 0);
  EXPECT_GT(dedans, 0);
  EXPECT_GT(refusees, 0);
}

struct CasParent {
  QByteArray chemin;
  int erreur;
  char const* parent;  // the folder expected, relative to the tmpfs
  char const* nom;
};

TEST_F(OuvertureSousDossier, TheParentOfAPathIsOpenedBelowAndItsLastNameGiven) {
  CasParent const cas[] = {
      {"d/f", 0, "racine/d", "f"},        {"d/dedans/x", 0, "racine/e", "x"},  {"d/", 0, "racine", "d"},
      {"d//", 0, "racine", "d"},          {"lienf", 0, "racine", "lienf"},     {"sortie/x", EXDEV, nullptr, nullptr},
      {"/x", EXDEV, nullptr, nullptr},    {"", EINVAL, nullptr, nullptr},      {".", EINVAL, nullptr, nullptr},
      {"d/..", EINVAL, nullptr, nullptr}, {"d/../", EINVAL, nullptr, nullptr},
  };
  for (CasParent const& un : cas) {
    SCOPED_TRACE(un.chemin.toStdString());
    QByteArray nom;
    Descripteur const parent = OuvreParentSousDossier(racine.Donne(), un.chemin, nom);
    if (un.erreur != 0) {
      EXPECT_FALSE(parent.EstOuvert());
      EXPECT_EQ(errno, un.erreur) << std::strerror(errno);
      continue;
    }
    ASSERT_TRUE(parent.EstOuvert()) << std::strerror(errno);
    struct stat etat;
    ASSERT_EQ(::fstat(parent.Donne(), &etat), 0);
    struct stat const attendu = Etat(un.parent);
    EXPECT_EQ(etat.st_ino, attendu.st_ino);
    EXPECT_EQ(etat.st_dev, attendu.st_dev);
    EXPECT_EQ(nom, un.nom);
  }
}

// The architecture of the system calls that this build makes.
#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned kArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#endif

// A filter such as a container puts around a program: the call it does not know answers
// ENOSYS, every other call goes through.
bool RefuseOpenat2() {
  struct sock_filter programme[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog const filtre = {sizeof programme / sizeof programme[0], programme};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filtre) == 0;
}

TEST(OuvertureSousDossierDisponible, IsAnsweredByTheKernelAndByAFilterThatRefusesTheCall) {
  EXPECT_TRUE(EstOuvertureSousDossierDisponible());
  enum { kSansCall = 10, kFiltreImpossible, kCruDisponible, kOuvert, kAutreErreur };
  int const issue = outils_descripteurs::DansEnfant([] {
    if (!RefuseOpenat2()) {
      return int(kFiltreImpossible);
    }
    if (EstOuvertureSousDossierDisponible()) {
      return int(kCruDisponible);
    }
    Descripteur const ouvert = OuvreSousDossier(AT_FDCWD, ".", O_PATH);
    if (ouvert.EstOuvert()) {
      return int(kOuvert);
    }
    return errno == ENOSYS ? int(kSansCall) : int(kAutreErreur);
  });
  EXPECT_EQ(issue, kSansCall);
}

}  // namespace
