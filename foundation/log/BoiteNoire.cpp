// BoiteNoire: the black box made on first use, and its initialisations that do nothing here.
#include "BoiteNoire.h"

namespace {

// Owned by the routines below.
JournalAbs* gJournal = nullptr;

}  // namespace

JournalAbs* PreteBoiteNoire() {
  if (!gJournal) {
    gJournal = JournalAbs::CreeJournal(kUniChaineNulle, false);
  }
  return gJournal;
}

void DetruitBoiteNoire() {
  delete gJournal;
  // Back to null so that PreteBoiteNoire makes a fresh log instead of lending a destroyed one.
  // Pointers lent earlier are no longer valid.
  gJournal = nullptr;
}

bool InitBoiteNoireViaRegistres(UniChemin const& fichier, UniChaine const& cheminPrefs, UniChaine const& cle,
                                bool const& drapeau) {
  // The earlier log goes before the new one opens: Journal's destructor removes an empty file, and
  // would take it from under a new log of the same name.
  DetruitBoiteNoire();
  try {
    gJournal = JournalAbs::CreeJournalAvecPreference(fichier, cheminPrefs, cle, drapeau);
  } catch (...) {
    gJournal = nullptr;
  }
  return true;
}

bool InitBoiteNoireAvecContournement(UniChemin const&, UniChaine const&) {
  return false;
}

bool InitBoiteNoireAvecContournementSurBureau(UniChaine const&, UniChaine const&) {
  return false;
}

bool InitBoiteNoireEnForcant(UniChemin const&, bool) {
  return false;
}

bool InitBoiteNoireEnForcant(UniChemin const& fichier) {
  // Two arguments select the other overload, so this is no recursion.
  return InitBoiteNoireEnForcant(fichier, true);
}

bool InitBoiteNoireAvecChemin(UniChaine const&, UniChaine const&, bool resultat) {
  return resultat;
}
