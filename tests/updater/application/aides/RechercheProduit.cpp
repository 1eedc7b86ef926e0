// Runs the search for the installed product, or the whole preparation before the
// confirmation, as the applying mode does, and prints what it found: a program of its own
// because the search may end the process, and because its own name is one of its sources.
//   RechercheProduit installation: the installation folder, its programs folder and program
//   RechercheProduit recherche: the product folder and the program's path after the search
//   RechercheProduit preparation: the answer of the preparation, then the four folders
#include <QApplication>
#include <QTextStream>

#include "RoutinesConnexionCalvoria.h"
#include "TraitementsCommun.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QString const mode = QApplication::arguments().value(1);
  QTextStream sortie(stdout);
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  if (mode == QLatin1String("installation")) {
    sortie << QString(RoutinesConnexionCalvoria::DonneDossierInstallationCalvoria()) << '\n'
           << QString(RoutinesConnexionCalvoria::DonneDossierCalvoria(false)) << '\n'
           << QString(RoutinesConnexionCalvoria::DonneDossierEtNomCalvoria(false)) << '\n';
  } else if (mode == QLatin1String("recherche")) {
    dossiers->TrouverOuDemanderRepertoireCalvoria();
    sortie << QString(dossiers->repertoireCalvoria) << '\n' << QString(dossiers->cheminExecutable) << '\n';
  } else if (mode == QLatin1String("preparation")) {
    bool const pret = dossiers->PreTraitements(0, "", "", 0, nullptr);
    sortie << (pret ? "vrai" : "faux") << '\n'
           << QString(dossiers->repertoireCalvoria) << '\n'
           << QString(dossiers->cheminExecutable) << '\n'
           << QString(dossiers->repertoireTemporaire) << '\n'
           << QString(dossiers->repertoireCopieDeSecurite) << '\n';
  } else {
    return 2;
  }
  return 0;
}
