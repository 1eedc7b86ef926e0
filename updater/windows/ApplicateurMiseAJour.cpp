#include "ApplicateurMiseAJour.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include "ApplicateurMiseAJourFenetreLicence.h"
#include "ApplicateurMiseAJourFenetreProgression.h"
#include "ApplicateurMiseAJourThreadTraitement.h"
#include "ControleurMiseAJour.h"
#include "DAlerte.h"
#include "DAlerteInfo.h"
#include "LecteurFichierMiseAJour.h"
#include "OuvertureSousDossier.h"
#include "TraitementsCommun.h"

namespace {

char const kErreurConstantes[] = "Erreur 305\n";

constexpr int kStatutSucces = 0;
constexpr int kStatutRefus = 1;

// Result codes of the apply sequence that have an alert of their own.
constexpr int kCodeSucces = 0;
constexpr int kCodeSuccesBis = 1;
constexpr int kCodeAnnulation = 2;
constexpr int kCodeFichierDifferent = 3;
constexpr int kCodeFichierCorrompu = 4;
constexpr int kCodeFichierManquant = 5;
constexpr int kCodeScript = 6;
constexpr int kCodeMessage = 7;

QString const kTitre = QStringLiteral("Mise à jour de Calvoria");
QString const kNonAppliquee = QStringLiteral("La mise à jour ne pourra pas être appliquée.");

// Ends the event loop with the status once it runs: an exit asked for before the loop
// has started would be lost.
void TermineDesQueLaBoucleTourne(int statut) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [statut] { QCoreApplication::exit(statut); }, Qt::QueuedConnection);
}

void MontreAlerte(DAlerteInfo::eTypeDialogue type, QString const& message, QString const& explication,
                  QString const& titre) {
  DAlerte(nullptr, DAlerteInfo(type, message, explication, titre));
}

}  // namespace

ApplicateurMiseAJour::ApplicateurMiseAJour(QString const& cheminFichier, QObject* parent) : QObject(parent) {
  QFile fichier(cheminFichier);
  LecteurFichierMiseAJour::Blocs blocs;
  LecteurFichierMiseAJour::eIssue const issue = fichier.open(QIODevice::ReadOnly)
                                                    ? LecteurFichierMiseAJour::LisFichier(fichier, blocs)
                                                    : LecteurFichierMiseAJour::kConstanteManquante;
  fichier.close();
  if (issue == LecteurFichierMiseAJour::kConstanteManquante) {
    std::fputs(kErreurConstantes, stderr);
    TermineDesQueLaBoucleTourne(kStatutRefus);
    return;
  }
  if (issue == LecteurFichierMiseAJour::kLu) {
    ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
    int const longueurControle = static_cast<int>(blocs.corpsControle.size());
    int const longueurDonnees = static_cast<int>(blocs.donnees.size());
    controleur->tamponControle = std::move(blocs.corpsControle);
    controleur->tamponDonnees = std::move(blocs.donnees);
    if (controleur->LisBlocs(longueurControle, longueurDonnees)) {
      QTimer::singleShot(0, this, &ApplicateurMiseAJour::PriseExecuteGui);
      return;
    }
  }
  MontreAlerteFichierCorrompu();
  TermineDesQueLaBoucleTourne(kStatutRefus);
}

void ApplicateurMiseAJour::MontreAlerteFichierCorrompu() {
  MontreAlerteResultat(kCodeFichierCorrompu, UniChaine());
}

void ApplicateurMiseAJour::MontreAlerteResultat(int code, UniChaine const& message, bool produitAJour) {
  switch (code) {
    case kCodeSucces:
    case kCodeSuccesBis:
      MontreAlerte(DAlerteInfo::kDialogueInformation, QStringLiteral("La mise à jour a été appliquée avec succès"),
                   QStringLiteral("Important :\n\nVeuillez effectuer de nouveau les intégrations dans vos logiciels "
                                  "(Firefox, Thunderbird...) à l'aide des documents disponibles dans le dossier "
                                  "«Installation dans vos logiciels», accessible depuis le menu Aide de Calvoria."),
                   kTitre);
      break;
    case kCodeAnnulation:
      MontreAlerte(DAlerteInfo::kDialogueAttention, QStringLiteral("L'application de la mise à jour a été annulée."),
                   kTitre, QString());
      break;
    case kCodeFichierDifferent:
      MontreAlerte(DAlerteInfo::kDialogueAlerte, kNonAppliquee,
                   QStringLiteral("Un fichier installé ne correspond pas au fichier original."), kTitre);
      break;
    case kCodeFichierCorrompu:
      MontreAlerte(DAlerteInfo::kDialogueAlerte, kNonAppliquee,
                   QStringLiteral("Le contenu du fichier de mise à jour semble être corrompu."), kTitre);
      break;
    case kCodeFichierManquant:
      MontreAlerte(DAlerteInfo::kDialogueAlerte, kNonAppliquee, QStringLiteral("Un fichier installé est manquant."),
                   kTitre);
      break;
    case kCodeScript:
      MontreAlerte(DAlerteInfo::kDialogueAlerte, kNonAppliquee,
                   QStringLiteral("L'exécution d'un script nécessaire à la mise à jour a échoué."), kTitre);
      break;
    case kCodeMessage:
      if (produitAJour) {
        TraitementsCommun::MessageAvertissement(message);
      } else {
        TraitementsCommun::MessageEchec(message);
      }
      break;
    default:
      break;
  }
}

void ApplicateurMiseAJour::PriseExecuteGui() {
  // Every path of the update is resolved by the kernel below the working copy; without that
  // call nothing is touched, rather than paths used again after their check.
  if (!RoutinesDescripteur::EstOuvertureSousDossierDisponible()) {
    MontreAlerte(DAlerteInfo::kDialogueAlerte, kNonAppliquee,
                 QStringLiteral("Cette mise à jour demande un noyau Linux 5.6 ou plus récent."), kTitre);
    QCoreApplication::exit(kStatutRefus);
    return;
  }
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  TraitementsCommun* const traitements = TraitementsCommun::Instance();
  UniChaine const description = controleur->description;
  // Copies: the lent buffers live only until the next lending.
  QByteArray const versionSource(controleur->versionSource.PreteCString(UniChaine::kCodageWinLatin1));
  QByteArray const versionDestination(controleur->versionDestination.PreteCString(UniChaine::kCodageWinLatin1));
  if (!traitements->PreTraitements(0, versionSource.constData(), versionDestination.constData(),
                                   static_cast<long long>(controleur->reserveEntete), controleur)) {
    // An update found applied already ends the run as a success.
    QCoreApplication::exit(traitements->EstProduitAJour() ? kStatutSucces : kStatutRefus);
    return;
  }

  UniChaine const explication = description + QStringLiteral("\r\n\r\nsur le dossier suivant :\r\n\r\n") +
                                QString(traitements->repertoireCalvoria);
  int const reponse = DAlerte(
      nullptr,
      DAlerteInfo(DAlerteInfo::kDialogueInformation, QStringLiteral("Ceci appliquera la mise à jour suivante :"),
                  explication, UniChaine()),
      DDialogue::kBoutonContinuer | DDialogue::kBoutonAnnuler, DDialogue::kBoutonContinuer, DDialogue::kBoutonAnnuler,
      kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, nullptr);
  if (reponse != DDialogue::kBoutonContinuer) {
    QCoreApplication::exit(kStatutRefus);
    return;
  }

  // Never deleted: it ends with the process.
  auto* const licence = new ApplicateurMiseAJourFenetreLicence();
  if (licence->exec() == QDialog::Rejected) {
    QCoreApplication::exit(kStatutRefus);
    return;
  }

  auto* const progression = new ApplicateurMiseAJourFenetreProgression(controleur, nullptr);
  progression->show();
  progression->Demarrer();
  progression->exec();
  ApplicateurMiseAJourThreadTraitement* const traitement = progression->DonneTraitement();
  traitement->wait();
  int const code = traitement->DonneCodeResultat();
  UniChaine const message = traitement->DonneMessage();
  // A failure after the swap (code 70) leaves the update in place: the run has succeeded.
  bool const produitAJour = code == kCodeSucces || code == kCodeSuccesBis || traitements->EstProduitAJour();
  if (code == kCodeSucces || code == kCodeSuccesBis) {
    delete progression;
    MontreAlerteResultat(code, message);
  } else {
    MontreAlerteResultat(code, message, produitAJour);
    delete progression;
  }
  QCoreApplication::exit(produitAJour ? kStatutSucces : kStatutRefus);
}
