// The wrapped unlinkat of the applying mode's tests.
#include "AttenteEffacementTest.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// Delays removals of one chosen entry name: the wrapper asks whether the name is armed, counts the
// call, polls until released or out of time, then does the real removal. The mutex guards the name
// and the first-only choice, while atomics carry the rest between threads.
extern "C" int __real_unlinkat(int, char const*, int);

namespace {

std::mutex verrou;
QByteArray nomArme;
std::atomic<bool> arme = false;
std::atomic<bool> liberee = false;
std::atomic<int> attentes = 0;
std::atomic<int> delai = 0;
bool premiere = false;
constexpr auto kPause = std::chrono::milliseconds(1);
constexpr int kPausesMax = 10000;

bool EstArme(char const* nom) {
  if (!arme) {
    return false;
  }
  std::lock_guard const garde(verrou);
  // Compared whole with the name given to unlinkat: with "f" armed, a call for "d/f" passes
  // unheld.
  if (nomArme != nom) {
    return false;
  }
  if (premiere) {
    arme = false;
  }
  return true;
}

}  // namespace

extern "C" int __wrap_unlinkat(int dossier, char const* nom, int drapeaux) {
  if (EstArme(nom)) {
    ++attentes;
    QElapsedTimer attente;
    attente.start();
    // With a delay of 0 the loop ends at once, yet the removal has been counted.
    while (!liberee && attente.elapsed() < delai) {
      std::this_thread::sleep_for(kPause);
    }
  }
  return __real_unlinkat(dossier, nom, drapeaux);
}

namespace outils_attente_effacement {

void Arme(QByteArray const& nom, int delaiMs, bool premiereSeulement) {
  std::lock_guard const garde(verrou);
  nomArme = nom;
  premiere = premiereSeulement;
  attentes = 0;
  delai = delaiMs;
  liberee = false;
  arme = true;
}

bool AttendsDebut() {
  for (int n = 0; n < kPausesMax && attentes == 0; n++) {
    std::this_thread::sleep_for(kPause);
  }
  return attentes > 0;
}

void Libere() {
  // Disarming keeps later removals from matching; the release flag then ends the loops already
  // waiting.
  arme = false;
  liberee = true;
}

int DonneAttentes() {
  return attentes;
}

}  // namespace outils_attente_effacement
