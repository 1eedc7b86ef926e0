// TraitementsLinux: the Linux part of the folder-handling object, the only one there is.
// It adds no state of its own.
#pragma once

#include "TraitementsCommun.h"

class TraitementsLinux : public TraitementsCommun {
 public:
  bool PreTraitements(int indicateur, char const* versionSource, char const* versionDestination,
                      long long reserveEntete, ControleurMiseAJour* controleur) override;
  bool PostTraitements(bool reussi) override;
  // "0": an installed product always answers on Linux.
  UniChaine DonneVersionCalvoria(UniChaine const& cheminProgramme) const override;
};
