// ApplicateurMiseAJour: the applying mode run as root. Reads the update file into the
// update controller, then runs the whole sequence from the confirmation to the result alert.
#pragma once

#include <QObject>
#include <QString>

#include "UniChaine.h"

class ApplicateurMiseAJour : public QObject {
  Q_OBJECT

 public:
  // Reads the update file at the absolute path. On success the apply sequence runs on the
  // first turn of the event loop; otherwise the loop ends with status 1 as soon as it
  // starts: at once after "Erreur 305" for a header without its constants, after the
  // alert of a corrupted update for a payload or blocks refused.
  ApplicateurMiseAJour(QString const& cheminFichier, QObject* parent);

  // The alert that tells how the worker ended, by its result code (none for unknown codes);
  // the message of code 7 is a warning when the product holds the update all the same.
  static void MontreAlerteResultat(int code, UniChaine const& message, bool produitAJour = false);
  // The alert of an update that cannot be applied because its file is corrupted.
  static void MontreAlerteFichierCorrompu();

 protected slots:
  // The apply sequence: preparation, confirmation, licence, progress, result; ends the
  // event loop with the applying mode's status.
  void PriseExecuteGui();
};
