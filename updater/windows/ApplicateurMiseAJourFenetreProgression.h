// ApplicateurMiseAJourFenetreProgression: the window shown while an update is applied,
// with its two progress bars and cancel button; it owns and starts the worker thread.
#pragma once

#include <QDialog>

class ApplicateurMiseAJourThreadTraitement;
class ControleurMiseAJour;
class QLabel;
class QProgressBar;
class QPushButton;

class ApplicateurMiseAJourFenetreProgression : public QDialog {
  Q_OBJECT

 public:
  // Builds the window on the update's description and creates the worker, its child.
  ApplicateurMiseAJourFenetreProgression(ControleurMiseAJour* controleur, QWidget* parent);

  // Brings the window to the front, then starts the worker: the last thing before the
  // caller's exec(), so that the worker's end cannot come before the modal loop runs.
  void Demarrer();
  // The worker, whose result is read once it has finished: the modal loop may return
  // before, when the update is in place and the old version is being removed.
  ApplicateurMiseAJourThreadTraitement* DonneTraitement() const;

  // Opens the notice of the difference code on a mouse press on its label.
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  // Escape and the window's close control ask the worker to stop, like "Annuler": the
  // window closes only once the worker has finished, or has put the update in place.
  void reject() override;

 signals:
  void SignalAnnuleMiseAJour();

 protected slots:
  void PriseAnnuler();
  void PriseDebuteTraitementMiseAJour(int valeurMax);
  void PriseDebuteTraitementFichier(QString nomFichier, int valeurMax);
  void PriseRecoisProgression(int valeurFichier, int valeurTotal);
  void PriseThreadTraitementTerminay();

 private:
  void MontreAvis();

  QLabel* description;
  QLabel* etiquetteFichier;
  QLabel* etat;
  QProgressBar* progressionFichier;
  QProgressBar* progressionTotale;
  QLabel* avis;
  QPushButton* annuler;
  ControleurMiseAJour* controleur;
  ApplicateurMiseAJourThreadTraitement* traitement;
};
