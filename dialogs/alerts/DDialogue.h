// The alert toolkit's vocabulary: the buttons of an alert (also its answer), the kinds of
// answer store, the optional receiver of an answer, and the one road every alert takes.
#pragma once

#include <QWidget>

#include "DAlerteInfo.h"
#include "UniChaine.h"

namespace DDialogue {

// Added to a message box in ascending order of value. 0 is the answer of an alert that showed
// no message box or that runs without blocking; 2 also answers the closing of a box without
// a named escape button.
enum eBoutons : unsigned int {
  kAucunBouton = 0,
  kBoutonOk = 0x1,
  kBoutonAnnuler = 0x2,
  kBoutonAppliquer = 0x4,
  kBoutonFermer = 0x8,
  kBoutonEnregistrer = 0x10,
  kBoutonToutEnregistrer = 0x20,
  kBoutonAide = 0x40,
  kBoutonOui = 0x80,
  kBoutonOuiPourTout = 0x100,
  kBoutonNon = 0x200,
  kBoutonNonPourTout = 0x400,
  kBoutonReessayer = 0x800,
  kBoutonIgnorer = 0x1000,
  // Adds no button.
  kBoutonReserve1 = 0x2000,
  kBoutonContinuer = 0x4000,
  kBoutonEssayer = 0x8000,
  // The five caller-labelled buttons; 0x20000 adds no button.
  kBoutonLibelle1 = 0x10000,
  kBoutonReserve2 = 0x20000,
  kBoutonLibelle2 = 0x40000,
  kBoutonLibelle3 = 0x80000,
  kBoutonLibelle4 = 0x100000,
  kBoutonLibelle5 = 0x200000
};

// The kind of store that remembers answers.
enum eTypStockeur : int {
  kStockeurParDefaut = 0,
  // Its message boxes carry the "do not show again" check box.
  kStockeurNePlusMAviser = 1
};

// Optional receiver of an alert's answer; a derived class sets the fields. The alert does
// not own it: it must outlive the alert, also an alert shown without blocking, whose
// answer arrives later.
class DAlerteReceveur : public DAlerteDeleguay {
 public:
  DAlerteReceveur();
  ~DAlerteReceveur() override;

  // Do nothing and answer -1.
  int TraiteDAlerte(DAlerteInfo const& info) override;
  int TraiteDAlerteRappel(DAlerteInfo const& info, UniChaine const& texte) override;
  // Called with the message identifier and the answer.
  virtual void TraiteReponse(int idMessage, eBoutons reponse) const = 0;

  int DonneIdMessage() const;
  Qt::WindowModality DonneModalite() const;
  bool EstModaliteApplicationForcee() const;
  bool EstAffichageNonModal() const;

 protected:
  // Handed back with the answer, so that one receiver can tell its alerts apart.
  int idMessage;
  // A Qt window modality: the box's when application modality is not forced.
  unsigned char modaliteFenetre;
  bool forceModaliteApplication;
  // The alert is shown without blocking even when its box is modal.
  bool affichageNonModal;
};

// Picks the window by the alert's type: transient alert (5), busy dialog (7), else a message
// box. A null GUID stands for an empty one. Answers 0, showing nothing, for an empty message,
// off the GUI thread, and while the application object has no windows.
int DAlerteInterne(QWidget* parent, DAlerteReceveur const* receveur, DAlerteInfo const& info, eTypStockeur typeStockeur,
                   UniChaine const* guid, int boutons, eBoutons defaut, eBoutons echappement, UniChaine const& libelle1,
                   UniChaine const& libelle2, UniChaine const& libelle3, UniChaine const& libelle4,
                   UniChaine const& libelle5);

}  // namespace DDialogue
