// JournalAbs: the filters, and the making of a log on a file, plain or switched by a
// preference.
#include "JournalAbs.h"

#include "Journal.h"
#include "JournalActivationRegistres.h"

JournalAbs::JournalAbs() : journaliseDialogues(false) {}

JournalAbs::~JournalAbs() = default;

JournalAbs* JournalAbs::CreeJournal(UniChaine const& fichier, bool actif) {
  return new Journal(fichier, actif);
}

JournalAbs* JournalAbs::CreeJournalAvecPreference(UniChaine const& fichier, UniChaine const& cheminPrefs,
                                                  UniChaine const& cle, bool const& drapeau) {
  return new JournalActivationRegistres(fichier, cheminPrefs, cle, drapeau);
}
