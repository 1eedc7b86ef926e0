// The wrapped copy_file_range of the applying mode's tests.
#include "AttenteCopieTest.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// Stands in for copy_file_range in the test program: an armed call is held in a polling loop until
// released, then passed on unchanged, with three atomics linking the test's thread and the copying
// one.
extern "C" ssize_t __real_copy_file_range(int, off64_t*, int, off64_t*, size_t, unsigned);

namespace {

std::atomic<bool> arme = false;
std::atomic<bool> commencee = false;
std::atomic<bool> liberee = false;
constexpr auto kPause = std::chrono::milliseconds(1);
constexpr int kPausesMax = 10000;

}  // namespace

extern "C" ssize_t __wrap_copy_file_range(int entree, off64_t* depuis, int sortie, off64_t* vers, size_t taille,
                                          unsigned drapeaux) {
  // The exchange tests and disarms in one step, so one arming holds a single call even when
  // several threads copy.
  if (arme.exchange(false)) {
    commencee = true;
    while (!liberee) {
      std::this_thread::sleep_for(kPause);
    }
  }
  return __real_copy_file_range(entree, depuis, sortie, vers, taille, drapeaux);
}

namespace outils_attente {

void Arme() {
  commencee = false;
  liberee = false;
  // Set last, so that a copy seeing it finds the earlier release already cleared.
  arme = true;
}

bool AttendsDebut() {
  for (int n = 0; n < kPausesMax && !commencee; n++) {
    std::this_thread::sleep_for(kPause);
  }
  return commencee;
}

void Libere() {
  liberee = true;
}

}  // namespace outils_attente
