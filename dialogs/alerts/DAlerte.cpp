// DAlerte: the entry points, each building its alert description and handing it to the one
// road that every alert takes.
#include "DAlerte.h"

#include "StockageReponse.h"

// The plain form has a single OK button, which is therefore also both the default and the escape
// choice. It passes no receiver and five null labels.
int DAlerte(QWidget* parent, DAlerteInfo const& info) {
  return DDialogue::DAlerteInterne(parent, nullptr, info, DDialogue::kStockeurParDefaut, nullptr, DDialogue::kBoutonOk,
                                   DDialogue::kBoutonOk, DDialogue::kBoutonOk, kUniChaineNulle, kUniChaineNulle,
                                   kUniChaineNulle, kUniChaineNulle, kUniChaineNulle);
}

int DAlerte(QWidget* parent, DAlerteInfo const& info, int boutons, DDialogue::eBoutons defaut,
            DDialogue::eBoutons echappement, UniChaine const& libelle1, UniChaine const& libelle2,
            UniChaine const& libelle3, UniChaine const& libelle4, UniChaine const& libelle5,
            DDialogue::DAlerteReceveur const* receveur) {
  // The null before the buttons is the guid slot: only DAlerteRappel fills it, together with a
  // storage type of the caller's choosing.
  return DDialogue::DAlerteInterne(parent, receveur, info, DDialogue::kStockeurParDefaut, nullptr, boutons, defaut,
                                   echappement, libelle1, libelle2, libelle3, libelle4, libelle5);
}

int DAlerte(QWidget* parent, DAlerteInfo const& info, int boutons, DDialogue::eBoutons defaut,
            DDialogue::eBoutons echappement, DDialogue::DAlerteReceveur const* receveur) {
  // The five null labels select the overload above, so this call does not come back here.
  return DAlerte(parent, info, boutons, defaut, echappement, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle,
                 kUniChaineNulle, kUniChaineNulle, receveur);
}

// The guid is taken by value and its address handed on, so that pointer is valid only until this
// call returns; nothing down the road may keep it.
int DAlerteRappel(QWidget* parent, DAlerteInfo const& info, DDialogue::eTypStockeur typeStockeur, UniChaine guid,
                  int boutons, DDialogue::eBoutons defaut, DDialogue::eBoutons echappement, UniChaine const& libelle1,
                  UniChaine const& libelle2, UniChaine const& libelle3, UniChaine const& libelle4,
                  UniChaine const& libelle5, DDialogue::DAlerteReceveur const* receveur) {
  return DDialogue::DAlerteInterne(parent, receveur, info, typeStockeur, &guid, boutons, defaut, echappement, libelle1,
                                   libelle2, libelle3, libelle4, libelle5);
}

int DAlerteErreur(QWidget* parent, DAlerteInfoErreur const& info) {
  // With two arguments this takes the OK-only form, so an error alert offers no other button.
  return DAlerte(parent, info);
}

void DAlerteOublieToutesLesReponses(DDialogue::eTypStockeur typeStockeur) {
  // No guid is passed: the reset covers the given storage type, not one alert.
  StockageReponse::ReinitialiseToutLeStockeur(typeStockeur);
}

void DAlerteCentrageNatif(unsigned long, DAlerteInfo const&) {}
