// RoutinesTemps: the wall clock since the first call and the processor times, read from the
// system.
#include "RoutinesTemps.h"

#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The upper bound keeps 1000000 / n at 1 or more, so the division in DonneTempsAbsolu never has a
// zero divisor.
bool EstUniteValide(int n) {
  return n >= 1 && n <= 1000000;
}

timeval LisHorloge() {
  timeval instant{};
  gettimeofday(&instant, nullptr);
  return instant;
}

}  // namespace

std::uint64_t DonneTempsAbsolu(int n) {
  // Set once, at the first call, whatever thread makes it.
  static timeval const debut = LisHorloge();
  if (!EstUniteValide(n)) {
    return 0;
  }
  timeval const maintenant = LisHorloge();
  // The start's microseconds are not taken off: the count runs from the start of its second.
  std::int64_t const microsecondes =
      (static_cast<std::int64_t>(maintenant.tv_sec) - debut.tv_sec) * 1000000 + maintenant.tv_usec;
  // For n = 60 the divisor is 16666, so 1500000 microseconds give 90.
  return static_cast<std::uint64_t>(microsecondes) / static_cast<std::uint64_t>(1000000 / n);
}

// Multiplying first keeps the fraction of a second: 250 ticks at 100 per second with n = 1000 give
// 2500, not 2000. The product wraps at 32 bits, and topsParSeconde must not be 0.
std::int64_t DonneTempsProcessusSelonTops(std::uint64_t tops, int n, long topsParSeconde) {
  std::uint32_t const produit = static_cast<std::uint32_t>(tops) * static_cast<std::uint32_t>(n);
  return static_cast<std::int64_t>(produit / static_cast<std::uint64_t>(topsParSeconde));
}

std::int64_t DonneTempsProcessus(int n) {
  if (!EstUniteValide(n)) {
    return 0;
  }
  tms temps{};
  times(&temps);
  // Only user time is counted here, whereas DonneTempsThread adds system time.
  return DonneTempsProcessusSelonTops(static_cast<std::uint64_t>(temps.tms_utime), n, sysconf(_SC_CLK_TCK));
}

std::int32_t DonneTempsThreadSelonStat(char const* stat, int n) {
  // The command name in parentheses may hold blanks and ")": count from the last ")".
  char const* blanc = std::strrchr(stat, ')');
  if (blanc == nullptr || (blanc = std::strchr(blanc, ' ')) == nullptr) {
    return -1;
  }
  // The blank found above precedes the state, field 3; eleven more lead to field 14, the user
  // time, with the system time right after it.
  for (int i = 0; i < 11; ++i) {
    blanc = std::strchr(blanc + 1, ' ');
    if (blanc == nullptr) {
      return -1;
    }
  }
  char* fin = nullptr;
  long long const utilisateur = std::strtoll(blanc + 1, &fin, 10);
  if (fin == blanc + 1) {
    return -1;
  }
  char const* suite = fin;
  long long const systeme = std::strtoll(suite, &fin, 10);
  if (fin == suite) {
    return -1;
  }
  // Signed 32-bit arithmetic, wrapping rather than overflowing.
  std::uint32_t const produit = static_cast<std::uint32_t>(utilisateur + systeme) * static_cast<std::uint32_t>(n);
  return static_cast<std::int32_t>(produit) / 100;
}

std::int32_t DonneTempsThread(int n) {
  if (!EstUniteValide(n)) {
    return 0;
  }
  char chemin[260];
  std::snprintf(chemin, sizeof chemin, "/proc/%d/task/%d/stat", static_cast<int>(getpid()), static_cast<int>(gettid()));
  std::FILE* fichier = std::fopen(chemin, "r");
  if (fichier == nullptr) {
    return -1;
  }
  // The fields needed stand near the start of the line, so a cut tail does not matter.
  char texte[512];
  std::size_t const lus = std::fread(texte, 1, sizeof texte - 1, fichier);
  std::fclose(fichier);
  texte[lus] = '\0';
  return DonneTempsThreadSelonStat(texte, n);
}
