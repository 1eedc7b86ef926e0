// Removing a tree through descriptors.
#include "EffacementArborescence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "PileDossiers.h"
#include "RoutinesDescripteur.h"
#include "TachesDossiers.h"

namespace {

constexpr int kOuvertureDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
constexpr char kSeparateur = '/';

// An entry that vanished meanwhile is no failure.
int DonneEchec(int erreur) {
  return erreur == ENOENT ? 0 : erreur;
}

// Empties the pile's deepest level and every level added below it, each file removed on the
// pool and each emptied folder removed from the one above once what it held is gone; stops
// at the starting level, left in place. Goes on past a failure and answers the first.
class Vidage {
 public:
  explicit Vidage(PileDossiers& pile) : pile(pile), depart(pile.DonneProfondeur()) {}

  int Execute() {
    QByteArray nom;
    for (;;) {
      if (pile.DonneProchainNom(nom)) {
        EffaceEntree(nom);
        continue;
      }
      if (pile.DonneProfondeur() == depart) {
        break;
      }
      if (!QuitteDossier()) {
        break;
      }
    }
    lot.reset();
    taches.Attends();
    return taches.DonneErreur();
  }

 private:
  void Echoue(int erreur, QByteArray const& nom) {
    if (DonneEchec(erreur) != 0) {
      taches.Retiens(rang, erreur, pile.DonneChemin(nom));
    }
    rang++;
  }

  // Removes a non-folder entry on the pool, or descends into a folder.
  void EffaceEntree(QByteArray const& nom) {
    int const dossier = pile.DonneDossier(0);
    struct stat etat;
    if (::fstatat(dossier, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0) {
      Echoue(errno, nom);
      return;
    }
    if (!S_ISDIR(etat.st_mode)) {
      DonneLot().Ajoute(rang++, nom, 0);
      return;
    }
    Descripteur sous = RoutinesDescripteur::OuvreDans(dossier, nom.constData(), kOuvertureDossier);
    if (!sous.EstOuvert()) {
      Echoue(errno, nom);
      return;
    }
    lot.reset();
    // The level whose descriptor the descent closes has nothing left to do in it.
    int const fermee = pile.DonneProfondeur() + 1 - PileDossiers::kNiveauxOuverts;
    if (fermee > 0) {
      taches.AttendsDossier(dossiers[size_t(fermee - depart)]);
    }
    rang++;
    if (int const erreur = pile.Ajoute(nom, &sous)) {
      Echoue(erreur, QByteArray());
    }
    dossiers.push_back(TachesDossiers::Entre(dossiers.back()));
  }

  // The folder left goes from the one above once what it held is gone; its descriptor, and
  // that of the folder above, stay open until then. False when the walk must end.
  bool QuitteDossier() {
    lot.reset();
    auto const garde = std::make_shared<Descripteur>();
    QByteArray const vide = pile.DonneNom();
    qint64 const rangFin = rang++;
    int const erreur = pile.Enleve(garde.get());
    auto const chemin = [&] { return pile.DonneChemin(vide); };
    if (erreur != 0) {
      taches.Retiens(rangFin, erreur, chemin());
      taches.Termine(dossiers.back(), rangFin, chemin, [garde] { return 0; });
      dossiers.pop_back();
      return false;
    }
    taches.Termine(dossiers.back(), rangFin, chemin, [garde, dessus = pile.DonneDossier(0), vide] {
      return ::unlinkat(dessus, vide.constData(), AT_REMOVEDIR) == 0 ? 0 : DonneEchec(errno);
    });
    dossiers.pop_back();
    return true;
  }

  // The batch of the deepest level, whose entries its tasks remove.
  TachesDossiers::Lot& DonneLot() {
    if (!lot) {
      QByteArray chemin = pile.DonneChemin(QByteArray());
      QByteArray prefixe = chemin == "." ? QByteArray() : chemin + kSeparateur;
      lot.emplace(taches, dossiers.back(), std::move(prefixe),
                  [dossier = pile.DonneDossier(0)](qint64, QByteArray const& nom) {
                    return ::unlinkat(dossier, nom.constData(), 0) == 0 ? 0 : DonneEchec(errno);
                  });
    }
    return *lot;
  }

  PileDossiers& pile;
  int const depart;
  TachesDossiers taches;
  // The folders of the walk from its starting level down, as the pile holds them.
  std::vector<TachesDossiers::PtrDossier> dossiers{TachesDossiers::Entre(nullptr)};
  // Reset whenever the walk changes level.
  std::optional<TachesDossiers::Lot> lot;
  // The entries met so far, in the walk's order, each folder's end counted as one.
  qint64 rang = 0;
};

}  // namespace

namespace RoutinesDescripteur {

int EffaceArborescence(int parent, QByteArray const& nom) {
  // One component: "a/" or "a/b" would follow a link at "a".
  if (!EstNomEntree(nom)) {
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
  return Vidage(pile).Execute();
}

int EffaceContenuDossier(int dossier) {
  PileDossiers pile(1);
  if (int const erreur = pile.Commence(&dossier)) {
    return erreur;
  }
  return Vidage(pile).Execute();
}

}  // namespace RoutinesDescripteur
