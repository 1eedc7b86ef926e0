// ApplicateurMiseAJourFenetreLicence: the window that asks the user to accept the
// product's licence agreement before any file is touched.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

class ApplicateurMiseAJourFenetreLicence : public QDialog {
  Q_OBJECT

 public:
  // The agreement embedded in the program: HTML in UTF-8.
  static QString const kCheminLicence;

  // Without a parent; the agreement is read from the HTML file at cheminLicence (an
  // unreadable file shows an empty text). exec() answers non-zero when it was accepted.
  explicit ApplicateurMiseAJourFenetreLicence(QString const& cheminLicence = kCheminLicence);

 protected slots:
  void PriseCheckBoxAccepteLicence(bool accepte);
  void Continuer();
  void Annuler();

 private:
  QPushButton* annuler;
  QPushButton* continuer;
  QVBoxLayout* dispositionFenetre;
  QHBoxLayout* dispositionBoutons;
  QLabel* introduction;
  QTextBrowser* texteLicence;
  QCheckBox* acceptation;
};
