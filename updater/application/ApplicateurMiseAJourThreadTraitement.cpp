// ApplicateurMiseAJourThreadTraitement: the worker thread, handing its patches to the engine's
// applier with its cancel flag and its progress signal.
#include "ApplicateurMiseAJourThreadTraitement.h"

#include "BsPatch.h"
#include "FormatBsDiff40.h"

namespace {

// The patch applier's arguments: the program name, the old file, the new file, the patch.
constexpr int kNombreArgumentsBsPatch = 4;

}  // namespace

ApplicateurMiseAJourThreadTraitement::ApplicateurMiseAJourThreadTraitement(ControleurMiseAJour* controleur,
                                                                           QObject* parent)
    : QThread(parent), controleur(controleur) {}

void ApplicateurMiseAJourThreadTraitement::PriseAnnuleMiseAJour() {
  annulation = true;
}

qint64 ApplicateurMiseAJourThreadTraitement::offtin(unsigned char const* buf) {
  return FormatBsDiff40::LisEntier(buf);
}

int ApplicateurMiseAJourThreadTraitement::bspatch_main(int argc, char** argv) {
  if (argc != kNombreArgumentsBsPatch) {
    return kBsPatchNombreArguments;
  }
  return AppliqueBsPatch(argv[1], argv[2], argv[3], annulation, [this](qint64 position) {
    emit SignalEnvoieProgression(int(position), DonneTotalAffichable(position + totalCourant));
  });
}
