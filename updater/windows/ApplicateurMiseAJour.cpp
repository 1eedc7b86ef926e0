// ApplicateurMiseAJour: the update file handed to the controller, the apply sequence, and
// the alert of each result.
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
#include "ResultatMiseAJour.h"
#include "TraitementsCommun.h"

namespace {

char const kErreurConstantes[] = "Erreur 305\n";

constexpr int kStatutSucces = 0;
constexpr int kStatutRefus = 1;

char const kTitre[] = "Mise à jour de Calvoria";
char const kNonAppliquee[] = "La mise à jour ne pourra pas être appliquée.";
char const kSucces[] = "La mise à jour a été appliquée avec succès";
char const kExplicationSucces[] =
    "Important :\n\nVeuillez effectuer de nouveau les intégrations dans vos logiciels (Firefox, Thunderbird...) à "
    "l'aide des documents disponibles dans le dossier «Installation dans vos logiciels», accessible depuis le menu "
    "Aide de Calvoria.";

// The alert of each result code but 7, whose text is the worker's message; a null text is
// empty.
struct AlerteResultat {
  eResultatMiseAJour code;
  DAlerteInfo::eTypeDialogue type;
  char const* message;
  char const* explication;
  char const* titre;
};
constexpr AlerteResultat kAlertesResultat[] = {
    {kResultatReussi, DAlerteInfo::kDialogueInformation, kSucces, kExplicationSucces, kTitre},
    {kResultatReussiAutre, DAlerteInfo::kDialogueInformation, kSucces, kExplicationSucces, kTitre},
    {kResultatAnnule, DAlerteInfo::kDialogueAttention, "L'application de la mise à jour a été annulée.", kTitre,
     nullptr},
    {kResultatFichierDifferent, DAlerteInfo::kDialogueAlerte, kNonAppliquee,
     "Un fichier installé ne correspond pas au fichier original.", kTitre},
    {kResultatFichierCorrompu, DAlerteInfo::kDialogueAlerte, kNonAppliquee,
     "Le contenu du fichier de mise à jour semble être corrompu.", kTitre},
    {kResultatFichierManquant, DAlerteInfo::kDialogueAlerte, kNonAppliquee, "Un fichier installé est manquant.",
     kTitre},
    {kResultatScriptEchoue, DAlerteInfo::kDialogueAlerte, kNonAppliquee,
     "L'exécution d'un script nécessaire à la mise à jour a échoué.", kTitre},
};

// Ends the event loop with the status once it runs: an exit asked for before the loop
// has started would be lost.
void TermineDesQueLaBoucleTourne(int statut) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [statut] { QCoreApplication::exit(statut); }, Qt::QueuedConnection);
}

void MontreAlerte(DAlerteInfo::eTypeDialogue type, char const* message, char const* explication, char const* titre) {
  DAlerte(nullptr,
          DAlerteInfo(type, QString::fromUtf8(message), QString::fromUtf8(explication), QString::fromUtf8(titre)));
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
  if (issue == LecteurFichierMiseAJour::kLu &&
      ControleurMiseAJour::Instance()->LisBlocs(std::move(blocs.corpsControle), std::move(blocs.donnees))) {
    QTimer::singleShot(0, this, &ApplicateurMiseAJour::PriseExecuteGui);
    return;
  }
  MontreAlerteFichierCorrompu();
  TermineDesQueLaBoucleTourne(kStatutRefus);
}

void ApplicateurMiseAJour::MontreAlerteFichierCorrompu() {
  MontreAlerteResultat(kResultatFichierCorrompu, UniChaine());
}

void ApplicateurMiseAJour::MontreAlerteResultat(int code, UniChaine const& message, bool produitAJour) {
  if (code == kResultatEchec) {
    if (produitAJour) {
      TraitementsCommun::MessageAvertissement(message);
    } else {
      TraitementsCommun::MessageEchec(message);
    }
    return;
  }
  for (AlerteResultat const& alerte : kAlertesResultat) {
    if (alerte.code == code) {
      MontreAlerte(alerte.type, alerte.message, alerte.explication, alerte.titre);
    }
  }
}

void ApplicateurMiseAJour::PriseExecuteGui() {
  // Every path of the update is resolved by the kernel below the working copy; without that
  // call nothing is touched, rather than paths used again after their check.
  if (!RoutinesDescripteur::EstOuvertureSousDossierDisponible()) {
    MontreAlerte(DAlerteInfo::kDialogueAlerte, kNonAppliquee,
                 "Cette mise à jour demande un noyau Linux 5.6 ou plus récent.", kTitre);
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
  if (traitement->EstMiseAJourEnPlace()) {
    // The old version is removed while the success is shown; the process ends only once that
    // removal has ended, and the warning of its failure comes after the success.
    MontreAlerteResultat(kResultatReussi, UniChaine());
    traitement->wait();
    if (traitement->DonneCodeResultat() != kResultatReussi) {
      MontreAlerteResultat(traitement->DonneCodeResultat(), traitement->DonneMessage(), true);
    }
    delete progression;
    QCoreApplication::exit(kStatutSucces);
    return;
  }
  // Not in place: a cancel or a failure. Its alert stands over the progress window, which
  // still shows the file the work stopped on; the worker thread, its child, goes with it.
  traitement->wait();
  MontreAlerteResultat(traitement->DonneCodeResultat(), traitement->DonneMessage());
  delete progression;
  QCoreApplication::exit(kStatutRefus);
}
