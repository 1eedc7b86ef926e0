// ApplicateurMiseAJourThreadTraitement: the worker thread that applies an update's actions,
// rebuilding patched files through the engine's BSDIFF40 applier.
#pragma once

#include <QThread>

#include <atomic>

class ControleurMiseAJour;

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

 public slots:
  // Asks the work to stop; read on the worker thread at its next control step.
  void PriseAnnuleMiseAJour();

 signals:
  // Progress within the current file and over the whole update, in bytes of final size.
  void SignalEnvoieProgression(int fichier, int total);

 protected:
  ControleurMiseAJour* controleur;
  // Sum of the final sizes of the actions already done.
  qint32 totalCourant = 0;
  // Written by the GUI thread only.
  std::atomic<bool> annulation = false;
};
