// Raises the X11 window whose identifier it is given, through the window routines, in a
// process that has no Qt application object; the window tests then look at the X server.
//
// SouleveFenetre IDENTIFIANT
#include <cstdlib>

#include "RoutinesFenetre.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(std::strtoul(argv[1], nullptr, 0));
  return 0;
}
