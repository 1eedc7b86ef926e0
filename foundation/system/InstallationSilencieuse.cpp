// InstallationSilencieuse: the switch, never silent in this program.
#include "InstallationSilencieuse.h"

// Hands out one instance made on demand, answers the silence query with false and ignores the text
// it is given to log.
InstallationSilencieuse* InstallationSilencieuse::monInstance = nullptr;
JournalAbs* InstallationSilencieuse::monJournal = nullptr;

InstallationSilencieuse::InstallationSilencieuse(UniChaine const& premierTexte, UniChaine const& secondTexte)
    : premierTexte(premierTexte), secondTexte(secondTexte), premierDrapeau(false), secondDrapeau(false) {}

// The log is static, so destroying any instance deletes it for all; the null keeps the next
// destructor from deleting it twice.
InstallationSilencieuse::~InstallationSilencieuse() {
  delete monJournal;
  monJournal = nullptr;
}

InstallationSilencieuse* InstallationSilencieuse::Instance() {
  if (!monInstance) {
    monInstance = new InstallationSilencieuse(kUniChaineNulle, kUniChaineNulle);
  }
  return monInstance;
}

// Pointers taken earlier from Instance() dangle afterwards.
void InstallationSilencieuse::LibereSingleton() {
  delete monInstance;
  monInstance = nullptr;
}

bool InstallationSilencieuse::EstSilencieux() const {
  return false;
}

void InstallationSilencieuse::JournaliseDialogueSilencieux(UniChaine const&) {}
