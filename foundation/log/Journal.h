// The log on a text file: UTF-8 lines written only while the log is active, the file
// opened at construction and removed at the end when it stayed empty.
#pragma once

#include <QFile>
#include <QRegExp>
#include <QString>
#include <QVector>

#include <memory>

#include "JournalAbs.h"

class Journal : public JournalAbs {
 public:
  // Opens the file read-write for appending, creating it when missing. An empty name or a
  // file that cannot be opened leaves the log without a file: its entries then answer false.
  Journal(QString fichier, bool actif);
  ~Journal() override;

  void LisFichierAjouteFiltre(UniChaine const& chemin) override;
  void AjouteFiltre(UniChaine const& motif) override;
  void AjouteUnPageDeBlanc() override;
  void AjouteFiltre(std::vector<UniChaine> motifs) override;
  bool TexteEstAFiltrer(UniChaine const& texte) override;
  bool AjouteEntree(UniChaine const& texte, bool horodater, bool finDeLigne) override;
  bool AjouteEntreeEtFiltre(bool filtrer, UniChaine const& texte, bool horodater, bool finDeLigne) override;
  bool AjouteEntreeAuDebut(UniChaine const& texte) override;
  UniChaine AjouteBuffer(UniChaine const& texte, UniChaine const& separateur, bool horodater, bool finDeLigne) override;
  void EcrisDateEtHeure() override;
  bool VideJournal() override;

  virtual bool DonneEstActif();

 private:
  bool Ouvre();

  bool actif;
  QString nomFichier;
  QVector<QRegExp> filtres;
  std::unique_ptr<QFile> fichier;
};
