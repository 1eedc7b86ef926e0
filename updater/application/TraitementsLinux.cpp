// TraitementsLinux: the Linux answers of the folder-handling object.
#include "TraitementsLinux.h"

#include <QFileInfo>

#include "RoutinesRepertoire.h"

bool TraitementsLinux::PreTraitements(int, char const*, char const*, long long, ControleurMiseAJour*) {
  // Until the search for the product and the removal of leftovers are built, an update goes
  // on only from a product folder already set, with no sibling folder in the way.
  if (repertoireCalvoria.EstVide()) {
    return false;
  }
  CalculeLesRepertoires();
  return RoutinesRepertoire::RepertoireExiste(repertoireCalvoria) &&
         !QFileInfo::exists(QString(repertoireTemporaire)) && !QFileInfo::exists(QString(repertoireCopieDeSecurite));
}

bool TraitementsLinux::PostTraitements(bool) {
  return true;
}

UniChaine TraitementsLinux::DonneVersionCalvoria(UniChaine const&) const {
  return UniChaine(QStringLiteral("0"));
}
