// Prints the two answers of the general Qt routines about 64 bits, "oui" or "non" on one
// line each: the tests run it under the kernel's 32-bit personality and the normal one.
#include <cstdio>

#include "RoutinesGeneralesQt.h"

namespace {

char const* Reponse(bool oui) {
  return oui ? "oui" : "non";
}

}  // namespace

int main() {
  std::printf("%s\n%s\n", Reponse(RoutinesGeneralesQt::EstOS64Bits()),
              Reponse(RoutinesGeneralesQt::EstProcessusNatifSelonNombreBits()));
  return 0;
}
