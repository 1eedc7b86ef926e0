// EtapesDifference: the filter, map and reduce steps of the generator, one pair's patch and
// action at a time.
#include "EtapesDifference.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

#include "ArreteGenerationEnEchec.h"
#include "BsDiff.h"
#include "BudgetMemoire.h"
#include "FichierEntier.h"
#include "GenerateurMiseAJour.h"
#include "RoutinesDescripteur.h"

using StructureDeFichiers::Fichier;
using StructureDeFichiers::PaireDeFichiers;
using StructureDeFichiers::PaireDeRepertoires;

namespace {

constexpr int kEssaisCreationDossier = 102;
// Read and write for all, before the umask, as a file is usually created.
constexpr mode_t kModeFichierCree = 0666;

QString DonneChemin(Fichier const* entree) {
  return entree != nullptr ? QString(entree->dossier + entree->nom) : QString();
}

// Several threads may make the same folder at once: one that exists counts as made.
void CreeDossierPatch(QString const& dossier) {
  // The program ends at the 102nd failed attempt; the attempts follow each other without a pause.
  for (int essai = 1; !QDir().mkpath(dossier); ++essai) {
    if (essai == kEssaisCreationDossier) {
      ArreteGenerationEnEchec("Echec de creation du dossier : ", dossier.toLocal8Bit().constData());
    }
  }
}

// The writer's helpers are the idle threads of the pool that runs the patches; the memory of
// its search past its budget is reserved only for the files that need it.
void EcrisPatch(QString const& ancien, QString const& nouveau, QString const& patch, ReservationMemoire& reservation) {
  QByteArray arguments[] = {QByteArrayLiteral("bsdiff"), ancien.toUtf8(), nouveau.toUtf8(), patch.toUtf8()};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(), nullptr};
  bsdiff_main(4, argv, QThreadPool::globalInstance(), [&reservation](qint64 octets) { reservation.Augmente(octets); });
}

bool EstFichier(Fichier const* entree) {
  return entree != nullptr && !StructureDeFichiers::EstRepertoire(entree);
}

}  // namespace

bool FiltreFichiersNonModifies(PaireDeFichiers const* paire) {
  Fichier const* source = paire->source;
  Fichier const* destination = paire->destination;
  // A single missing side makes the pointers differ, so the pair is kept; two missing sides
  // compare equal and it is dropped.
  if (source == nullptr || destination == nullptr) {
    return source != destination;
  }
  return source->crc != destination->crc || source->taille != destination->taille;
}

// At least one side must be present, since the destination is dereferenced untested when there is
// no source. Pairs that passed the filter meet this.
UniChaine DonneNomAction(PaireDeFichiers const& paire, QString const& racineSource, QString const& racineDestination) {
  return paire.source != nullptr ? StructureDeFichiers::DonneCheminRelatif(*paire.source, racineSource)
                                 : StructureDeFichiers::DonneCheminRelatif(*paire.destination, racineDestination);
}

ControleurMiseAJour::Action GenereDifference(PaireDeFichiers const* paire) {
  using Action = ControleurMiseAJour::Action;
  Action action;
  Fichier const* source = paire->source;
  Fichier const* destination = paire->destination;
  if (!FiltreFichiersNonModifies(paire)) {
    return action;
  }
  GenerateurMiseAJour const* generateur = GenerateurMiseAJour::Instance();
  ControleurMiseAJour const* controleur = ControleurMiseAJour::Instance();
  QString const ancien = DonneChemin(source);
  QString const nouveau = DonneChemin(destination);

  // One relative path names both the action and its patch file in the work folder.
  action.nom = DonneNomAction(*paire, generateur->DonneRepertoireSource(), generateur->DonneRepertoireDestination());
  QString const patch = controleur->DonneCheminPatch(action.nom);
  CreeDossierPatch(QFileInfo(patch).absolutePath());

  bool const repertoires = dynamic_cast<PaireDeRepertoires const*>(paire) != nullptr;
  if (source != nullptr && destination != nullptr) {
    action.type = Action::kDifference;
  } else if (destination != nullptr) {
    action.type = repertoires ? Action::kCreeRepertoire : Action::kCreeFichier;
  } else {
    action.type = repertoires ? Action::kDetruitRepertoire : Action::kDetruitFichier;
  }
  if (action.type == Action::kDifference || action.type == Action::kCreeFichier) {
    qint64 const tailleAncienne = action.type == Action::kDifference ? source->taille : 0;
    ReservationMemoire reservation(BudgetMemoire::Instance(),
                                   DonneMemoireEstimeeBsdiff(tailleAncienne, destination->taille));
    EcrisPatch(action.type == Action::kDifference ? ancien : QString::fromLatin1(kCheminFichierVide), nouveau, patch,
               reservation);
  } else if (action.type == Action::kDetruitFichier) {
    // Never through a link that stands at its name.
    RoutinesDescripteur::OuvreDans(AT_FDCWD, QFile::encodeName(patch).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, kModeFichierCree);
  }

  QFile fichierPatch(patch);
  if (fichierPatch.open(QIODevice::ReadOnly)) {
    action.taillePatch = static_cast<int>(fichierPatch.size());
  }
  if (EstFichier(source)) {
    action.tailleInitiale = static_cast<int>(source->taille);
    action.crcInitial = source->crc;
  }
  if (EstFichier(destination)) {
    action.permissions = destination->permissions;
    action.tailleFinale = static_cast<int>(destination->taille);
    action.crcFinal = destination->crc;
    action.reserve = destination->reserve;
  }
  return action;
}

qint64 DonneCoutDifference(PaireDeFichiers const& paire) {
  if (!FiltreFichiersNonModifies(&paire) || paire.destination == nullptr) {
    return 0;
  }
  return (paire.source != nullptr ? qint64(paire.source->taille) : 0) + qint64(paire.destination->taille);
}

void AjouteAction(ControleurMiseAJour::Action const& action) {
  if (action.type != ControleurMiseAJour::Action::kAucune) {
    ControleurMiseAJour::Instance()->actions.push_back(action);
  }
}
