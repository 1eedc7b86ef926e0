// The black box: the process-wide log through which the alert toolkit and the window
// routines record what happened, made on first use as an inactive log without a file.
#pragma once

#include "JournalAbs.h"
#include "UniChemin.h"

// Made on first use, without a lock: the first use must not race with another.
JournalAbs* PreteBoiteNoire();
void DetruitBoiteNoire();
// Replaces the black box by a log on the file that is active while the preference is true;
// a failure leaves none, so the next use makes the inactive one. Always answers true.
bool InitBoiteNoireViaRegistres(UniChemin const& fichier, UniChaine const& cheminPrefs, UniChaine const& cle,
                                bool const& drapeau);

// These ways of setting the black box up do nothing on this platform.
bool InitBoiteNoireAvecContournement(UniChemin const& fichier, UniChaine const& texte);
bool InitBoiteNoireAvecContournementSurBureau(UniChaine const& fichier, UniChaine const& texte);
bool InitBoiteNoireEnForcant(UniChemin const& fichier, bool forcer);
bool InitBoiteNoireEnForcant(UniChemin const& fichier);
// Answers its third argument.
bool InitBoiteNoireAvecChemin(UniChaine const& fichier, UniChaine const& texte, bool resultat);
