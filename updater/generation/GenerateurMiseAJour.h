// The generating mode: reads a description file, scans and pairs the old and the new
// tree, computes the patches on Qt's global thread pool and writes the update's files.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ControleurMiseAJour.h"
#include "StructureDeFichiers.h"

class GenerateurMiseAJour : public QObject {
  Q_OBJECT

 public:
  // Deletes the current generator, if any, and makes a new one current.
  static GenerateurMiseAJour* CreeGenerateurMiseAJour(QString const& fichierDescription, QObject* parent);
  static GenerateurMiseAJour* Instance();

  // Reads the description and prepares everything, in the calling thread.
  GenerateurMiseAJour(QString const& fichierDescription, QObject* parent);
  ~GenerateurMiseAJour() override;

  // Starts the map-reduce; returns at once. The event loop ends with the status.
  void LanceGeneration();

  QString const& DonneRepertoireSource() const;
  QString const& DonneRepertoireDestination() const;
 protected slots:
  void PriseProgression(int valeur);
  void PriseTermine();

 private:
  // Makes the work folder "Maj-<source>-<destination>" of the temporary folder anew,
  // private to this user; false after a message naming it when that cannot be done.
  static bool PrepareDossierTravail(QString const& versionSource, QString const& versionDestination);
  // True when every action's name comes back unchanged from CP1252, the coding of the
  // control block; otherwise false after a message naming the first file that does not.
  bool ContientNomsTransportables() const;
  // Puts replacement pairs, at the same places, for the pairs whose source or
  // destination entry the lists exclude by relative path.
  void AppliqueExclusions(QStringList const& exclusionsSource, QStringList const& exclusionsDestination);

  static GenerateurMiseAJour* instance;

  QString repertoireSource;
  QString repertoireDestination;
  StructureDeFichiers::PaireDeRepertoires* paireRacine = nullptr;
  QList<StructureDeFichiers::PaireDeFichiers const*> paires;
  // The pairs made by the exclusions, kept to the end like the trees, also those that the
  // filter drops. They share their entries with the pairs they replace: neither is freed.
  QList<StructureDeFichiers::PaireDeFichiers const*> remplacements;
  // The actions by the place of their pair in the list, whatever order they were computed in:
  // the update is the same whatever the threads.
  using ActionsParRang = QMap<qsizetype, ControleurMiseAJour::Action>;
  QFuture<ActionsParRang> future;
  QFutureWatcher<ActionsParRang> observateur;
  // The description cannot serve, a name cannot travel, or the work folder cannot be
  // made: nothing is written, and the run ends with status 1.
  bool enEchec = false;
};
