// The silent-installation switch that the alert toolkit consults before showing an alert;
// this program never runs silently, so every alert is shown.
#pragma once

#include "JournalAbs.h"
#include "UniChaine.h"

class InstallationSilencieuse {
 public:
  InstallationSilencieuse(UniChaine const& premierTexte, UniChaine const& secondTexte);
  // Deletes the class's log when there is one.
  virtual ~InstallationSilencieuse();

  // Made on first use, without a lock: the first call must not race with another.
  static InstallationSilencieuse* Instance();
  // A later Instance() makes a new one.
  static void LibereSingleton();

  bool EstSilencieux() const;
  void JournaliseDialogueSilencieux(UniChaine const& texte);

 private:
  UniChaine premierTexte;
  UniChaine secondTexte;
  bool premierDrapeau;
  bool secondDrapeau;

  static InstallationSilencieuse* monInstance;
  static JournalAbs* monJournal;
};
