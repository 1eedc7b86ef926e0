// PileDossiers: the folders of a walk through descriptors, with only the deepest open.
#include "PileDossiers.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "RoutinesDescripteur.h"

namespace {

// Keeps a walk's folders as a vector of levels, the top first and the deepest last. Commence fills
// the top and must come first; Ajoute and Enleve then push and pop levels, while DonneProchainNom
// hands out the names gathered when the deepest level began. Each level keeps its own position
// among its names, so the walk resumes where it stood after climbing back. Liste takes names from
// side 0 alone.
constexpr char kIci[] = ".";
constexpr char kParent[] = "..";
constexpr char kSeparateur = '/';

struct FermeListe {
  void operator()(DIR* liste) const { ::closedir(liste); }
};

}  // namespace

PileDossiers::PileDossiers(int nombreCotes) : nombreCotes(nombreCotes) {}

int PileDossiers::Commence(int const* dossiers, QByteArray const* seulNom) {
  niveaux.clear();
  Niveau& haut = niveaux.emplace_back();
  for (int cote = 0; cote < nombreCotes; ++cote) {
    haut.dossiers[cote] = dossiers[cote];
    if (::fstat(dossiers[cote], &haut.etats[cote]) != 0) {
      return errno;
    }
  }
  if (seulNom) {
    haut.noms.append(*seulNom);
    return 0;
  }
  return Liste(haut);
}

int PileDossiers::Ajoute(QByteArray const& nom, Descripteur* dossiers) {
  Niveau& niveau = niveaux.emplace_back();
  niveau.nom = nom;
  int erreur = 0;
  for (int cote = 0; cote < nombreCotes; ++cote) {
    niveau.possedes[cote] = std::move(dossiers[cote]);
    niveau.dossiers[cote] = niveau.possedes[cote].Donne();
    if (erreur == 0 && ::fstat(niveau.dossiers[cote], &niveau.etats[cote]) != 0) {
      erreur = errno;
    }
  }
  // One level at most goes out of range per addition: at depth 33 this gives 1, so level 1 is
  // closed. Index 0, whose descriptors belong to the caller, is never reached.
  int const lointain = DonneProfondeur() - kNiveauxOuverts;
  if (lointain > 0) {
    for (int cote = 0; cote < nombreCotes; ++cote) {
      niveaux[size_t(lointain)].possedes[cote].Ferme();
      niveaux[size_t(lointain)].dossiers[cote] = -1;
    }
  }
  return erreur != 0 ? erreur : Liste(niveau);
}

int PileDossiers::Enleve(Descripteur* gardes) {
  Niveau& quitte = niveaux.back();
  Niveau& dessus = niveaux[niveaux.size() - 2];
  int erreur = 0;
  for (int cote = 0; cote < nombreCotes && erreur == 0; ++cote) {
    if (dessus.dossiers[cote] >= 0) {
      continue;
    }
    // Resolved from the level being left, so this must come before its descriptors are moved out
    // below. Device and inode are then compared with those saved when the level above was added,
    // since a moved folder has another parent.
    Descripteur rouvert = RoutinesDescripteur::OuvreDans(quitte.dossiers[cote], kParent, O_RDONLY | O_DIRECTORY);
    struct stat etat;
    if (!rouvert.EstOuvert() || ::fstat(rouvert.Donne(), &etat) != 0) {
      erreur = errno;
    } else if (etat.st_dev != dessus.etats[cote].st_dev || etat.st_ino != dessus.etats[cote].st_ino) {
      erreur = kErreurDossierDeplace;
    } else {
      dessus.possedes[cote] = std::move(rouvert);
      dessus.dossiers[cote] = dessus.possedes[cote].Donne();
    }
  }
  for (int cote = 0; gardes && cote < nombreCotes; ++cote) {
    gardes[cote] = std::move(quitte.possedes[cote]);
  }
  niveaux.pop_back();
  return erreur;
}

bool PileDossiers::DonneProchainNom(QByteArray& nom) {
  Niveau& niveau = niveaux.back();
  if (niveau.suivant >= niveau.noms.size()) {
    return false;
  }
  nom = niveau.noms[niveau.suivant++];
  return true;
}

QByteArray PileDossiers::DonneChemin(QByteArray const& nom) const {
  QByteArray chemin;
  for (size_t i = 1; i < niveaux.size(); ++i) {
    chemin += niveaux[i].nom + kSeparateur;
  }
  chemin += nom;
  if (chemin.isEmpty()) {
    return kIci;
  }
  // With levels "a" and "b", an empty nom leaves "a/b/", cut here to "a/b".
  if (nom.isEmpty()) {
    chemin.chop(1);
  }
  return chemin;
}

int PileDossiers::Liste(Niveau& niveau) {
  // A descriptor of its own, whose position the listing may move.
  Descripteur lecture = RoutinesDescripteur::OuvreDans(niveau.dossiers[0], kIci, O_RDONLY | O_DIRECTORY);
  if (!lecture.EstOuvert()) {
    return errno;
  }
  std::unique_ptr<DIR, FermeListe> const liste(::fdopendir(lecture.Donne()));
  if (!liste) {
    return errno;
  }
  // The stream now owns the descriptor and closedir closes it; released before fdopendir
  // succeeded, it would leak on failure.
  lecture.Libere();
  for (;;) {
    // readdir answers null both at the end and on an error; only an errno cleared beforehand tells
    // them apart, 0 meaning the end.
    errno = 0;
    struct dirent const* const entree = ::readdir(liste.get());
    if (!entree) {
      return errno;
    }
    if (std::strcmp(entree->d_name, kIci) != 0 && std::strcmp(entree->d_name, kParent) != 0) {
      niveau.noms.append(QByteArray(entree->d_name));
    }
  }
}
