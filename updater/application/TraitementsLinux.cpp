// TraitementsLinux: the Linux answers of the folder-handling object.
#include "TraitementsLinux.h"

bool TraitementsLinux::PreTraitements(int, char const*, char const*, long long, ControleurMiseAJour* controleur) {
  TrouverOuDemanderRepertoireCalvoria();
  CalculeLesRepertoires();
  // The preparation removes the sibling folders and the worker copies and swaps the product:
  // a folder that is missing, the root or a sibling itself would lose the user's product.
  if (!EstRepertoireCalvoriaUtilisable()) {
    MessageEchec(DonneTexteDossierIntrouvable());
    return false;
  }
  return PrepareLesRepertoires(nullptr, nullptr, controleur);
}

bool TraitementsLinux::PostTraitements(bool) {
  return true;
}

UniChaine TraitementsLinux::DonneVersionCalvoria(UniChaine const&) const {
  return UniChaine(QStringLiteral("0"));
}
