// File routines: existence and access rights, binary and RTF contents, removal, renaming,
// copying, folder contents, and the file locks that this platform does not have.
#pragma once

#include <list>

#include "UniChaine.h"
#include "UniChemin.h"

// Nothing here throws. A path that cannot be examined gives false to every test.
namespace RoutinesFichier {

bool FichierExiste(UniChaine const& chemin);
bool PeutLire(UniChaine const& chemin);
// Whether the user named by LOGNAME may write at the path or, for a path that does not
// exist yet, in its nearest existing ancestor; group rights play no part.
bool PeutEcrire(UniChaine const& chemin);
bool PeutExecuter(UniChaine const& chemin);
// With sansLiens, a symbolic link never counts.
bool EstFichier(UniChaine const& chemin, bool sansLiens);
bool EstDossier(UniChaine const& chemin, bool sansLiens);
bool DetruisFichier(UniChaine const& chemin, unsigned int essais);
// Fails when the new path already exists.
bool RenommeFichier(UniChaine const& ancien, UniChaine const& nouveau);
// Replaces an existing destination only once the new copy is complete; a file copied
// onto itself is left alone and the answer is false.
bool CopieFichier(UniChemin const& source, UniChemin const& destination);
// The entries of a folder, unsorted, matching the ";"-separated filters. Kinds are bits:
// 1 folders (with "." and ".."), 2 files, 4 symbolic links too. Hidden entries never.
std::list<UniChaine> DonneContenuDossier(UniChaine const& dossier, UniChaine const& filtres, int genres,
                                         bool cheminsComplets);

}  // namespace RoutinesFichier

// Whether the name exists in the folder; with an empty folder, the name alone.
bool FichierExiste(UniChaine const& nom, UniChaine const& dossier);
bool PeutLire(UniChaine const& chemin);
bool DetruisFichier(UniChaine const& chemin, unsigned int essais);
// Exact comparison once both paths are cleaned ("/a/./b" equals "/a/b/").
bool CompareNomsRepertoires(UniChaine const& premier, UniChaine const& second);
// Whether the file holds a zero byte.
bool EstBinaire(UniChaine const& chemin);
// Whether the file begins with "{\rtf1".
bool EstRTF(UniChaine const& chemin);

// This platform has no file locks, no in-use test, no removal by wildcard and no default
// editor: these answer the neutral value.
bool EstVerrouillayFichier(UniChaine const& chemin);
void VerrouilleFichier(UniChaine const& chemin);
void DeverrouilleFichier(UniChaine const& chemin);
bool EstEnUtilisation(UniChaine const& chemin);
void DetruisFichierJoker(UniChaine const& dossier, UniChaine const& joker);
// Answers false; with avertir, first raises through the alert delegate the message that no
// default editor exists for the file's type.
bool LancerFichierEditeurParDefautDuSysteme(UniChaine const& chemin, bool avertir);
