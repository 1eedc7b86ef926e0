// GenereSousRacine: the generating mode run with a chosen folder as "/" (chroot), so that a
// test can give it the system's root as a tree's root without the machine's own files.
// Usage: GenereSousRacine FOLDER DESCRIPTION, the description's path as seen from FOLDER.
#include <QCoreApplication>

#include <unistd.h>

#include "GenerateurMiseAJour.h"

namespace {

constexpr int kArguments = 3;
constexpr int kStatutRacineImpossible = 2;

}  // namespace

int main(int argc, char** argv) {
  // The application reads the locale before the folder hides the system's locale files.
  QCoreApplication application(argc, argv);
  if (argc != kArguments || ::chroot(argv[1]) != 0 || ::chdir("/") != 0) {
    return kStatutRacineImpossible;
  }
  GenerateurMiseAJour::CreeGenerateurMiseAJour(QString::fromLocal8Bit(argv[2]), nullptr);
  GenerateurMiseAJour::Instance()->LanceGeneration();
  return QCoreApplication::exec();
}
