// ApplicateurMiseAJourFenetreProgression: the progress window's layout, its wiring to the
// worker, and the notice of the difference code's licence.
#include "ApplicateurMiseAJourFenetreProgression.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "ControleurMiseAJour.h"
#include "RoutinesFenetre.h"

namespace {

char const kContexte[] = "ApplicateurMiseAJourFenetreProgression";

constexpr int kLargeur = 800;
constexpr int kHauteur = 300;
constexpr int kLargeurAvis = 640;
constexpr int kHauteurAvis = 480;
constexpr int kEspaceSousDescription = 10;
constexpr int kEspaceSousFichier = 25;

// The licence under which the difference code that the program uses is offered: its own.
// One line per paragraph: the text editor wraps them to its width.
char const kTexteAvis[] =
    "Pour une partie de son travail, l'installateur applique des différences binaires au format BSDIFF40. Le code "
    "qui les calcule et les applique est celui de tarnel, écrit par Quenor ; sa licence demande que le paragraphe "
    "suivant soit affiché.\n"
    "------------------------------------------------------------\n"
    "Copyright (c) Quenor. Tous droits réservés.\n"
    "\n"
    "La redistribution et l'utilisation sous forme de code source ou sous forme binaire, avec ou sans modification, "
    "sont permises pourvu que les conditions suivantes soient respectées :\n"
    "\n"
    "1. Les redistributions du code source doivent conserver la mention de droit d'auteur ci-dessus, la présente "
    "liste de conditions et l'avis de non-responsabilité qui suit.\n"
    "\n"
    "2. Les redistributions sous forme binaire doivent reproduire la mention de droit d'auteur ci-dessus, la présente "
    "liste de conditions et l'avis de non-responsabilité qui suit dans la documentation ou les autres documents "
    "fournis avec la distribution.\n"
    "\n"
    "CE LOGICIEL EST FOURNI PAR LES TITULAIRES DES DROITS D'AUTEUR ET LES CONTRIBUTEURS « EN L'ÉTAT », ET TOUTE "
    "GARANTIE EXPRESSE OU IMPLICITE, Y COMPRIS, MAIS SANS S'Y LIMITER, LES GARANTIES IMPLICITES DE QUALITÉ MARCHANDE "
    "ET D'ADÉQUATION À UN USAGE PARTICULIER, EST EXCLUE. EN AUCUN CAS LES TITULAIRES DES DROITS D'AUTEUR OU LES "
    "CONTRIBUTEURS NE POURRONT ÊTRE TENUS POUR RESPONSABLES DE TOUT DOMMAGE DIRECT, INDIRECT, ACCESSOIRE, SPÉCIAL, "
    "EXEMPLAIRE OU CONSÉCUTIF (Y COMPRIS, MAIS SANS S'Y LIMITER, LA FOURNITURE DE BIENS OU DE SERVICES DE "
    "REMPLACEMENT, LA PERTE D'USAGE, DE DONNÉES OU DE PROFITS, OU L'INTERRUPTION D'ACTIVITÉ), QUELLE QU'EN SOIT LA "
    "CAUSE ET QUEL QUE SOIT LE FONDEMENT DE LA RESPONSABILITÉ, CONTRACTUELLE, SANS FAUTE OU DÉLICTUELLE (Y COMPRIS "
    "PAR NÉGLIGENCE OU AUTREMENT), DÉCOULANT DE QUELQUE MANIÈRE QUE CE SOIT DE L'UTILISATION DE CE LOGICIEL, MÊME SI "
    "LA POSSIBILITÉ D'UN TEL DOMMAGE A ÉTÉ SIGNALÉE.\n";

QString Traduis(char const* texte) {
  return QCoreApplication::translate(kContexte, texte);
}

// Ignored lets the layout stretch the bar over the width available whatever its size hint, while
// Fixed keeps the height of the hint.
QProgressBar* CreeBarre() {
  auto* const barre = new QProgressBar;
  barre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  return barre;
}

}  // namespace

ApplicateurMiseAJourFenetreProgression::ApplicateurMiseAJourFenetreProgression(ControleurMiseAJour* controleur,
                                                                               QWidget* parent)
    : QDialog(parent),
      description(new QLabel(controleur->description)),
      etiquetteFichier(new QLabel(Traduis("Fichier :"))),
      etat(new QLabel(Traduis("<qt><b>Préparation de la mise à jour, veuillez patienter</b> (ceci pourrait durer "
                              "jusqu'à 5 minutes)...</qt>"))),
      progressionFichier(CreeBarre()),
      progressionTotale(CreeBarre()),
      avis(new QLabel(Traduis("Copyright tierce partie"))),
      annuler(new QPushButton(Traduis("Annuler"))),
      controleur(controleur),
      traitement(new ApplicateurMiseAJourThreadTraitement(controleur, this)) {
  // The window is shown before its modal loop runs: modal from the first show on.
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(controleur->description);
  setMinimumSize(kLargeur, kHauteur);
  setMaximumSize(kLargeur, kHauteur);

  // The description and the file names come from the update file: never mark-up.
  description->setTextFormat(Qt::PlainText);
  etat->setTextFormat(Qt::RichText);
  etiquetteFichier->hide();

  QFont police = avis->font();
  police.setUnderline(true);
  if (police.pointSize() > 1) {
    police.setPointSize(police.pointSize() - 1);
  }
  avis->setFont(police);
  QPalette palette = avis->palette();
  palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::darkGray));
  avis->setPalette(palette);
  avis->setCursor(Qt::PointingHandCursor);
  avis->installEventFilter(this);

  // Return must not cancel an update by habit.
  annuler->setAutoDefault(false);

  auto* const disposition = new QVBoxLayout(this);
  disposition->addWidget(new QLabel(Traduis("Application de :")));
  disposition->addWidget(description);
  disposition->addSpacing(kEspaceSousDescription);
  auto* const ligneFichier = new QHBoxLayout;
  ligneFichier->addWidget(etiquetteFichier);
  ligneFichier->addWidget(etat);
  ligneFichier->addStretch(1);
  disposition->addLayout(ligneFichier);
  disposition->addWidget(progressionFichier);
  disposition->addSpacing(kEspaceSousFichier);
  disposition->addWidget(new QLabel(Traduis("Progression totale")));
  disposition->addWidget(progressionTotale);
  auto* const ligneBas = new QHBoxLayout;
  ligneBas->addWidget(avis);
  ligneBas->addStretch(1);
  ligneBas->addWidget(annuler);
  disposition->addLayout(ligneBas);

  connect(annuler, &QPushButton::clicked, this, &ApplicateurMiseAJourFenetreProgression::PriseAnnuler);
  connect(traitement, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementMiseAJour, this,
          &ApplicateurMiseAJourFenetreProgression::PriseDebuteTraitementMiseAJour);
  connect(traitement, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementFichier, this,
          &ApplicateurMiseAJourFenetreProgression::PriseDebuteTraitementFichier);
  connect(traitement, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression, this,
          &ApplicateurMiseAJourFenetreProgression::PriseRecoisProgression);
  connect(traitement, &QThread::finished, this, &ApplicateurMiseAJourFenetreProgression::PriseThreadTraitementTerminay);
  // Once the update is in place only the old version's removal is left, which goes on while
  // the result is shown.
  connect(traitement, &ApplicateurMiseAJourThreadTraitement::SignalMiseAJourEnPlace, this,
          &ApplicateurMiseAJourFenetreProgression::PriseThreadTraitementTerminay);
  connect(this, &ApplicateurMiseAJourFenetreProgression::SignalAnnuleMiseAJour, traitement,
          &ApplicateurMiseAJourThreadTraitement::PriseAnnuleMiseAJour);
}

void ApplicateurMiseAJourFenetreProgression::Demarrer() {
  RoutinesFenetre::MetsFenetreEnAvantPlanEtActive(this);
  traitement->start(QThread::LowestPriority);
}

ApplicateurMiseAJourThreadTraitement* ApplicateurMiseAJourFenetreProgression::DonneTraitement() const {
  return traitement;
}

// Any mouse button counts. Returning false lets the label receive the press as well, but only
// after MontreAvis() has returned, once the notice is closed.
bool ApplicateurMiseAJourFenetreProgression::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == avis && evenement->type() == QEvent::MouseButtonPress) {
    MontreAvis();
  }
  return false;
}

// The base version is not called, so the dialog stays visible and QDialog's close handling ignores
// the close event.
void ApplicateurMiseAJourFenetreProgression::reject() {
  PriseAnnuler();
}

void ApplicateurMiseAJourFenetreProgression::PriseAnnuler() {
  emit SignalAnnuleMiseAJour();
}

// The range must come before the values: QProgressBar ignores a value above its maximum, 100 by
// default, so 250 would be dropped. A maximum of 0 shows a busy bar instead of a percentage.
void ApplicateurMiseAJourFenetreProgression::PriseDebuteTraitementMiseAJour(int valeurMax) {
  etiquetteFichier->show();
  progressionTotale->setMaximum(valeurMax);
  etat->clear();
}

void ApplicateurMiseAJourFenetreProgression::PriseDebuteTraitementFichier(QString nomFichier, int valeurMax) {
  // Without this switch, a file name containing HTML tags would be drawn as formatted text.
  etat->setTextFormat(Qt::PlainText);
  etat->setText(nomFichier);
  progressionFichier->setMaximum(valeurMax);
}

void ApplicateurMiseAJourFenetreProgression::PriseRecoisProgression(int valeurFichier, int valeurTotal) {
  progressionFichier->setValue(valeurFichier);
  progressionTotale->setValue(valeurTotal);
}

// accept() is not overridden, so it really closes the window, where reject() would only send the
// worker another cancel request.
void ApplicateurMiseAJourFenetreProgression::PriseThreadTraitementTerminay() {
  accept();
}

// exec() runs an inner event loop, so the progress goes on updating behind the notice. If the
// worker ends meanwhile, the progress window is accepted at once, but its own exec() can return
// only after this one has.
void ApplicateurMiseAJourFenetreProgression::MontreAvis() {
  auto* const fenetreAvis = new QDialog;
  fenetreAvis->setMinimumSize(kLargeurAvis, kHauteurAvis);
  fenetreAvis->setMaximumSize(kLargeurAvis, kHauteurAvis);
  auto* const disposition = new QVBoxLayout(fenetreAvis);
  auto* const texte = new QTextEdit;
  texte->setReadOnly(true);
  texte->setPlainText(QString::fromUtf8(kTexteAvis));
  auto* const ok = new QPushButton(Traduis("OK"));
  disposition->addWidget(texte);
  disposition->addWidget(ok);
  connect(ok, &QPushButton::clicked, fenetreAvis, &QDialog::accept);
  fenetreAvis->exec();
  // The notice has no parent to delete it; its layout, text and button go with it here.
  delete fenetreAvis;
}
