// The unnamed file: made without a name in the temporary folder, or in memory where that
// folder cannot hold one; owner-only, never to be given a name, and gone with its process
// however that ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include "Descripteur.h"
#include "FichierAnonyme.h"
#include "OutilsDescripteursTest.h"
#include "RoutinesDescripteur.h"

namespace {

using namespace RoutinesDescripteur;
using outils_descripteurs::Tmpfs;

// Each test mounts a file system of its own, points TMPDIR at it or at a missing name inside it,
// and asks CreeFichierAnonyme for a descriptor. The first test inspects that descriptor through
// fstat, fcntl and its link under /proc/self/fd. The second has a forked child hold one and
// compares the mount's free counts before, during and after the child's death. The mount is
// declared before the object that sets TMPDIR, so the variable is restored before the folder is
// unmounted.
constexpr char kTmpdir[] = "TMPDIR";

// The temporary folder of this test, for the routine, and the machine's back at the end.
class DossierTemporaire {
 public:
  // The old value is read in the initialisers, before the body overwrites it.
  explicit DossierTemporaire(QString const& chemin)
      : ancien(qgetenv(kTmpdir)), avait(qEnvironmentVariableIsSet(kTmpdir)) {
    qputenv(kTmpdir, QFile::encodeName(chemin));
  }
  ~DossierTemporaire() {
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so the flag
    // tells them apart: an unset variable is removed again, not left set to nothing.
    if (avait) {
      qputenv(kTmpdir, ancien);
    } else {
      qunsetenv(kTmpdir);
    }
  }

 private:
  QByteArray ancien;
  bool avait;
};

QStringList Contenu(QString const& dossier) {
  return QDir(dossier).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray CheminDansLeProcessus(int fd) {
  return QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)));
}

struct CasDossier {
  char const* nom;
  char const* type;  // the file system mounted as the temporary folder; none: a missing folder
  bool enMemoire;
};

TEST(FichierAnonyme, IsUnnamedOwnerOnlyAndCannotBeNamed) {
  CasDossier const cas[] = {
      {"tmpfs", "tmpfs", false},
      {"sans O_TMPFILE", "mqueue", true},
      {"absent", nullptr, true},
  };
  for (CasDossier const& un : cas) {
    SCOPED_TRACE(un.nom);
    Tmpfs const dossier("", 0, un.type ? un.type : "tmpfs");
    // A missing folder is a name never created inside a plain tmpfs, so its case still has a
    // mount.
    QString const temporaire = un.type ? dossier.Chemin() : dossier.Chemin("absent");
    DossierTemporaire const tmpdir(temporaire);

    Descripteur const fichier = CreeFichierAnonyme();
    ASSERT_TRUE(fichier.EstOuvert()) << std::strerror(errno);
    struct stat etat;
    ASSERT_EQ(::fstat(fichier.Donne(), &etat), 0);
    EXPECT_TRUE(S_ISREG(etat.st_mode));
    EXPECT_EQ(etat.st_mode & 07777, mode_t(0600));
    EXPECT_NE(::fcntl(fichier.Donne(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(CheminDansLeProcessus(fichier.Donne()).startsWith("/memfd:"), un.enMemoire)
        << CheminDansLeProcessus(fichier.Donne()).constData();
    // An equal device number shows that the file takes its room from the mounted folder, not from
    // memory elsewhere.
    if (!un.enMemoire) {
      struct stat dossierEtat;
      ASSERT_EQ(::stat(QFile::encodeName(temporaire).constData(), &dossierEtat), 0);
      EXPECT_EQ(etat.st_dev, dossierEtat.st_dev);
    }

    QByteArray const donnees(100000, 'p');
    ASSERT_TRUE(EcrisTout(fichier.Donne(), donnees.constData(), donnees.size()));
    QByteArray relu(donnees.size(), '\0');
    // The write left the offset at 100000, so the reading back gives its own position, 0.
    EXPECT_EQ(LisToutA(fichier.Donne(), relu.data(), relu.size(), 0), donnees.size());
    EXPECT_EQ(relu, donnees);

    // Nothing stands in the folder, and no one can put it there.
    if (un.type) {
      EXPECT_EQ(Contenu(temporaire), QStringList());
      // With AT_EMPTY_PATH the empty path means the descriptor's own file. Whichever error refuses
      // the link will do; the listing after it confirms that no name appeared.
      EXPECT_NE(::linkat(fichier.Donne(), "", AT_FDCWD, QFile::encodeName(dossier.Chemin("nomme")).constData(),
                         AT_EMPTY_PATH),
                0);
      EXPECT_EQ(Contenu(temporaire), QStringList());
    }
  }
}

TEST(FichierAnonyme, NothingStaysWhenItsProcessIsKilled) {
  Tmpfs const dossier;
  DossierTemporaire const tmpdir(dossier.Chemin());
  struct statvfs avant;
  ASSERT_EQ(::statvfs(dossier.Octets().constData(), &avant), 0);

  int tube[2];
  ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
  pid_t const enfant = ::fork();
  if (enfant == 0) {
    ::close(tube[0]);
    Descripteur const fichier = CreeFichierAnonyme();
    QByteArray const donnees(1 << 20, 'x');
    // The byte goes out once the whole megabyte is written or has failed, so the parent's count
    // cannot come too early.
    char const pret =
        fichier.EstOuvert() && EcrisTout(fichier.Donne(), donnees.constData(), donnees.size()) ? 'o' : 'n';
    (void)::write(tube[1], &pret, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(tube[1]);
  // Stays 0 if the child dies before answering: with the parent's writing end closed, the read
  // then meets the end of the pipe.
  char pret = 0;
  EXPECT_EQ(::read(tube[0], &pret, 1), 1);
  ::close(tube[0]);
  EXPECT_EQ(pret, 'o');
  struct statvfs pendant;
  ASSERT_EQ(::statvfs(dossier.Octets().constData(), &pendant), 0);
  EXPECT_LT(pendant.f_bfree, avant.f_bfree);
  EXPECT_EQ(Contenu(dossier.Chemin()), QStringList());

  ::kill(enfant, SIGKILL);
  int statut = 0;
  // SIGKILL lets no destructor run, so the kernel alone closes the descriptor. Waiting for the
  // child's end comes before the last count, which must find blocks and inodes back at their first
  // values.
  ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
  EXPECT_TRUE(WIFSIGNALED(statut));
  struct statvfs apres;
  ASSERT_EQ(::statvfs(dossier.Octets().constData(), &apres), 0);
  EXPECT_EQ(apres.f_bfree, avant.f_bfree);
  EXPECT_EQ(apres.f_ffree, avant.f_ffree);
  EXPECT_EQ(Contenu(dossier.Chemin()), QStringList());
}

}  // namespace
