// The message box of every message-box alert, built from an alert description, and its
// variant with the "Ne plus afficher ce dialogue" check box that decides whether the answer is remembered.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include "DAlerteInfo.h"
#include "DDialogue.h"

class DDialogueAbs;

// Its answers go through its run object; it closes only through Ferme. Qt's message box
// ends exec() with a code of its own after a click, so the answer also goes to the place
// that MetsDestinationReponse names.
class DMessageBox : public QMessageBox {
  Q_OBJECT

 public:
  // Owns the run object. Both labels show plain text and open no link: the texts may come
  // from an update file.
  DMessageBox(DDialogueAbs* proprietaire, QWidget* parent, DAlerteInfo const& info);
  ~DMessageBox() override;

  // Records the answer and closes the box with it (a delete-on-close box is then deleted).
  void Ferme(DDialogue::eBoutons reponse);
  // Where Ferme also writes the answer (null: nowhere); it must outlive the box's run.
  void MetsDestinationReponse(int* destination);
  // Whether the answer is to be remembered.
  virtual bool DonneSiOnStockeReponse() const;
  void PrendsTitre(QString const& titre);
  void PrendsMessage(QString const& message);
  void PrendsExplication(QString const& explication);
  // The box's default button.
  QPushButton* DonneReponseSansAfficher() const;

 public slots:
  void PriseResultat(QAbstractButton* bouton);
  // Answers the named escape button (2 when none was named).
  void reject() override;
  // Does nothing: the box closes only through PriseResultat and Ferme.
  void done(int resultat) override;

 protected:
  void closeEvent(QCloseEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;

 private:
  void MetsTextesBruts();

  DDialogueAbs* proprietaire;
  QWidget* parent;
  int derniereReponse = 0;
  int* destinationReponse = nullptr;
};

class DMessageBoxAvecCaseACocher : public DMessageBox {
  Q_OBJECT

 public:
  DMessageBoxAvecCaseACocher(DDialogueAbs* proprietaire, QWidget* parent, DAlerteInfo const& info);
  ~DMessageBoxAvecCaseACocher() override;
  // Whether the check box is ticked.
  bool DonneSiOnStockeReponse() const override;

 private:
  QCheckBox* caseACocher;
};
