// The update controller's singleton, its cursor over the actions, the sum of the final
// sizes and the writing of an update in the generating mode.
#include "ControleurMiseAJour.h"

const char ControleurMiseAJour::Action::eActionsStr[6][32] = {"Aucune",     "DetruitFichier", "DetruitRepertoire",
                                                              "Difference", "CreeRepertoire", "CreeFichier"};

ControleurMiseAJour* ControleurMiseAJour::instance = nullptr;

ControleurMiseAJour::ControleurMiseAJour() : curseur(actions.end()) {}

ControleurMiseAJour* ControleurMiseAJour::Instance() {
  if (instance == nullptr) {
    instance = new ControleurMiseAJour;
  }
  return instance;
}

bool ControleurMiseAJour::DonneProchaineAction(Action& action) {
  if (curseur == actions.end()) {
    return false;
  }
  action = *curseur;
  ++curseur;
  return true;
}

int ControleurMiseAJour::DonneSommeTaillesPost() const {
  // Summed unsigned so that an overflow wraps as a 32-bit signed sum would.
  std::uint32_t somme = 0;
  for (Action const& action : actions) {
    somme += static_cast<std::uint32_t>(action.tailleFinale);
  }
  return static_cast<std::int32_t>(somme);
}

void ControleurMiseAJour::AjouteAction(Action::eActions type, UniChaine nom, unsigned short permissions,
                                       unsigned long long reserve, int tailleInitiale, int tailleFinale, int crcInitial,
                                       int crcFinal, int taillePatch, int positionPatch) {
  Action action;
  action.type = type;
  action.nom = nom;
  action.permissions = permissions;
  action.reserve = reserve;
  action.tailleInitiale = tailleInitiale;
  action.tailleFinale = tailleFinale;
  action.crcInitial = static_cast<std::uint32_t>(crcInitial);
  action.crcFinal = static_cast<std::uint32_t>(crcFinal);
  action.taillePatch = taillePatch;
  action.positionPatch = positionPatch;
  actions.push_back(action);
}

bool ControleurMiseAJour::CreeMiseAJour(UniChaine* nonEcrit) {
  // std::list::sort is stable: equal kinds and patch lengths keep their order of arrival.
  actions.sort([](Action const& a, Action const& b) {
    return a.type < b.type || (a.type == b.type && a.taillePatch > b.taillePatch);
  });
  // The data file first: writing it records the patch offsets that the control file holds.
  bool const donneesEcrites = CreeFichierDonnees();
  bool const controleEcrit = CreeFichierControle();
  if (nonEcrit != nullptr && !(controleEcrit && donneesEcrites)) {
    *nonEcrit = !controleEcrit ? cheminControle : cheminDonnees;
  }
  return controleEcrit && donneesEcrites;
}
