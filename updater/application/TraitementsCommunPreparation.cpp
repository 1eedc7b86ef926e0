// TraitementsCommun, the GUI thread's half: the search for the product folder with its file
// dialog, the removal of an earlier update's leftovers and the failure alert.
#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include "ControleFichier.h"
#include "ControleurMiseAJour.h"
#include "DAlerte.h"
#include "DAlerteInfo.h"
#include "Fichier.h"
#include "OuvertureSousDossier.h"
#include "RoutinesConnexionCalvoria.h"
#include "RoutinesGeneralesQt.h"
#include "RoutinesRepertoire.h"
#include "TraitementsCommun.h"
#include "UniChemin.h"

namespace {

// The programs folder that the first alert suggests is the one of the build's own word size.
constexpr bool kConstruitEn32Bits = sizeof(void*) == 4;
QString const kInvitePremiere = kConstruitEn32Bits
                                    ? QStringLiteral(
                                          "Veuillez indiquer l'emplacement de l'exécutable de Calvoria (%1).\n\n"
                                          "Emplacement Suggéré: /opt/Quenor/Calvoria8/Programmes32/Calvoria8")
                                    : QStringLiteral(
                                          "Veuillez indiquer l'emplacement de l'exécutable de Calvoria (%1).\n\n"
                                          "Emplacement Suggéré: /opt/Quenor/Calvoria8/Programmes64/Calvoria8");
QString const kTitreDialogue = QStringLiteral("Veuillez indiquer l'emplacement de l'exécutable de Calvoria (%1)");
QString const kDossierDepart = QStringLiteral("/");
QString const kFiltre = QStringLiteral("Fichier Calvoria8");
QString const kInviteErreur = QStringLiteral(
    "Vous n'avez pas indiqué l'emplacement du fichier. Veuillez indiquer l'emplacement de "
    "l'exécutable de Calvoria.\n\nEmplacement Suggéré: /opt/Quenor/Calvoria8/Programmes64/Calvoria8");
QString const kFinBin = QStringLiteral("Calvoria8.bin");
QString const kFin = QStringLiteral("Calvoria8");
QString const kAJour = QStringLiteral("La version de Calvoria installée sur le disque dur est maintenant à jour.");
// The status of a run that the user ended by cancelling the file dialog: nothing was
// touched, and the update is not applied.
constexpr int kStatutAnnulation = 1;

void MontreAlerte(DAlerteInfo::eTypeDialogue type, QString const& texte) {
  DAlerte(nullptr, DAlerteInfo(type, UniChaine(texte), UniChaine(), UniChaine()));
}

// Goes from a program file to its installation: /opt/Quenor/Calvoria8/Programmes64/Calvoria8 loses
// the file name, then Programmes64, and /opt/Quenor/Calvoria8 remains. The argument must therefore
// include the file name.
UniChaine SansDeuxDerniersComposants(UniChaine const& chemin) {
  return UniChemin(chemin).DonneChaineEnEnlevantDernierComposantChemin().DonneChaineEnEnlevantDernierComposantChemin();
}

}  // namespace

UniChaine TraitementsCommun::DonneTexteDossierIntrouvable() {
  return UniChaine(
      QStringLiteral("La mise à jour ne trouve pas le dossier de Calvoria.\n\nAssurez-vous d'avoir lancé Calvoria "
                     "une fois dans le compte utilisateur qui applique la mise à jour."));
}

void TraitementsCommun::TrouverOuDemanderRepertoireCalvoria() {
  if (!repertoireCalvoria.EstVide() && ulx::Fichier::FichierExiste(UniChemin(repertoireCalvoria))) {
    repertoireCalvoria = SansDeuxDerniersComposants(cheminExecutable);
    VerifieRepertoireCalvoriaNomLong();
    return;
  }
  // The search follows the word size of the system, whereas the path suggested in the first alert
  // follows that of the build.
  bool const enTrenteDeuxBits = !RoutinesGeneralesQt::EstOS64Bits();
  UniChaine const programme = RoutinesConnexionCalvoria::DonneDossierEtNomCalvoria(enTrenteDeuxBits);
  if (ulx::Fichier::FichierExiste(UniChemin(programme))) {
    repertoireCalvoria = RoutinesConnexionCalvoria::DonneDossierInstallationCalvoria();
    // The program's path and the installation folder come from two separate lookups, each reading
    // the configuration again. They are accepted only when the first contains the second, as
    // /opt/Quenor/Calvoria8/Programmes64/Calvoria8 contains /opt/Quenor/Calvoria8; otherwise the
    // user is asked.
    if (programme.Contient(repertoireCalvoria)) {
      cheminExecutable = programme;
      RoutinesRepertoire::EnleveNomFichierDuRepertoire(cheminExecutable);
      VerifieRepertoireCalvoriaNomLong();
      return;
    }
  }
  QString const nom = RoutinesConnexionCalvoria::DonneNomCalvoria();
  MontreAlerte(DAlerteInfo::kDialogueInformation, kInvitePremiere.arg(nom));
  // Only an accepted file name leaves this loop; a wrong choice shows the error alert and opens
  // the dialog again.
  for (;;) {
    QString const choisi = QFileDialog::getOpenFileName(nullptr, kTitreDialogue.arg(nom), kDossierDepart, kFiltre);
    if (choisi.isEmpty()) {
      // Before any folder is touched; the event loop would let later alerts vanish.
      std::exit(kStatutAnnulation);
    }
    cheminExecutable = UniChaine(choisi);
    // Both endings are needed, since "Calvoria8.bin" does not end with "Calvoria8". Only the end
    // of the path is compared, and on the path as chosen, before a link is followed.
    if (cheminExecutable.TerminePar(UniChaine(kFinBin)) || cheminExecutable.TerminePar(UniChaine(kFin))) {
      break;
    }
    MontreAlerte(DAlerteInfo::kDialogueAlerte, kInviteErreur);
  }
  QFileInfo const choix{QString(cheminExecutable)};
  // The installation is deduced from the program's position, so a link must give way to its target
  // first. A link /usr/bin/Calvoria8 would otherwise yield /usr as the product folder.
  if (choix.isSymLink()) {
    cheminExecutable = UniChaine(choix.symLinkTarget());
  }
  cheminExecutable = UniChaine(QDir::toNativeSeparators(QString(cheminExecutable)));
  repertoireCalvoria = SansDeuxDerniersComposants(cheminExecutable);
  VerifieRepertoireCalvoriaNomLong();
}

bool TraitementsCommun::EstRepertoireCalvoriaUtilisable() const {
  QFileInfo const produit{QString(repertoireCalvoria)};
  QString const nom = produit.fileName();
  return !repertoireCalvoria.EstVide() && produit.isDir() && !produit.isRoot() &&
         nom != QLatin1String(kNomTemporaire) && nom != QLatin1String(kNomCopieDeSecurite) &&
         identiteProduit.EstValide();
}

bool TraitementsCommun::PrepareLesRepertoires(char const*, char const*, ControleurMiseAJour* controleur) {
  // Any entry counts, a dangling link included: the working copy must be made at a free path.
  bool const travailExiste = EntreeExiste(kNomTemporaire);
  bool const copieExiste = EntreeExiste(kNomCopieDeSecurite);
  if (DonneVersionCalvoria(cheminExecutable).EstVide()) {
    // Never on Linux, whose object always names a version: the branch of a platform whose
    // object answers no version after a swap was interrupted, kept so that the folder object
    // stays whole for it. An interrupted swap left both folders: finish it.
    if (copieExiste && travailExiste) {
      UniChaine message;
      if (TermineCorrectementAide(message) != kResultatReussi) {
        if (produitAJour) {
          MessageAvertissement(message);
        } else {
          MessageEchec(message);
        }
      } else {
        PostTraitements(true);
        MontreAlerte(DAlerteInfo::kDialogueInformation, kAJour);
      }
    } else {
      MontreAlerte(DAlerteInfo::kDialogueAlerte, DonneTexteDossierIntrouvable());
    }
    return false;
  }
  // An update already in place, after a run interrupted once the folders were exchanged, or
  // applied twice: said at once; the leftovers go and the menus are those of the product.
  if (controleur != nullptr && EstMiseAJourDejaAppliquee(*controleur)) {
    produitAJour = true;
    MontreAlerte(DAlerteInfo::kDialogueInformation, kAJour);
    EnleveRestes();
    InstalleMenus();
    return false;
  }
  return EnleveRestes();
}

bool TraitementsCommun::EnleveRestes() {
  if (!EffaceSelonRegle(kNomTemporaire)) {
    MessageEchec(DonneTexteEchec(kEchecRestesTemporaire, repertoireTemporaire));
    return false;
  }
  if (!EffaceSelonRegle(kNomCopieDeSecurite)) {
    MessageEchec(DonneTexteEchec(kEchecRestesCopieDeSecurite, repertoireCopieDeSecurite));
    return false;
  }
  return true;
}

bool TraitementsCommun::EstMiseAJourDejaAppliquee(ControleurMiseAJour const& controleur) const {
  using Action = ControleurMiseAJour::Action;
  Descripteur const dossierProduit = OuvreProduit();
  if (!dossierProduit.EstOuvert()) {
    return false;
  }
  bool uneAction = false;
  for (Action const& action : controleur.actions) {
    if (action.type < Action::kDetruitFichier || action.type > Action::kCreeFichier) {
      continue;
    }
    uneAction = true;
    QByteArray nom;
    Descripteur const dossier =
        RoutinesDescripteur::OuvreParentSousDossier(dossierProduit.Donne(), QString(action.nom).toUtf8(), nom);
    bool const parentAbsent = !dossier.EstOuvert() && errno == ENOENT;
    struct stat etat;
    bool const present =
        dossier.EstOuvert() && ::fstatat(dossier.Donne(), nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) == 0;
    bool atteint = false;
    switch (action.type) {
      case Action::kDetruitFichier:
      case Action::kDetruitRepertoire:
        atteint = parentAbsent || (dossier.EstOuvert() && !present && errno == ENOENT);
        break;
      case Action::kCreeRepertoire:
        atteint = present && S_ISDIR(etat.st_mode);
        break;
      default:
        atteint = present && ControleFichier::DonneControle(dossier.Donne(), nom.constData(), action.tailleFinale,
                                                            action.crcFinal) == ControleFichier::eControle::kConforme;
        break;
    }
    if (!atteint) {
      return false;
    }
  }
  return uneAction;
}

void TraitementsCommun::MessageEchec(UniChaine texte) {
  MontreAlerte(DAlerteInfo::kDialogueAlerte, texte);
}

void TraitementsCommun::MessageAvertissement(UniChaine texte) {
  MontreAlerte(DAlerteInfo::kDialogueAttention, texte);
}
