// Entry of tarnel: generates an update with -g and a description file, or applies an
// update file (as root, or by starting itself again as root).
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "DisponibiliteEcranX.h"
#include "GenerateurMiseAJour.h"
#include "ModeApplication.h"
#include "RoutinesGeneralesNoyauLinux.h"
#include "TraitementsCommun.h"

namespace {

constexpr char kOptionGeneration[] = "-g";
// "-g" and a description file alone need no window at all.
constexpr int kArgumentsGenerationSansFenetre = 3;
constexpr int kEntreesGeneration = 3;
constexpr int kStatutSansEcran = 1;
char const kMessageSansEcran[] =
    "tarnel : aucun écran X n'est disponible (DISPLAY) ; appliquer une mise à jour demande un écran.\n";

bool DemandeGeneration(int argc, char** argv) {
  return argc >= kEntreesGeneration && std::strcmp(argv[1], kOptionGeneration) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool const generation = DemandeGeneration(argc, argv);
  bool sansFenetre = generation && argc == kArgumentsGenerationSansFenetre;
  // Without a display Qt would abort the program. A generation asked for with further
  // arguments needs no window either.
  if (!sansFenetre && EstEcranXIndisponible(argc, argv)) {
    if (!generation) {
      std::fputs(kMessageSansEcran, stderr);
      return kStatutSansEcran;
    }
    sansFenetre = true;
  }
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
