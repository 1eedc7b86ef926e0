// Tests of the time routines: the wall clock by unit, and the processor times of the process
// and the thread.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "RoutinesTemps.h"

namespace {

std::uint64_t MillisecondesDansLaSeconde() {
  timeval maintenant{};
  gettimeofday(&maintenant, nullptr);
  return static_cast<std::uint64_t>(maintenant.tv_usec) / 1000;
}

// Burns processor time in the calling thread until the reading grows by at least `ecart`.
template <typename Lecture>
bool TravailleJusquA(Lecture lecture, std::int64_t ecart) {
  std::int64_t const depart = lecture();
  // The atomic makes each multiplication a real store, so the loop can't be optimised away. The 20
  // second limit runs on the steady clock: a reading that never moves gives false instead of a
  // hang.
  std::atomic<std::uint64_t> calcul{1};
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limite) {
    for (int i = 0; i < 100000; ++i) {
      calcul = calcul * 6364136223846793005ULL + 1;
    }
    if (lecture() - depart >= ecart) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(RoutinesTemps, TempsAbsoluCompteDepuisLeDebutDeLaSeconde) {
  // The start's microseconds are not taken off, so every reading in milliseconds ends
  // with the milliseconds of the current second, the first reading included.
  for (int essai = 0; essai < 5; ++essai) {
    // The reading must lie between the two bracketing values. With 998 before and 3 after, the
    // order means nothing, so that try is dropped.
    std::uint64_t const avant = MillisecondesDansLaSeconde();
    std::uint64_t const lecture = DonneTempsAbsolu(1000) % 1000;
    std::uint64_t const apres = MillisecondesDansLaSeconde();
    if (apres < avant) {
      continue;  // the second turned over between the readings
    }
    EXPECT_GE(lecture, avant);
    EXPECT_LE(lecture, apres);
    return;
  }
  ADD_FAILURE() << "the second turned over at every try";
}

TEST(RoutinesTemps, TempsAbsoluSelonLUnite) {
  std::uint64_t const microsecondes = DonneTempsAbsolu(1000000);
  std::uint64_t const secondes = DonneTempsAbsolu(1);
  std::uint64_t const soixantiemes = DonneTempsAbsolu(60);
  std::uint64_t const microsecondesApres = DonneTempsAbsolu(1000000);
  // The unit readings are taken between two microsecond readings, so each quotient must fall
  // between the quotients of those two.
  EXPECT_GE(secondes, microsecondes / 1000000);
  EXPECT_LE(secondes, microsecondesApres / 1000000);
  // A sixtieth is 16666 microseconds, the integer quotient.
  EXPECT_GE(soixantiemes, microsecondes / 16666);
  EXPECT_LE(soixantiemes, microsecondesApres / 16666);

  std::uint64_t const debut = DonneTempsAbsolu(1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::uint64_t const fin = DonneTempsAbsolu(1000);
  EXPECT_GE(fin - debut, 300u);
  EXPECT_LT(fin - debut, 5000u);
}

TEST(RoutinesTemps, UniteHorsLimitesDonneZero) {
  for (int n : {0, -1, 1000001}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DonneTempsAbsolu(n), 0u);
    EXPECT_EQ(DonneTempsProcessus(n), 0);
    EXPECT_EQ(DonneTempsThread(n), 0);
  }
}

// Expected values follow tops * n, reduced to 32 unsigned bits, then divided by parSeconde with
// truncation: 250 * 1 / 100 gives 2.
TEST(RoutinesTemps, TempsProcessusSurTrenteDeuxBits) {
  struct Cas {
    std::uint64_t tops;
    int n;
    long parSeconde;
    std::int64_t attendu;
  };
  Cas const cas[] = {
      {250, 1000, 100, 2500},
      {250, 1, 100, 2},
      {4294967, 1000, 100, 42949670},
      // 4294968 * 1000 passes 2^32 and wraps to 704.
      {4294968, 1000, 100, 7},
      // Only the low 32 bits of the tick count are kept.
      {(std::uint64_t(1) << 32) + 250, 1000, 100, 2500},
      {1000, 1000, 1000, 1000},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.tops);
    EXPECT_EQ(DonneTempsProcessusSelonTops(c.tops, c.n, c.parSeconde), c.attendu);
  }
}

// Counting starts after the last closing parenthesis, because the name may hold blanks and
// parentheses. User and system ticks are added: (250 + 30) * 1000 / 100 = 2800. The product wraps
// as a signed number here: 3000000 * 1000 becomes -1294967296, and a hundredth of it is -12949672.
// If either tick field is missing, the answer is -1.
TEST(RoutinesTemps, TempsThreadLuDansLaLigneStat) {
  struct Cas {
    char const* nom;
    char const* stat;
    int n;
    std::int32_t attendu;
  };
  Cas const cas[] = {
      {"plain", "4242 (tarnel) R 1 4242 4242 0 -1 4194560 120 0 0 0 250 30 0 0 20 0 1 0 100 0 0", 1000, 2800},
      {"name with blanks and parentheses", "7 (a) b (c) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14", 1000, 230},
      {"hundredths", "1 (x) S 0 0 0 0 0 0 0 0 0 0 7 5 0", 100, 12},
      {"wraps in 32 bits", "1 (x) S 0 0 0 0 0 0 0 0 0 0 3000000 0 0", 1000, -12949672},
      {"no parenthesis", "1 x S 0 0 0 0 0 0 0 0 0 0 7 5 0", 1000, -1},
      {"cut before the user time", "1 (x) S 0 0 0 0 0 0 0 0 0 0", 1000, -1},
      {"cut after the user time", "1 (x) S 0 0 0 0 0 0 0 0 0 0 7", 1000, -1},
      {"empty", "", 1000, -1},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(DonneTempsThreadSelonStat(c.stat, c.n), c.attendu);
  }
}

TEST(RoutinesTemps, TempsProcesseurCroitAvecLeTravail) {
  EXPECT_GE(DonneTempsProcessus(1000), 0);
  EXPECT_TRUE(TravailleJusquA([] { return DonneTempsProcessus(1000); }, 50));

  std::int32_t debutThread = -1;
  bool threadTravaille = false;
  std::int32_t reposThread = -1;
  std::thread travailleur([&] {
    debutThread = DonneTempsThread(1000);
    threadTravaille = TravailleJusquA([] { return DonneTempsThread(1000); }, 50);
  });
  travailleur.join();
  // This thread starts after the other has used at least 50 ms, so a reading that counted the
  // whole process would fail the upper bound.
  std::thread repos([&] { reposThread = DonneTempsThread(1000); });
  repos.join();
  EXPECT_GE(debutThread, 0);
  EXPECT_TRUE(threadTravaille);
  // A new thread's count starts from its own beginning.
  EXPECT_GE(reposThread, 0);
  EXPECT_LT(reposThread, 50);
}
