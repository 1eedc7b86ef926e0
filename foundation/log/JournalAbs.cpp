#include "JournalAbs.h"

#include "Journal.h"

JournalAbs::JournalAbs() : journaliseDialogues(false) {}

JournalAbs::~JournalAbs() = default;

JournalAbs* JournalAbs::CreeJournal(UniChaine const& fichier, bool actif) {
  return new Journal(fichier, actif);
}
