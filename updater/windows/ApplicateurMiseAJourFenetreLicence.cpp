// ApplicateurMiseAJourFenetreLicence: the licence window's layout and its buttons.
#include "ApplicateurMiseAJourFenetreLicence.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "RoutinesGeneralesQt.h"

QString const ApplicateurMiseAJourFenetreLicence::kCheminLicence = QStringLiteral(":/fichiers/LICENCE_CALVORIA");

namespace {

constexpr int kLargeur = 540;
constexpr int kHauteur = 527;
// The buttons are added with a stretch factor of 0, so this factor gives the spare width to the
// space before them and keeps them on the right.
constexpr int kEtirementAvantBoutons = 10;

}  // namespace

ApplicateurMiseAJourFenetreLicence::ApplicateurMiseAJourFenetreLicence(QString const& cheminLicence)
    : QDialog(nullptr),
      annuler(new QPushButton(QStringLiteral("Annuler"))),
      continuer(new QPushButton(QStringLiteral("Continuer"))),
      dispositionFenetre(new QVBoxLayout(this)),
      dispositionBoutons(new QHBoxLayout),
      introduction(new QLabel(QStringLiteral("Veuillez lire la licence d'utilisation de Calvoria avant d'appliquer "
                                             "la mise à jour."))),
      texteLicence(new QTextBrowser),
      acceptation(new QCheckBox(QStringLiteral("J'accepte la licence mentionnée ci-haut."))) {
  resize(kLargeur, kHauteur);
  setWindowTitle(QStringLiteral("Licence d'utilisation du logiciel"));

  introduction->setWordWrap(true);
  // A link followed inside the browser would replace the agreement with an empty page,
  // and nothing run as root opens links.
  texteLicence->setOpenLinks(false);
  texteLicence->setOpenExternalLinks(false);
  texteLicence->setHtml(RoutinesGeneralesQt::ContenuFichierUtf8(cheminLicence));

  // Return presses neither button: accepting or refusing is always a deliberate choice.
  annuler->setAutoDefault(false);
  continuer->setAutoDefault(false);
  // toggled is emitted only on a change, so the disabled state that matches the unticked box has
  // to be set here.
  continuer->setEnabled(false);

  dispositionFenetre->addWidget(introduction);
  dispositionFenetre->addWidget(texteLicence);
  dispositionFenetre->addWidget(acceptation);
  dispositionBoutons->addStretch(kEtirementAvantBoutons);
  dispositionBoutons->addWidget(annuler);
  dispositionBoutons->addWidget(continuer);
  dispositionFenetre->addLayout(dispositionBoutons);

  connect(acceptation, &QCheckBox::toggled, this, &ApplicateurMiseAJourFenetreLicence::PriseCheckBoxAccepteLicence);
  connect(continuer, &QPushButton::clicked, this, &ApplicateurMiseAJourFenetreLicence::Continuer);
  connect(annuler, &QPushButton::clicked, this, &ApplicateurMiseAJourFenetreLicence::Annuler);
}

// Clearing the box disables the button again, so the acceptance must still stand when the user
// clicks.
void ApplicateurMiseAJourFenetreLicence::PriseCheckBoxAccepteLicence(bool accepte) {
  continuer->setEnabled(accepte);
}

void ApplicateurMiseAJourFenetreLicence::Continuer() {
  accept();
}

void ApplicateurMiseAJourFenetreLicence::Annuler() {
  reject();
}
