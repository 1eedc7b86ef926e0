// ParcoursBsDiff: the scan of bsdiff's heuristic from one accepted match to the next, shared by
// the patch writer and by the threads that search ahead of it.
#pragma once

#include <QtGlobal>

// Where the scan stands: the new position, the match found there and the old offset of the
// last match kept. Which positions the scan searches depends on these alone.
struct EtatParcours {
  qint64 scan = 0;
  qint64 len = 0;
  qint64 pos = 0;
  qint64 lastoffset = 0;
};

// bsdiff's inner loop: from scan + len on, searches each position (cherche(scan, &pos) answers
// the match's length) until a match is accepted, or up to fin. Answers the count of bytes that
// still match at the last offset over the match found (oldscore); scan stops at the accepted
// match, or at fin. False when cherche failed (it answered a negative length).
template <typename Chercheur>
bool ChercheCorrespondanceAcceptee(EtatParcours& etat, unsigned char const* old, qint64 oldsize,
                                   unsigned char const* nouv, qint64 fin, Chercheur&& cherche, qint64* oldscore) {
  qint64& scan = etat.scan;
  qint64& len = etat.len;
  qint64 const lastoffset = etat.lastoffset;
  qint64 score = 0;
  qint64 scsc;
  for (scsc = scan += len; scan < fin; scan++) {
    len = cherche(scan, &etat.pos);
    if (len < 0) { return false; }

    for (; scsc < scan + len; scsc++) {
      if (scsc + lastoffset < oldsize && old[scsc + lastoffset] == nouv[scsc]) { score++; }
    }

    if ((len == score && len != 0) || len > score + 8) { break; }

    if (scan + lastoffset < oldsize && old[scan + lastoffset] == nouv[scan]) { score--; }
  }
  *oldscore = score;
  return true;
}
