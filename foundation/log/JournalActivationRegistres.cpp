// JournalActivationRegistres: the preference read again at every write.
#include "JournalActivationRegistres.h"

JournalActivationRegistres::JournalActivationRegistres(UniChaine const& fichier, UniChaine const& cheminPrefs,
                                                       UniChaine const& cle, bool const& drapeau)
    : Journal(fichier, false),
      cheminPrefs(cheminPrefs.Remplace(static_cast<unsigned short>('/'), static_cast<unsigned short>('\\'))),
      cle(cle),
      drapeau(drapeau),
      prefs(std::make_unique<PrefsGeneralesQt>(this->cheminPrefs, PrefsGeneralesQt::kPrefsGenDirect,
                                               PrefsGeneralesQt::kPrefsGenLecture, QSettings::NativeFormat)) {}

JournalActivationRegistres::~JournalActivationRegistres() {
  prefs.reset();
}

bool JournalActivationRegistres::DonneEstActif() {
  // Qt keeps the file's values in memory: without rereading, a change made by another
  // program would never be seen.
  prefs->Sync();
  return prefs->Donne(cle, QVariant(false)).toBool();
}
