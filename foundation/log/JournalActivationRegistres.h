// The log whose active state is a boolean preference, read again at every write, so that
// logging can be switched on and off from outside the program.
#pragma once

#include <memory>

#include "Journal.h"
#include "PrefsGeneralesQt.h"

class JournalActivationRegistres : public Journal {
 public:
  // The preference file is read directly and never written; the flag is kept and changes
  // nothing.
  JournalActivationRegistres(UniChaine const& fichier, UniChaine const& cheminPrefs, UniChaine const& cle,
                             bool const& drapeau);
  ~JournalActivationRegistres() override;

  // The key's value, false when the file or the key is missing.
  bool DonneEstActif() override;

 private:
  UniChaine cheminPrefs;
  UniChaine cle;
  bool drapeau;
  std::unique_ptr<PrefsGeneralesQt> prefs;
};
