// RoutinesConnexionCalvoria: where the installed product lies, read from the running
// program's name, the user's and the system's configuration files or the default folder.
#pragma once

#include <QList>
#include <QString>

#include "UniChaine.h"

namespace RoutinesConnexionCalvoria {

// "Calvoria8", the product's program.
UniChaine DonneNomCalvoria();
// The installation folder; the configuration files are read anew at each call.
UniChaine DonneDossierInstallationCalvoria();
// The programs folder of the installation ("Programmes32" when 32-bit, else "Programmes64");
// empty when it does not exist.
UniChaine DonneDossierCalvoria(bool enTrenteDeuxBits);
// The product's program in that folder; "/Calvoria8" when the folder does not exist.
UniChaine DonneDossierEtNomCalvoria(bool enTrenteDeuxBits);

// The user's product folder: home + ".calvoria/8.0".
UniChaine DonneDossierUtilisateurCalvoria();
// The same as Latin-1 bytes with a final NUL; the buffer must hold the home folder's path
// and 15 bytes more.
void DonneDossierUtilisateurCalvoria(char* tampon);
UniChaine DonneDossierTexteurs();
UniChaine DonneDossierAffichageDictionnaires();
// The user's extensions, relative to the home folder, then the installation's.
QList<UniChaine> DonneDossiersExtensions();

// The product's own windows are not reached from here: these do nothing or answer false.
// Each argument is the product's own, and none is read.
void OuvreAProposCalvoria(QString argument);
void OuvrePreferences(QString argument);
void OuvreDictionnairePersonnel(QString argument);
void AfficheCacheFenetresCalvoria(bool afficher, QString argument);
void NouveauDocumentInterne(QString argument);
bool DonneDialogModalOuvert(QString argument);
bool CalvoriaEnUtilisation();
bool QuitterCalvoria();

}  // namespace RoutinesConnexionCalvoria
