// Prints the program's own name and folder, as the general Qt routines see them, one
// per line in UTF-8: the tests run copies of it under chosen names and folders.
#include <cstdio>

#include "RoutinesGeneralesQt.h"

int main() {
  std::printf("%s\n%s\n", QString(RoutinesGeneralesQt::DonneNomApplication()).toUtf8().constData(),
              QString(RoutinesGeneralesQt::DonneDossierApplicationCourant()).toUtf8().constData());
  return 0;
}
