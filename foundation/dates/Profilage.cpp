// Profilage: the profiling marks, empty in this build.
#include "Profilage.h"

#include <cstdint>
#include <map>

#include "RoutinesTemps.h"

namespace {

// Keeps a start time per identifier and gives the time elapsed since, but this switch is false, so
// starting a mark stores nothing and ending one answers -1.
constexpr bool kProfilageActif = false;
constexpr int kMillisecondes = 1000;

// The marks, for one thread.
std::map<int, std::int64_t> gPileTemps;

std::int64_t Maintenant() {
  return static_cast<std::int64_t>(DonneTempsAbsolu(kMillisecondes));
}

}  // namespace

bool DonneSiPeutProfiler() {
  return kProfilageActif;
}

void DebuteTempsPourProfilage(int id) {
  if (DonneSiPeutProfiler()) {
    gPileTemps[id] = Maintenant();
  }
}

int TermineTempsPourProfilage(int id) {
  if (!DonneSiPeutProfiler()) {
    return -1;
  }
  auto const marque = gPileTemps.find(id);
  if (marque == gPileTemps.end()) {
    return -1;
  }
  // Computed before the erase, which invalidates the iterator.
  std::int64_t const ecoule = Maintenant() - marque->second;
  gPileTemps.erase(marque);
  return static_cast<std::int32_t>(ecoule);
}

StJournal::StJournal(char const* texte) : texte(texte) {}

StJournal::~StJournal() = default;
