// GenereSousRacine: the generating mode run with a chosen folder as "/" (chroot), so that a
// test can give it the system's root as a tree's root without the machine's own files.
// Usage: GenereSousRacine FOLDER DESCRIPTION, the description's path as seen from FOLDER.
#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include "GenerateurMiseAJour.h"

namespace {

constexpr int kArguments = 3;
constexpr int kStatutRacineImpossible = 2;

}  // namespace

int main(int argc, char** argv) {
  // The application reads the locale before the folder hides the system's locale files.
  QCoreApplication application(argc, argv);
  // The machine's root, to go back to once the generation has ended: what runs at exit (the
  // checking build's leak check reads /proc) sees the machine again.
  int const racine = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (argc != kArguments || racine < 0 || ::chroot(argv[1]) != 0 || ::chdir("/") != 0) {
    return kStatutRacineImpossible;
  }
  GenerateurMiseAJour::CreeGenerateurMiseAJour(QString::fromLocal8Bit(argv[2]), nullptr);
  GenerateurMiseAJour::Instance()->LanceGeneration();
  int const statut = QCoreApplication::exec();
  if (::fchdir(racine) != 0 || ::chroot(".") != 0) {
    return kStatutRacineImpossible;
  }
  return statut;
}
