// The owned descriptor and the whole reads and writes: closed once, moved not copied, and
// every byte moved through signals that interrupt the calls and through short counts.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "Descripteur.h"
#include "OutilsDescripteursTest.h"
#include "RoutinesDescripteur.h"

namespace {

using namespace RoutinesDescripteur;
using namespace std::chrono_literals;

bool EstOuvertDansLeProcessus(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

QByteArray Motif(qsizetype taille) {
  QByteArray octets(taille, '\0');
  for (qsizetype i = 0; i < taille; ++i) {
    octets[i] = char((i * 7 + i / 251) & 0xff);
  }
  return octets;
}

// Signals without SA_RESTART sent to one thread again and again while it works: each call
// that blocks there is interrupted with EINTR.
class Interruptions {
 public:
  explicit Interruptions(pthread_t cible) {
    struct sigaction action = {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, &ancienne);
    tireur = std::thread([this, cible] {
      while (!fin) {
        ::pthread_kill(cible, SIGUSR1);
        ++envoyes;
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~Interruptions() {
    fin = true;
    tireur.join();
    ::sigaction(SIGUSR1, &ancienne, nullptr);
  }
  int Envoyes() const { return envoyes; }

 private:
  struct sigaction ancienne = {};
  std::atomic<bool> fin = false;
  std::atomic<int> envoyes = 0;
  std::thread tireur;
};

TEST(Descripteur, ClosesOnceWhenItEndsAndFollowsItsMoves) {
  int tube[2];
  ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
  ::close(tube[1]);
  {
    Descripteur premier(tube[0]);
    EXPECT_TRUE(premier.EstOuvert());
    Descripteur second(std::move(premier));
    EXPECT_FALSE(premier.EstOuvert());
    EXPECT_EQ(second.Donne(), tube[0]);
    Descripteur troisieme;
    troisieme = std::move(second);
    EXPECT_FALSE(second.EstOuvert());
    EXPECT_TRUE(EstOuvertDansLeProcessus(tube[0]));
  }
  EXPECT_FALSE(EstOuvertDansLeProcessus(tube[0]));

  // Assigning closes what was held; Libere hands over without closing; Ferme closes once.
  int autre[2];
  ASSERT_EQ(::pipe2(autre, O_CLOEXEC), 0);
  Descripteur tenu(autre[0]);
  tenu = Descripteur(autre[1]);
  EXPECT_FALSE(EstOuvertDansLeProcessus(autre[0]));
  int const rendu = tenu.Libere();
  EXPECT_FALSE(tenu.EstOuvert());
  EXPECT_TRUE(EstOuvertDansLeProcessus(rendu));
  Descripteur repris(rendu);
  EXPECT_TRUE(repris.Ferme());
  EXPECT_FALSE(EstOuvertDansLeProcessus(rendu));
  EXPECT_TRUE(repris.Ferme());
  EXPECT_FALSE(Descripteur(-5).EstOuvert());
}

TEST(RoutinesDescripteur, AWholeReadGetsEveryByteThroughSignalsAndShortCounts) {
  int tube[2];
  ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
  Descripteur lecture(tube[0]);
  Descripteur ecriture(tube[1]);
  QByteArray const envoye = Motif(1 << 20);
  // Small pieces, slowly: the reader's calls return short and wait in between.
  std::thread ecrivain([&] {
    constexpr qsizetype kPiece = 4096;
    for (qsizetype fait = 0; fait < envoye.size(); fait += kPiece) {
      ASSERT_EQ(::write(ecriture.Donne(), envoye.constData() + fait, kPiece), kPiece);
      if (fait % (64 * kPiece) == 0) {
        std::this_thread::sleep_for(2ms);
      }
    }
    ecriture.Ferme();
  });
  QByteArray recu(envoye.size() + 10, '\0');
  qint64 lus = 0;
  {
    Interruptions const interruptions(::pthread_self());
    lus = LisTout(lecture.Donne(), recu.data(), envoye.size());
    EXPECT_GT(interruptions.Envoyes(), 0);
  }
  // Whatever the answer, the writer gets to its end.
  if (lus != envoye.size()) {
    char reste[4096];
    while (::read(lecture.Donne(), reste, sizeof reste) > 0) {
    }
  }
  ecrivain.join();
  ASSERT_EQ(lus, envoye.size());
  EXPECT_EQ(recu.left(lus), envoye);
  // At the end of the data a whole read answers what there was.
  EXPECT_EQ(LisTout(lecture.Donne(), recu.data(), 10), 0);
  EXPECT_EQ(LisTout(-1, recu.data(), 10), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(RoutinesDescripteur, AWholeWriteGivesEveryByteThroughSignalsAndShortCounts) {
  int tube[2];
  ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
  Descripteur lecture(tube[0]);
  Descripteur ecriture(tube[1]);
  // Four times the pipe's room: the writes block, are interrupted, and return short.
  QByteArray const envoye = Motif(4 * ::fcntl(tube[1], F_GETPIPE_SZ));
  QByteArray recu;
  std::thread lecteur([&] {
    // Slowly: the writer finds the pipe full and waits with nothing written.
    char morceau[4096];
    ssize_t n;
    while ((n = ::read(lecture.Donne(), morceau, sizeof morceau)) != 0) {
      if (n > 0) {
        recu.append(morceau, n);
        std::this_thread::sleep_for(2ms);
      }
    }
  });
  {
    Interruptions const interruptions(::pthread_self());
    EXPECT_TRUE(EcrisTout(ecriture.Donne(), envoye.constData(), envoye.size()));
  }
  ecriture.Ferme();
  lecteur.join();
  EXPECT_EQ(recu, envoye);
}

TEST(RoutinesDescripteur, PositionedReadsAndWritesLeaveTheOffsetAlone) {
  QTemporaryDir dossier;
  Descripteur const fichier(
      ::open(QFile::encodeName(dossier.filePath("f")).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_TRUE(fichier.EstOuvert());
  ASSERT_TRUE(EcrisTout(fichier.Donne(), "debut", 5));
  ASSERT_TRUE(EcrisToutA(fichier.Donne(), "milieu", 6, 100));
  EXPECT_EQ(::lseek(fichier.Donne(), 0, SEEK_CUR), 5);
  char lu[16] = {};
  EXPECT_EQ(LisToutA(fichier.Donne(), lu, 6, 100), 6);
  EXPECT_STREQ(lu, "milieu");
  // Past the end, what there is; the hole in between reads as zeros.
  EXPECT_EQ(LisToutA(fichier.Donne(), lu, 16, 98), 8);
  EXPECT_EQ(QByteArray(lu, 8), QByteArray("\0\0milieu", 8));
  EXPECT_EQ(::lseek(fichier.Donne(), 0, SEEK_CUR), 5);
}

TEST(RoutinesDescripteur, AWriteThatCannotGoOnAnswersTheSystemsReason) {
  outils_descripteurs::Tmpfs const plein("size=4k");
  Descripteur const fichier(::open(plein.Octets("f").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_TRUE(fichier.EstOuvert());
  QByteArray const trop = Motif(64 * 1024);
  EXPECT_FALSE(EcrisTout(fichier.Donne(), trop.constData(), trop.size()));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(DonneTexteErreur(ENOSPC), QStringLiteral("No space left on device"));
}

TEST(RoutinesDescripteur, OpeningAFifoIsTriedAgainWhenASignalInterruptsIt) {
  QTemporaryDir dossier;
  QByteArray const fifo = QFile::encodeName(dossier.filePath("fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  Descripteur const dossierOuvert = outils_descripteurs::OuvreDossier(dossier.path());
  // Opening for writing waits for a reader, who comes once the opening has been interrupted
  // and stays until it has ended either way.
  std::atomic<bool> ouvert = false;
  std::thread lecteur([&] {
    std::this_thread::sleep_for(50ms);
    Descripteur const lecture(::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_TRUE(lecture.EstOuvert());
    while (!ouvert) {
      std::this_thread::sleep_for(1ms);
    }
  });
  Descripteur ecriture;
  {
    Interruptions const interruptions(::pthread_self());
    ecriture = OuvreDans(dossierOuvert.Donne(), "fifo", O_WRONLY);
    ouvert = true;
    EXPECT_GT(interruptions.Envoyes(), 0);
  }
  EXPECT_TRUE(ecriture.EstOuvert()) << std::strerror(errno);
  EXPECT_NE(::fcntl(ecriture.Donne(), F_GETFD) & FD_CLOEXEC, 0);
  lecteur.join();
}

}  // namespace
