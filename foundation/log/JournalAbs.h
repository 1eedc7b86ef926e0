// The log interface: timestamped entries, filters that drop matching texts, and the two
// ways of making a log on a file.
#pragma once

#include <vector>

#include "UniChaine.h"

class JournalAbs {
 public:
  JournalAbs();
  virtual ~JournalAbs();

  // Every line of the file, its line end included, becomes a filter.
  virtual void LisFichierAjouteFiltre(UniChaine const& chemin) = 0;
  // A case-insensitive regular expression in Qt 4's syntax.
  virtual void AjouteFiltre(UniChaine const& motif) = 0;
  // Twenty empty lines.
  virtual void AjouteUnPageDeBlanc() = 0;
  virtual void AjouteFiltre(std::vector<UniChaine> motifs) = 0;
  virtual bool TexteEstAFiltrer(UniChaine const& texte) = 0;
  // Date, TAB, time, TAB before the text when timestamped; CR LF after it with finDeLigne.
  // False when the log is inactive or the entry could not be written.
  virtual bool AjouteEntree(UniChaine const& texte, bool horodater, bool finDeLigne) = 0;
  // With filtrer, a text that a filter matches is not written and answers false.
  virtual bool AjouteEntreeEtFiltre(bool filtrer, UniChaine const& texte, bool horodater, bool finDeLigne) = 0;
  // Puts the text, without timestamp or line end, in front of the earlier content.
  virtual bool AjouteEntreeAuDebut(UniChaine const& texte) = 0;
  // One timestamped line per piece of the text cut at the separator's first unit; the two
  // flags are not read and the result is always empty.
  virtual UniChaine AjouteBuffer(UniChaine const& texte, UniChaine const& separateur, bool horodater,
                                 bool finDeLigne) = 0;
  virtual void EcrisDateEtHeure() = 0;
  // Cuts the file to 0 bytes.
  virtual bool VideJournal() = 0;

  // The caller owns the log made.
  static JournalAbs* CreeJournal(UniChaine const& fichier, bool actif);
  // A log that is active while the boolean preference cle of the file cheminPrefs is true.
  static JournalAbs* CreeJournalAvecPreference(UniChaine const& fichier, UniChaine const& cheminPrefs,
                                               UniChaine const& cle, bool const& drapeau);

  // When set, the alert toolkit writes each answered alert to this log.
  bool journaliseDialogues;
};
