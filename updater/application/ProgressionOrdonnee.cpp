// ProgressionOrdonnee: the actions' progress told in the update's order.
#include "ProgressionOrdonnee.h"

#include <algorithm>
#include <utility>

ProgressionOrdonnee::ProgressionOrdonnee(Debut debut, Avancee avancee, std::atomic<bool> const& annulation)
    : debut(std::move(debut)), avancee(std::move(avancee)), annulation(annulation) {}

qint64 ProgressionOrdonnee::Ajoute(QString const& nom, qint64 tailleFinale) {
  std::lock_guard const garde(verrou);
  actions.push_back({nom, tailleFinale});
  qint64 const rang = rangPremier + qint64(actions.size()) - 1;
  Defile();
  return rang;
}

void ProgressionOrdonnee::Avance(qint64 rang, qint64 position) {
  std::lock_guard const garde(verrou);
  if (arrete || rang < rangPremier) {
    return;
  }
  if (rang == rangPremier && premierCommence) {
    Dis(position);
  } else {
    actions[size_t(rang - rangPremier)].position = position;
  }
}

void ProgressionOrdonnee::Termine(qint64 rang, bool reussie) {
  std::lock_guard const garde(verrou);
  if (arrete || rang < rangPremier) {
    return;
  }
  Suivi& suivi = actions[size_t(rang - rangPremier)];
  suivi.finie = true;
  suivi.reussie = reussie;
  Defile();
}

void ProgressionOrdonnee::Defile() {
  while (!arrete && !actions.empty()) {
    Suivi& premier = actions.front();
    if (!premierCommence) {
      // A cancel is read between two actions: the next one does not begin.
      if (annulation) {
        arrete = true;
        return;
      }
      if (premier.taille > 0) {
        debut(premier.nom, premier.taille);
      }
      premierCommence = true;
      if (premier.position >= 0) {
        Dis(premier.position);
      }
    }
    if (!premier.finie) {
      return;
    }
    if (!premier.reussie) {
      arrete = true;
      return;
    }
    // Every action counts, whatever its kind, as it ends.
    totalFini += premier.taille;
    actions.pop_front();
    ++rangPremier;
    premierCommence = false;
  }
}

void ProgressionOrdonnee::Dis(qint64 position) {
  // Sizes come from the update: one that is negative does not take the total back.
  dernierTotal = std::max(dernierTotal, totalFini + position);
  avancee(position, dernierTotal);
}
