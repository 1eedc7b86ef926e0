// PausesCompteesTest: the counting pause that stands in for RoutinesGeneralesQt::FaisDodo.
#include "PausesCompteesTest.h"

#include <mutex>

namespace {

std::mutex gVerrou;
QList<int> gPauses;
std::function<void(int)> gAction;

}  // namespace

namespace pauses_comptees {

void Remets() {
  std::lock_guard const garde(gVerrou);
  gPauses.clear();
  gAction = nullptr;
}

QList<int> DonnePauses() {
  std::lock_guard const garde(gVerrou);
  return gPauses;
}

void MetsAChaquePause(std::function<void(int)> action) {
  std::lock_guard const garde(gVerrou);
  gAction = std::move(action);
}

}  // namespace pauses_comptees

// What the calls of RoutinesGeneralesQt::FaisDodo(int) reach in the programs linked with
// --wrap for it.
extern "C" void __wrap__ZN19RoutinesGeneralesQt8FaisDodoEi(int millisecondes) {
  std::function<void(int)> action;
  int numero = 0;
  {
    std::lock_guard const garde(gVerrou);
    gPauses.append(millisecondes);
    numero = int(gPauses.size());
    action = gAction;
  }
  if (action) {
    action(numero);
  }
}
