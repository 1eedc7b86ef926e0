// ApplicateurMiseAJourThreadTraitement: the worker thread that applies an update to a working
// copy of the product and swaps it in, with the patch applier that rebuilds a file from a patch.
#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

#include "ControleurMiseAJour.h"
#include "Descripteur.h"
#include "ResultatMiseAJour.h"
#include "UniChaine.h"

class ProgressionOrdonnee;
class QTimer;

class ApplicateurMiseAJourThreadTraitement : public QThread {
  Q_OBJECT

 public:
  // Created by the progress window, its parent, on the GUI thread; the controller is not owned.
  ApplicateurMiseAJourThreadTraitement(ControleurMiseAJour* controleur, QObject* parent);

  // Rebuilds argv[2] from the old file argv[1] ("/dev/null": empty, never opened) and the
  // patch argv[3]; argc must be 4 and argv[0] is not read. The old contents are read whole
  // first, so old and new may be one path. Answers 0 when the new file is written, 0 also
  // when the cancel flag stopped it before a control step (then nothing is written), and
  // otherwise a code from 1 to 25 that tells which step failed (eResultatBsPatch). Emits
  // SignalEnvoieProgression about every 2 % of the new size, at most 50 times.
  int bspatch_main(int argc, char** argv);

  // The value of an 8-byte BSDIFF40 field: little-endian magnitude in bytes 0 to 6 and the
  // low 7 bits of byte 7, negative when the top bit of byte 7 is set.
  static qint64 offtin(unsigned char const* buf);

  // The thread's body: starts the work from its own event loop, whose end gives the result.
  void run() override;
  // Read once the thread has finished: kResultatReussi, kResultatAnnule,
  // kResultatScriptEchoue or kResultatEchec.
  int DonneCodeResultat() const;
  // The failure text that goes with code 7; empty otherwise.
  UniChaine DonneMessage() const;
  // Whether the updated product has the product folder's name and its menus: the thread then
  // goes on only to remove the old version, and ends with kResultatReussi or with the
  // warning of that removal (code 70).
  bool EstMiseAJourEnPlace() const;

 public slots:
  // Asks the work to stop; read on the worker thread at its next control step.
  void PriseAnnuleMiseAJour();

 signals:
  // The work on the actions begins; the sum of all final sizes, scaled as the totals below.
  void SignalDebuteTraitementMiseAJour(int total);
  // An action with a final size begins: its relative name and its final size.
  void SignalDebuteTraitementFichier(QString nom, int taille);
  // Progress within the current file and over the whole update, in bytes of final size; the
  // total is divided by a power of two when the update's sizes do not fit an int.
  void SignalEnvoieProgression(int fichier, int total);
  // The update is in place: its success can be shown while the old version is removed.
  void SignalMiseAJourEnPlace();

 protected slots:
  // The whole work, run once on the worker thread; ends the thread's event loop.
  void PriseCommenceTraitement();

 protected:
  ControleurMiseAJour* controleur;
  // What bspatch_main adds to the positions it tells.
  qint64 totalCourant = 0;
  // Written by the GUI thread only.
  std::atomic<bool> annulation = false;

 private:
  // What one action's work keeps of its own, so that actions run side by side.
  struct EtatAction {
    // Its rank in the progress told.
    qint64 rang;
    ProgressionOrdonnee* progression;
    // Its path, as the messages name it, and its failure's text.
    QString cible = {};
    UniChaine message = {};
  };

  // The steps of the work; the result code.
  int Travaille();
  // Carries out every action below the working copy's descriptor on a small pool, in the
  // update's order wherever two of them meet; false, with the message of the failure that
  // comes first in that order, when one fails.
  bool ExecuteActions(int copie);
  // Carries out one action, on any thread: nom is its name without a final "/"; false, with
  // the action's message set, on failure.
  bool ExecuteAction(ControleurMiseAJour::Action const& action, QByteArray const& nom, int copie, EtatAction& etat);
  // The action's file nom in its folder's descriptor.
  bool PatcheFichier(ControleurMiseAJour::Action const& action, int dossier, QByteArray const& nom, EtatAction& etat);
  bool CreeFichier(ControleurMiseAJour::Action const& action, int dossier, QByteArray const& nom, EtatAction& etat);
  // Makes the folder and the missing ones above it below the working copy; false with errno.
  static bool CreeDossiers(int copie, QByteArray const& nom);
  // The message of a path that the kernel refused to resolve below the working copy.
  bool Refuse(EtatAction& etat);
  // The message of a folder that could not be made.
  bool RefuseDossier(EtatAction& etat);
  // Checks the final size and CRC-32 of the patched or created file, through its descriptor.
  bool ControleResultat(ControleurMiseAJour::Action const& action, Descripteur fichier, EtatAction& etat);
  // The action's patch in an unnamed file; none when it cannot be written.
  Descripteur EcrisPatch(ControleurMiseAJour::Action const& action);
  // The applier from the old file's descriptor (none: empty) to the file nom of the folder;
  // false with the engine's message (an exception counts as a code of its own).
  bool AppliquePatch(int ancien, int dossier, QByteArray const& nom, int patch, EtatAction& etat);
  void MetsMessage(EtatAction& etat, char const* texte);
  void MetsMessageMoteur(EtatAction& etat, int code);
  // A count of bytes of final size as the progress signals carry it.
  int DonneTotalAffichable(qint64 octets) const;

  QTimer* minuterie = nullptr;
  std::atomic<bool> enPlace = false;
  UniChaine message;
  int codeResultat = kResultatReussi;
  // The power of two by which the totals are divided.
  int decalageTotal = 0;
};
