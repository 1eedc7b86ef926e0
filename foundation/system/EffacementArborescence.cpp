// Removing a tree through descriptors.
#include "EffacementArborescence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "PileDossiers.h"
#include "RoutinesDescripteur.h"

namespace {

constexpr int kOuvertureDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

// Keeps the first failure; an entry that vanished meanwhile is no failure.
void Retiens(int& premiere, int erreur) {
  if (premiere == 0 && erreur != ENOENT) {
    premiere = erreur;
  }
}

// Removes the entry of the deepest level, or descends into it when it is a folder.
void EffaceEntree(PileDossiers& pile, QByteArray const& nom, int& premiere) {
  int const dossier = pile.DonneDossier(0);
  if (::unlinkat(dossier, nom.constData(), 0) == 0) {
    return;
  }
  // Linux answers EISDIR for a folder; anything else is the entry's own failure.
  if (errno != EISDIR) {
    Retiens(premiere, errno);
    return;
  }
  Descripteur sous = RoutinesDescripteur::OuvreDans(dossier, nom.constData(), kOuvertureDossier);
  if (!sous.EstOuvert()) {
    Retiens(premiere, errno);
    return;
  }
  if (int const erreur = pile.Ajoute(nom, &sous)) {
    Retiens(premiere, erreur);
  }
}

// Empties the deepest level and every level added below it, removing each emptied folder
// from the one above; stops at the starting level, left in place.
int Vide(PileDossiers& pile) {
  int const depart = pile.DonneProfondeur();
  int premiere = 0;
  QByteArray nom;
  for (;;) {
    if (pile.DonneProchainNom(nom)) {
      EffaceEntree(pile, nom, premiere);
      continue;
    }
    if (pile.DonneProfondeur() == depart) {
      return premiere;
    }
    QByteArray const vide = pile.DonneNom();
    if (int const erreur = pile.Enleve()) {
      Retiens(premiere, erreur);
      return premiere;
    }
    if (::unlinkat(pile.DonneDossier(0), vide.constData(), AT_REMOVEDIR) != 0) {
      Retiens(premiere, errno);
    }
  }
}

}  // namespace

namespace RoutinesDescripteur {

int EffaceArborescence(int parent, QByteArray const& nom) {
  // One component: "a/" or "a/b" would follow a link at "a".
  if (nom.isEmpty() || nom.contains('/') || nom == "." || nom == "..") {
    return EINVAL;
  }
  if (::unlinkat(parent, nom.constData(), 0) == 0) {
    return 0;
  }
  if (errno != EISDIR) {
    return errno;
  }
  PileDossiers pile(1);
  if (int const erreur = pile.Commence(&parent, &nom)) {
    return erreur;
  }
  return Vide(pile);
}

int EffaceContenuDossier(int dossier) {
  PileDossiers pile(1);
  if (int const erreur = pile.Commence(&dossier)) {
    return erreur;
  }
  return Vide(pile);
}

}  // namespace RoutinesDescripteur
