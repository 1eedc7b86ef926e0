// RecherchesAnticipees: segments of the new file searched ahead on helper threads.
#include "RecherchesAnticipees.h"

#include "EchecBsDiff.h"
#include "ParcoursBsDiff.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>

namespace {

// The writers that borrow helpers at this moment, which share the pool's threads.
std::atomic<int> gEcrivains{0};
// How long a helper of the only writer waits before it looks whether another one began.
constexpr std::chrono::milliseconds kAttenteSeul{10};

}  // namespace

RecherchesAnticipees::RecherchesAnticipees(RechercheCorrespondances const& recherche, unsigned char const* old,
                                           qint64 oldsize, unsigned char const* nouv, qint64 newsize,
                                           QThreadPool* auxiliaires, int auxiliairesMax)
    : recherche(recherche),
      old(old),
      oldsize(oldsize),
      nouv(nouv),
      newsize(newsize),
      segments(size_t((newsize + kTailleSegment - 1) / kTailleSegment)),
      auxiliaires(segments.size() < 2 ? nullptr : auxiliaires),
      auxiliairesMax(auxiliairesMax) {
  if (this->auxiliaires != nullptr) { gEcrivains++; }
  std::lock_guard<std::mutex> verrouille(verrou);
  DemandeAuxiliaires();
}

int RecherchesAnticipees::DonnePart() const {
  return std::max(1, auxiliairesMax / std::max(1, gEcrivains.load()));
}

void RecherchesAnticipees::DemandeAuxiliaires() {
  while (auxiliaires != nullptr && enMarche < DonnePart() && prochain < qint64(segments.size()) &&
         prochain < courant + std::max<qint64>(fenetre, kSegmentsParAuxiliaire * (enMarche + 1)) &&
         auxiliaires->tryStart([this] { Travaille(); })) {
    enMarche++;
    fenetre = std::max<qint64>(fenetre, kSegmentsParAuxiliaire * enMarche);
  }
}

RecherchesAnticipees::~RecherchesAnticipees() {
  std::unique_lock<std::mutex> verrouille(verrou);
  arret = true;
  changement.notify_all();
  changement.wait(verrouille, [this] { return enMarche == 0; });
  if (auxiliaires != nullptr) { gEcrivains--; }
}

qint64 RecherchesAnticipees::DonneMemoire(qint64 newsize, int auxiliairesMax) {
  // No helper for a single segment; at worst every position of a segment is searched.
  if (newsize <= kTailleSegment) { return 0; }
  qint64 const positions = std::min(newsize, std::max(auxiliairesMax, 0) * kSegmentsParAuxiliaire * kTailleSegment);
  return positions * qint64(sizeof(Enregistrement));
}

void RecherchesAnticipees::Travaille() {
  std::unique_lock<std::mutex> verrouille(verrou);
  // With no segment open to it, a helper waits for the writer while no other writer borrows
  // threads (looking again now and then, since one may begin); otherwise, or with more helpers
  // than this writer's share of the pool, it hands its thread back, and the writer asks again at
  // its next segment.
  for (;;) {
    while (!arret && prochain < qint64(segments.size()) && prochain >= courant + fenetre && gEcrivains == 1) {
      changement.wait_for(verrouille, kAttenteSeul);
    }
    if (arret || prochain >= qint64(segments.size()) || prochain >= courant + fenetre || enMarche > DonnePart()) {
      break;
    }
    qint64 const segment = prochain++;
    segments[size_t(segment)].etat = eEtat::kEnCours;
    std::vector<Enregistrement> enregistrements;
    verrouille.unlock();
    try {
      ParcoursSegment(segment, enregistrements);
    } catch (std::bad_alloc const&) {
      errno = ENOMEM;
      Echoue(eCause::kErreurSysteme, nullptr);
    }
    verrouille.lock();
    // Answers that the writer went past unused are dropped.
    if (segment >= courant) { segments[size_t(segment)].enregistrements = std::move(enregistrements); }
    segments[size_t(segment)].etat = eEtat::kFait;
    changement.notify_all();
  }
  enMarche--;
  changement.notify_all();
}

void RecherchesAnticipees::ParcoursSegment(qint64 segment, std::vector<Enregistrement>& enregistrements) const {
  qint64 const debut = segment * kTailleSegment;
  qint64 const fin = std::min(newsize, debut + kTailleSegment);
  Reponse lot[RechercheCorrespondances::kLargeurLot];
  qint64 debutLot = 0;
  qint64 finLot = 0;
  auto const cherche = [&](qint64 scan, qint64* pos) -> qint64 {
    if (scan >= finLot) {
      int const nombre = int(std::min<qint64>(RechercheCorrespondances::kLargeurLot, fin - scan));
      if (!recherche.ChercheLot(scan, nombre, lot)) { return -1; }
      debutLot = scan;
      finLot = scan + nombre;
      for (int k = 0; k < nombre; k++) {
        enregistrements.push_back({qint32(scan + k - debut), qint32(lot[k].longueur), qint32(lot[k].position)});
      }
    }
    *pos = lot[scan - debutLot].position;
    return lot[scan - debutLot].longueur;
  };
  EtatParcours etat;
  etat.scan = debut;
  while (etat.scan < fin) {
    qint64 oldscore = 0;
    if (!ChercheCorrespondanceAcceptee(etat, old, oldsize, nouv, fin, cherche, &oldscore)) { return; }
    if (etat.scan < fin && etat.len != oldscore) { etat.lastoffset = etat.pos - etat.scan; }
  }
}

bool RecherchesAnticipees::Donne(qint64 scan, Reponse* reponse) {
  qint64 const segment = scan / kTailleSegment;
  if (segment != courantPret) {
    std::unique_lock<std::mutex> verrouille(verrou);
    if (segment != courant) {
      for (qint64 k = courant; k < segment; k++) {
        std::vector<Enregistrement>().swap(segments[size_t(k)].enregistrements);
      }
      courant = segment;
      curseur = 0;
      // A segment that no helper took yet is the writer's own; threads of the pool that became
      // idle meanwhile join the helpers.
      prochain = std::max(prochain, segment + 1);
      DemandeAuxiliaires();
      changement.notify_all();
    }
    Segment const& actuel = segments[size_t(segment)];
    courantPret = segment;
    pret = nullptr;
    if (actuel.etat == eEtat::kLibre) { return false; }
    changement.wait(verrouille, [&] { return actuel.etat == eEtat::kFait; });
    // The helper is done with it: its answers no longer change.
    pret = &actuel.enregistrements;
  }
  if (pret == nullptr) { return false; }
  qint64 const decalage = scan - segment * kTailleSegment;
  while (curseur < pret->size() && (*pret)[curseur].decalage < decalage) { curseur++; }
  if (curseur == pret->size() || (*pret)[curseur].decalage != decalage) { return false; }
  *reponse = {(*pret)[curseur].longueur, (*pret)[curseur].position};
  return true;
}
