// Entry of tarnel: generates an update with -g and a description file, or applies an
// update file (as root, or by starting itself again as root).
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstring>

#include "GenerateurMiseAJour.h"
#include "ModeApplication.h"
#include "RoutinesGeneralesNoyauLinux.h"
#include "TraitementsCommun.h"

namespace {

constexpr char kOptionGeneration[] = "-g";
// "-g" and a description file alone need no window at all.
constexpr int kArgumentsGenerationSansFenetre = 3;
constexpr int kEntreesGeneration = 3;

}  // namespace

int main(int argc, char** argv) {
  bool const sansFenetre = argc == kArgumentsGenerationSansFenetre && std::strcmp(argv[1], kOptionGeneration) == 0;
  QCoreApplication* const application = sansFenetre ? new QCoreApplication(argc, argv) : new QApplication(argc, argv);
  if (!sansFenetre) {
    ModeApplication::PrepareInterface();
  }

  // Qt's own options are gone from this list.
  QStringList const arguments = QCoreApplication::arguments();
  int statut = 0;
  if (arguments.size() >= kEntreesGeneration && arguments.at(1) == QLatin1String(kOptionGeneration)) {
    GenerateurMiseAJour::CreeGenerateurMiseAJour(arguments.at(2), nullptr);
    GenerateurMiseAJour::Instance()->LanceGeneration();
    statut = QCoreApplication::exec();
  } else if (!DonneEstAdministrateur()) {
    return ModeApplication::RelanceEnRoot(arguments);
  } else {
    statut = ModeApplication::ExecuteEnRoot(arguments);
  }
  delete application;
  TraitementsCommun::Detruis();
  return statut;
}
