// The remembered answers of alerts: per store kind one settings file whose group
// "messageMemoire" maps an alert's GUID to its answer, so that an answered alert is not shown again.
#pragma once

#include <QSettings>

#include <map>
#include <utility>

#include "DDialogue.h"
#include "UniChaine.h"

class StockageReponse {
 public:
  // Its own settings object on the given one's file, format and parent; the given one is
  // not kept.
  StockageReponse(DDialogue::eTypStockeur type, QSettings* reglages);
  StockageReponse(StockageReponse const& autre);
  StockageReponse& operator=(StockageReponse const&) = delete;
  virtual ~StockageReponse();

  // Where the store of a kind lies; only an instance created afterwards uses it.
  static void Initialise(DDialogue::eTypStockeur type, UniChaine const& chemin, QSettings::Format format);
  // The process-wide store of the kind, made on first use; its GUID becomes the given one.
  static StockageReponse* Instance(DDialogue::eTypStockeur type, UniChaine const& guid);
  // Forgets every answer of the kind and leaves its instance with an empty GUID.
  static void ReinitialiseToutLeStockeur(DDialogue::eTypStockeur type);

  // Removes the key; an empty key removes every key of the group.
  void Reinitialise(UniChaine const& cle);
  void ReinitialiseSelonGuid();
  // Remembers the answer under the current GUID; nothing for an empty GUID, which no
  // read would return.
  void ActualiseReponse(int reponse);
  // 0 without reading for an empty GUID, and for a missing key.
  int DonneReponseEnregistree() const;
  // A remembered 0 counts as not answered.
  bool UtilisateurADejaRepondu() const;
  // "TypeDeStockeur: <name>\t" when answered, then "GUID: <guid>\t".
  UniChaine DonneMessagePourJournalisation() const;
  bool DonneAvecCaseACocher() const;
  DDialogue::eTypStockeur DonneType() const;

 private:
  bool avecCaseACocher;
  UniChaine guid;
  DDialogue::eTypStockeur type;
  QSettings* reglages;

  static std::map<DDialogue::eTypStockeur, std::pair<UniChaine, QSettings::Format>> assocTypQSettings;
  // The process-wide instances, never deleted. The map itself is never destroyed either, so
  // they stay reachable after static destruction, to the very end of the process.
  static std::map<DDialogue::eTypStockeur, StockageReponse*>& laListeStockeurDefaut;
};
