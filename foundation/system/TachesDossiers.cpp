// TachesDossiers: a walk's entries in batches on a small pool of threads.
#include "TachesDossiers.h"

// Entries gathered in a Lot reach the pool through Lance, which counts each task in its folder's
// enCours. Relache takes the task off and, at zero, runs the end that Termine left there, then
// climbs to the parent. verrou guards the counts, the deferred ends and the kept failure, and is
// not held while a task or an end runs. A folder's batches must be handed over before Termine,
// since a count of zero lets its end run at once.
TachesDossiers::Lot::Lot(TachesDossiers& taches, PtrDossier dossier, QByteArray prefixe, Travail travail)
    : taches(taches), dossier(std::move(dossier)), prefixe(std::move(prefixe)), travail(std::move(travail)) {}

TachesDossiers::Lot::~Lot() {
  Lance();
}

void TachesDossiers::Lot::Ajoute(qint64 rang, QByteArray const& nom, qint64 poids) {
  entrees.emplace_back(rang, nom);
  octets += poids;
  if (int(entrees.size()) >= kEntreesParLot || octets >= kOctetsParLot) {
    Lance();
  }
}

void TachesDossiers::Lot::Lance() {
  if (entrees.empty()) {
    return;
  }
  // The prefix and the work are copied because later batches need them; the entries are moved, and
  // clear then brings their vector back to a known state.
  taches.Lance(dossier, [&taches = taches, prefixe = prefixe, travail = travail, entrees = std::move(entrees)] {
    for (auto const& [rang, nom] : entrees) {
      if (int const echec = travail(rang, nom)) {
        taches.Retiens(rang, echec, prefixe + nom);
      }
    }
  });
  entrees.clear();
  octets = 0;
}

TachesDossiers::TachesDossiers(int taches) {
  pool.setMaxThreadCount(taches);
}

TachesDossiers::~TachesDossiers() {
  Attends();
}

TachesDossiers::PtrDossier TachesDossiers::Entre(PtrDossier parent) {
  auto dossier = std::make_shared<Dossier>();
  dossier->parent = std::move(parent);
  return dossier;
}

void TachesDossiers::Lance(PtrDossier const& dossier, std::function<void()> tache) {
  // Taken before verrou: waiting here with the lock held would block the tasks in Retiens, and no
  // place would come free.
  places.acquire();
  {
    std::lock_guard const garde(verrou);
    // Counted before the start, so that a quick task cannot take off a count not yet added.
    dossier->enCours++;
  }
  pool.start([this, dossier, tache = std::move(tache)] {
    tache();
    places.release();
    Relache(dossier);
  });
}

void TachesDossiers::Relache(PtrDossier dossier) {
  // Up the folders whose ends this completes, without recursion: a chain may be long.
  while (dossier) {
    Fin fin;
    {
      std::lock_guard const garde(verrou);
      dossier->enCours--;
      // Waiters test again only once verrou is free, so they also see finsDifferees lowered below.
      change.notify_all();
      if (dossier->enCours > 0 || !dossier->fin) {
        return;
      }
      fin = std::move(dossier->fin);
      // A moved-from std::function has no specified content, and the test above relies on null.
      dossier->fin = nullptr;
      finsDifferees--;
    }
    ExecuteFin(fin, dossier->rang, dossier->chemin);
    dossier = dossier->parent;
  }
}

void TachesDossiers::ExecuteFin(Fin const& fin, qint64 rang, QByteArray const& chemin) {
  if (int const echec = fin()) {
    Retiens(rang, echec, chemin);
  }
}

void TachesDossiers::Termine(PtrDossier const& dossier, qint64 rang, std::function<QByteArray()> const& chemin,
                             Fin fin) {
  QByteArray nomme;
  bool estNomme = false;
  std::unique_lock attente(verrou);
  for (;;) {
    change.wait(attente, [&] { return dossier->enCours == 0 || finsDifferees < kFinsDiffereesMax; });
    if (dossier->enCours == 0) {
      break;
    }
    // A deferred end keeps its path; the walk then goes on elsewhere.
    if (!estNomme) {
      // The path is built unlocked; the tasks may finish meanwhile, so the condition is tested
      // again.
      attente.unlock();
      nomme = chemin();
      estNomme = true;
      attente.lock();
      continue;
    }
    dossier->fin = std::move(fin);
    dossier->rang = rang;
    dossier->chemin = nomme;
    finsDifferees++;
    if (dossier->parent) {
      // Keeps the parent's end waiting for this one; Relache takes the count off when it climbs.
      dossier->parent->enCours++;
    }
    return;
  }
  attente.unlock();
  if (int const echec = fin()) {
    Retiens(rang, echec, estNomme ? nomme : chemin());
  }
}

void TachesDossiers::AttendsDossier(PtrDossier const& dossier) {
  std::unique_lock attente(verrou);
  change.wait(attente, [&] { return dossier->enCours == 0; });
}

void TachesDossiers::Attends() {
  pool.waitForDone();
}

void TachesDossiers::Retiens(qint64 rang, int erreurRetenue, QByteArray const& chemin) {
  std::lock_guard const garde(verrou);
  // Threads fail in no fixed order: with 7 kept, 3 replaces it and 9 is dropped.
  if (rangEchec < 0 || rang < rangEchec) {
    rangEchec = rang;
    erreur = erreurRetenue;
    cheminEchec = chemin;
  }
}

bool TachesDossiers::EstEnEchec() const {
  std::lock_guard const garde(verrou);
  return rangEchec >= 0;
}

bool TachesDossiers::EstEnEchecAvant(qint64 rang) const {
  std::lock_guard const garde(verrou);
  return rangEchec >= 0 && rangEchec < rang;
}

int TachesDossiers::DonneErreur() const {
  std::lock_guard const garde(verrou);
  return erreur;
}

QByteArray TachesDossiers::DonneChemin() const {
  std::lock_guard const garde(verrou);
  return cheminEchec;
}
