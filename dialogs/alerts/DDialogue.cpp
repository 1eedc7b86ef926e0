// DDialogue: the one road of every alert, from the silent and windowless cases to the message
// box run on the GUI thread, and the receiver of an answer.
#include "DDialogue.h"

#include <QApplication>
#include <QPixmap>

#include "DAlerteEphemere.h"
#include "DDialogueAbs.h"
#include "DDialogueProgressionInfinie.h"
#include "RoutinesFenetre.h"
#include "RoutinesGeneralesGuiLinux.h"
#include "StockageReponse.h"

namespace DDialogue {

namespace {

char const* const kImageAlerteEphemere = ":/Images/calvoria_32";
constexpr int kIdMessageParDefaut = -1;
// Cannot be confused with an answer: button values are 0 or a single bit.
constexpr int kReponseIgnoree = -1;

}  // namespace

DAlerteReceveur::DAlerteReceveur()
    : idMessage(kIdMessageParDefaut),
      modaliteFenetre(Qt::WindowModal),
      forceModaliteApplication(false),
      affichageNonModal(false) {}

DAlerteReceveur::~DAlerteReceveur() = default;

int DAlerteReceveur::TraiteDAlerte(DAlerteInfo const&) {
  return kReponseIgnoree;
}

int DAlerteReceveur::TraiteDAlerteRappel(DAlerteInfo const&, UniChaine const&) {
  return kReponseIgnoree;
}

int DAlerteReceveur::DonneIdMessage() const {
  return idMessage;
}

Qt::WindowModality DAlerteReceveur::DonneModalite() const {
  // The field is a plain byte, so a derived class must put a valid Qt::WindowModality value in it;
  // the cast checks nothing.
  return static_cast<Qt::WindowModality>(modaliteFenetre);
}

bool DAlerteReceveur::EstModaliteApplicationForcee() const {
  return forceModaliteApplication;
}

bool DAlerteReceveur::EstAffichageNonModal() const {
  return affichageNonModal;
}

int DAlerteInterne(QWidget* parent, DAlerteReceveur const* receveur, DAlerteInfo const& info, eTypStockeur typeStockeur,
                   UniChaine const* guid, int boutons, eBoutons defaut, eBoutons echappement, UniChaine const& libelle1,
                   UniChaine const& libelle2, UniChaine const& libelle3, UniChaine const& libelle4,
                   UniChaine const& libelle5) {
  // Tested before AssureApplication, so an empty message does not create an application object.
  if (info.DonneMessage().EstVide()) {
    return kAucunBouton;
  }
  // Widgets live on the GUI thread only, and a windowless application cannot have any.
  if (!RoutinesGeneralesGuiLinux::EstThreadGraphique() || DDialogueAbs::AssureApplication() == nullptr) {
    return kAucunBouton;
  }
  // Buttons, labels, store and receiver play no part in this branch or the next: the receiver is
  // not told of these alerts.
  if (info.DonneTypeDialogue() == DAlerteInfo::kDialogueAlerteFugitive) {
    DAlerteEphemere::Affiche(parent, info, QPixmap(kImageAlerteEphemere));
    return kAucunBouton;
  }
  if (info.DonneTypeDialogue() == DAlerteInfo::kDialogueOccupay) {
    auto* patience = new DDialogueProgressionInfinie(parent, info.DonneMessage(), info.DonneExplication());
    // Sized first: centred on the screen, a window never shown would count as 640 x 480.
    patience->adjustSize();
    RoutinesFenetre::CentrageWidgetDansParentOuEcran(patience, false);
    patience->show();
    return kAucunBouton;
  }
  StockageReponse* stockage = StockageReponse::Instance(typeStockeur, guid != nullptr ? *guid : UniChaine());
  // Not deleted here, since it goes away with its box. The pointer must not be used once
  // ExecuteDialogue has returned.
  auto* dialogue = new DDialogueAbs(parent, receveur, info, stockage, static_cast<unsigned int>(boutons), defaut,
                                    echappement, libelle1, libelle2, libelle3, libelle4, libelle5);
  return dialogue->ExecuteDialogue();
}

}  // namespace DDialogue
