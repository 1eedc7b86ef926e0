// RecherchesAnticipees: the patch writer's searches run ahead on threads borrowed from a pool,
// segment by segment of the new file, so that the scan finds most answers ready.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "RechercheCorrespondances.h"

class QThreadPool;

// Each helper scans one segment of the new file as bsdiff's heuristic would from the segment's
// start, with no match kept before it, and keeps every answer it searched. The writer's own
// scan reaches the segment with its own state, but the positions it searches soon become those
// of the helper (both jump to the end of the same matches), and an answer depends on its
// position alone: the patch is the same, only sooner.
class RecherchesAnticipees {
 public:
  using Reponse = RechercheCorrespondances::Reponse;

  // Takes up to auxiliairesMax threads of the pool as they are idle, now and each time the
  // writer reaches a new segment (none without a pool); writers that borrow helpers at once
  // share auxiliairesMax between them.
  RecherchesAnticipees(RechercheCorrespondances const& recherche, unsigned char const* old, qint64 oldsize,
                       unsigned char const* nouv, qint64 newsize, QThreadPool* auxiliaires, int auxiliairesMax);
  RecherchesAnticipees(RecherchesAnticipees const&) = delete;
  RecherchesAnticipees& operator=(RecherchesAnticipees const&) = delete;
  // Stops the helpers and waits for them.
  ~RecherchesAnticipees();

  // The answer at scan that a helper found, if any; waits for the helper still on scan's
  // segment. scan never goes back from one call to the next.
  bool Donne(qint64 scan, Reponse* reponse);

  // Memory that the helpers take at most for a new file of that size: the answers of the
  // segments they may hold.
  static qint64 DonneMemoire(qint64 newsize, int auxiliairesMax);

 private:
  struct Enregistrement {
    qint32 decalage;
    qint32 longueur;
    qint32 position;
  };
  enum class eEtat { kLibre, kEnCours, kFait };
  struct Segment {
    eEtat etat = eEtat::kLibre;
    std::vector<Enregistrement> enregistrements;
  };
  static constexpr qint64 kTailleSegment = qint64(256) << 10;
  // Segments that the helpers may hold per helper, ahead of the writer's.
  static constexpr qint64 kSegmentsParAuxiliaire = 2;

  // Starts helpers on the pool's idle threads, up to this writer's share, while segments are
  // open to them; under verrou.
  void DemandeAuxiliaires();
  // This writer's share of auxiliairesMax.
  int DonnePart() const;
  // A helper's work: the segments it takes, one after the other, until none is left.
  void Travaille();
  void ParcoursSegment(qint64 segment, std::vector<Enregistrement>& enregistrements) const;

  RechercheCorrespondances const& recherche;
  unsigned char const* old;
  qint64 oldsize;
  unsigned char const* nouv;
  qint64 newsize;

  std::mutex verrou;
  std::condition_variable changement;
  std::vector<Segment> segments;
  QThreadPool* const auxiliaires;
  int const auxiliairesMax;
  // The next segment to hand out, the writer's segment and how far ahead the helpers may go.
  qint64 prochain = 1;
  qint64 courant = 0;
  qint64 fenetre = 0;
  int enMarche = 0;
  bool arret = false;
  // The writer's place in its segment's answers, and that segment's answers once a helper has
  // finished it (courantPret -1 before, pret null for a segment of the writer's own).
  size_t curseur = 0;
  qint64 courantPret = -1;
  std::vector<Enregistrement> const* pret = nullptr;
};
