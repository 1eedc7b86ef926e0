// DMessageBox: the message box built from an alert description, plain-text labels without
// links, and its variant with the check box.
#include "DMessageBox.h"

#include <QLabel>
#include <QPixmap>

#include "DDialogueAbs.h"
#include "RoutinesFenetre.h"

namespace {

char const* const kIconeBarreTitre = ":/Images/IconeBarreTitre";
// The library's own default title-bar icon, for a program whose bundle lacks the one above.
char const* const kIconeBarreTitreParDefaut = ":/ImagesDialogues/IconeBarreTitreParDefaut";
// The object names Qt itself gives these labels; under other names MetsTextesBruts would find
// nothing to change.
char const* const kNomLibelleMessage = "qt_msgbox_label";
char const* const kNomLibelleExplication = "qt_msgbox_informativelabel";

QMessageBox::Icon DonneIcone(DAlerteInfo::eTypeDialogue type) {
  switch (type) {
    case DAlerteInfo::kDialogueQuestion:
      return QMessageBox::Question;
    case DAlerteInfo::kDialogueInformation:
      return QMessageBox::Information;
    case DAlerteInfo::kDialogueAttention:
    case DAlerteInfo::kDialogueAttentionBis:
      return QMessageBox::Warning;
    case DAlerteInfo::kDialogueAlerte:
      return QMessageBox::Critical;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

DMessageBox::DMessageBox(DDialogueAbs* proprietaire, QWidget* parent, DAlerteInfo const& info)
    : QMessageBox(parent), proprietaire(proprietaire), parent(parent) {
  // Closing this box as the last visible window must not end the application.
  setAttribute(Qt::WA_QuitOnClose, false);
  setIcon(DonneIcone(info.DonneTypeDialogue()));
  connect(this, &QMessageBox::buttonClicked, this, &DMessageBox::PriseResultat);

  QPixmap icone(kIconeBarreTitre);
  if (icone.isNull()) {
    icone = QPixmap(kIconeBarreTitreParDefaut);
  }
  setWindowIcon(QIcon(icone));

  if (parent != nullptr && info.titreParDefaut && !DAlerteInfo::avecDecoration) {
    PrendsTitre(parent->windowTitle());
  } else {
    PrendsTitre(info.DonneTitreFenetre());
  }
  PrendsMessage(info.DonneMessage());
  PrendsExplication(info.DonneExplication());
  setStyleSheet(DDialogueAbs::DonneStyleSheet());
}

DMessageBox::~DMessageBox() {
  delete proprietaire;
}

void DMessageBox::Ferme(DDialogue::eBoutons reponse) {
  derniereReponse = static_cast<int>(reponse);
  if (destinationReponse != nullptr) {
    *destinationReponse = derniereReponse;
  }
  // The qualified call bypasses the empty override; the answer is already stored by then, so code
  // reacting to the close finds it.
  QDialog::done(derniereReponse);
}

void DMessageBox::MetsDestinationReponse(int* destination) {
  destinationReponse = destination;
}

bool DMessageBox::DonneSiOnStockeReponse() const {
  return false;
}

void DMessageBox::PrendsTitre(QString const& titre) {
  setWindowTitle(titre);
}

void DMessageBox::PrendsMessage(QString const& message) {
  setText(message);
  MetsTextesBruts();
}

void DMessageBox::PrendsExplication(QString const& explication) {
  setInformativeText(explication);
  MetsTextesBruts();
}

QPushButton* DMessageBox::DonneReponseSansAfficher() const {
  return defaultButton();
}

void DMessageBox::PriseResultat(QAbstractButton* bouton) {
  Ferme(proprietaire->ActualiseResultat(bouton));
}

void DMessageBox::reject() {
  // escapeButton() is null when none was set, so ActualiseResultat can receive a null button.
  PriseResultat(escapeButton());
}

void DMessageBox::done(int) {}

void DMessageBox::closeEvent(QCloseEvent* evenement) {
  QMessageBox::closeEvent(evenement);
  // The base handler sets a result of its own for the escape button, so the recorded answer must
  // be written after it.
  setResult(derniereReponse);
}

void DMessageBox::showEvent(QShowEvent* evenement) {
  // Qt's handler gives the box its final size, wrapping a long text: it is centred after.
  QMessageBox::showEvent(evenement);
  RoutinesFenetre::CentrageWidgetDansParentOuEcran(this, parent == nullptr);
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(this);
}

// Qt's labels are automatic text that opens links, and it makes the informative one anew
// when its text comes back after being empty.
void DMessageBox::MetsTextesBruts() {
  setTextFormat(Qt::PlainText);
  // setTextFormat covers the main label only; the informative one is reached by name, and does not
  // exist while its text is empty.
  for (char const* nom : {kNomLibelleMessage, kNomLibelleExplication}) {
    for (QLabel* libelle : findChildren<QLabel*>(nom)) {
      libelle->setTextFormat(Qt::PlainText);
      libelle->setOpenExternalLinks(false);
    }
  }
}

DMessageBoxAvecCaseACocher::DMessageBoxAvecCaseACocher(DDialogueAbs* proprietaire, QWidget* parent,
                                                       DAlerteInfo const& info)
    : DMessageBox(proprietaire, parent, info),
      caseACocher(new QCheckBox(QString::fromLatin1("Ne plus afficher ce dialogue"), this)) {
  caseACocher->setObjectName("NePlusMAviser");
  caseACocher->setChecked(false);
  // Qt's own place for it: a widget put in the box's grid is thrown out by the next change
  // of the informative text.
  setCheckBox(caseACocher);
  UniChaine explication = info.DonneExplication();
  // A non-empty explanation gains a trailing line break, "abc" becoming "abc\n"; an empty one
  // stays empty so that Qt makes no informative label.
  PrendsExplication(explication.EstVide() ? QString() : QString(explication) + '\n');
}

DMessageBoxAvecCaseACocher::~DMessageBoxAvecCaseACocher() = default;

bool DMessageBoxAvecCaseACocher::DonneSiOnStockeReponse() const {
  return caseACocher->isChecked();
}
