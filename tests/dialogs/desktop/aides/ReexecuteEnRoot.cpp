// Becomes, as the superuser, the program named by its first argument with the arguments
// that follow, for the tests of running a command as root in place of the current process.
#include <QCoreApplication>
#include <QStringList>

#include "RoutinesGeneralesGuiLinux.h"

// The status when no front-end was found, where the process stays itself.
constexpr int kStatutSansDemandeur = 2;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList const arguments = QCoreApplication::arguments();
  RoutinesGeneralesGuiLinux::ReexecuteCommandeEnRoot(arguments.value(1), arguments.mid(2));
  return kStatutSansDemandeur;
}
