// Folder routines: editing folder paths, existence, creation and removal, the standard
// folders, temporary names, recursive listings and sizes, the recursive copy and removal.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "UniChaine.h"

// A routine taking a UniChaine by value works on its own copy; one taking a UniChaine&
// edits the caller's text. Routines that edit or fill a text answer whether the text they
// leave is not empty. Nothing here throws or raises an alert.
namespace RoutinesRepertoire {

// Existence, readability, creation and removal.
bool RepertoireExiste(UniChaine chemin);
bool RepertoireLisible(UniChaine chemin);
bool CreeRepertoire(UniChaine chemin);
bool DetruisRepertoire(UniChaine chemin);

// Editing folder paths.
bool AjouteBackslashFinRepertoire(UniChaine& chemin);
bool EnleveBackslashFinRepertoire(UniChaine& chemin);
bool EnleveBackslashFinRepertoire(char* chemin);
bool NettoieRepertoire(UniChaine& chemin);
bool EnleveDernierDossierRepertoire(UniChaine& chemin);
bool EnleveNomFichierDuRepertoire(UniChaine& chemin);
bool DonneNomDuFichier(UniChaine const& chemin, UniChaine& nom);

// Standard folders.
UniChaine DonneDossierMesDocuments();
UniChaine DonneDossierProgrammes(bool tousLesUtilisateurs);
UniChaine DonneDossierTelechargement();
bool DonneDossierAvecNomAleatoire(UniChaine& chemin);
bool DonneDossierInstallationOS(UniChaine& chemin);
UniChaine DonneDossierInstallationOS();
bool DonneDossierTemporaire(UniChaine& chemin);
bool DonneNomFichierTemporaire(UniChaine& nom, UniChaine const& prefixe, UniChaine const& suffixe);
bool DonneDossierUserAppData(UniChaine& chemin);
UniChaine DonneDossierUserAppDataQuenorique();
UniChaine DonneDossierBureauUtilisateur();

// Recursive copy (cp -a) and guarded recursive removal (rm -r -f), run without a shell.
// The removal only touches a folder whose path ends with the guard name.
bool CopieRecursivement(UniChaine source, UniChaine destination, UniChaine& details);
bool EffaceRecursivement(UniChaine chemin, UniChaine garde);
// The same with the program to run named by the caller.
bool CopieRecursivementAvecProgramme(QString const& programme, UniChaine source, UniChaine destination,
                                     UniChaine& details);
bool EffaceRecursivementAvecProgramme(QString const& programme, UniChaine chemin, UniChaine garde);

// Recursive listings, as paths relative to the folder ("sub/file.txt"). Symbolic links
// are neither listed nor followed by the limited form.
QList<UniChaine> ListeTousLesFichiers(UniChaine dossier, bool avecDossiers, int profondeur, int maximum,
                                      bool sansTestRacine, QStringList filtres);
QList<UniChaine> ListeTousLesFichiers(UniChaine dossier, bool avecDossiers, int profondeur, int maximum,
                                      bool sansTestRacine, UniChaine filtre);
QList<UniChaine> ListeTousLesFichiers(UniChaine dossier, bool avecDossiers, bool avecLiens, bool avecSousDossiers,
                                      UniChaine filtre);

// Total size in bytes of the regular files of the tree, links not followed.
std::int64_t DonneTailleRepertoire(UniChaine dossier);

}  // namespace RoutinesRepertoire

// Older forms on C strings. A char* holds UTF-8 unless noted; a routine writing into a
// buffer without a size needs a buffer that holds the result and its terminating zero.
void AjouteBackslashFinRepertoire(char* chemin);
void AjouteBackslashFinRepertoire(wchar_t* chemin);
bool EnleveBackslashFinRepertoire(char* chemin);
bool RepertoireExiste(char const* chemin);
// Reads the path as Latin-1.
bool RepertoireLisible(char* chemin);
bool CreeRepertoire(char const* chemin);
bool DetruisRepertoire(char* chemin);
// Reads the path as Latin-1 and writes the name in the local 8-bit coding.
void DonneNomDuFichier(char* chemin, char* nom);
// "/usr/bin/" in a buffer of the given size, cut to fit with its separator and zero.
void DonneDossierSysteme(char* tampon, int taille);
// The home folder, in the local 8-bit coding, with a final separator.
void DonneDossierUserAppData(char* tampon);
void EnleveDernierDossierRepertoire(char* chemin);
void EnleveNomFichierDuRepertoire(char* chemin);
void EnleveNomFichierDuRepertoire(wchar_t* chemin);
// The temporary folder in a buffer of the given size, cut to fit with its zero.
void DonneDossierTemporaire(char* tampon, int taille);
