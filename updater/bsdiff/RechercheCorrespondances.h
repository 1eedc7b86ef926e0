// RechercheCorrespondances: the patch writer's longest-match search over the sorted suffixes
// of the old file, taking bsdiff's binary-search decisions from common-prefix lengths.
#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// Answers, for positions of the new file taken in increasing order, what bsdiff's binary
// search over I[0, oldsize] answers: the same final position and length. It first compares
// bytes, as bsdiff does, while the bytes compared stay within a budget linear in the sizes;
// past it, the longest common prefix of the new text at the position with any old suffix (its
// matching statistic) is carried from one position to the next through the inverse array,
// and the prefix lengths of neighbouring suffixes (LCP array, built then) and a tree of their
// minima give every other length.
class RechercheCorrespondances {
 public:
  // I is the suffix array of old (oldsize + 1 entries, the empty suffix first) and V its
  // inverse; all four stay owned by the caller and must outlive the search.
  RechercheCorrespondances(qint32 const* I, qint32 const* V, unsigned char const* old, qint64 oldsize,
                           unsigned char const* nouv, qint64 newsize);

  // Bytes that the LCP array, its tree of minima and the sparse table take at most for an old
  // file of that size.
  static qint64 DonneMemoire(qint64 oldsize);

  // False when the memory for the prefix lengths could not be had (it is reserved at once,
  // and used only once the budget is spent).
  bool EstPrete() const { return lcp != nullptr; }

  // The length of the match found for nouv[scan, newsize) and, in pos, its old position, or
  // kMemoireManquante when the minima of the prefix lengths could not be held. scan never
  // goes back from one call to the next.
  qint64 Cherche(qint64 scan, qint64* pos);
  static constexpr qint64 kMemoireManquante = -1;

 private:
  // The search by comparisons; false, with nothing answered, when the budget runs out.
  bool ChercheParComparaisons(qint64 scan, qint64* pos, qint64* longueurTrouvee);
  // Fills the LCP array and its tree of minima.
  void Construit();
  // Largest y <= depuis with lcp[y] < seuil, or -1.
  qint64 PrecedentPlusPetit(qint64 depuis, qint64 seuil) const;
  // Smallest y >= depuis with lcp[y] < seuil, or oldsize + 1.
  qint64 SuivantPlusPetit(qint64 depuis, qint64 seuil) const;
  // Whether lcp[y] >= seuil for every y of [debut, fin]: the groups between the two ends
  // through the sparse table, the ends entry by entry.
  bool EstAuMoins(qint64 debut, qint64 fin, qint64 seuil) const;
  // Moves the matching statistic from its position to scan.
  void Avance(qint64 scan);
  // Whether the suffix of rank x, which ranks below the match interval, is a prefix of the
  // new text at the current position.
  bool EstPrefixe(qint64 x) const;
  // The byte at profondeur of the suffix of that rank, or -1 past its end.
  int Cle(qint64 rang, qint64 profondeur) const;
  quint32 Valeur(int niveau, qint64 k) const { return niveau < 0 ? lcp[k] : minima[size_t(niveau)][size_t(k)]; }
  qint64 Taille(int niveau) const { return niveau < 0 ? oldsize + 1 : qint64(minima[size_t(niveau)].size()); }
  // From an entry of the level below which lies under the entry k of level niveau, down to the
  // lcp array: the last (or first) entry below seuil.
  qint64 Descend(int niveau, qint64 k, qint64 seuil, bool dernier) const;

  qint32 const* I;
  qint32 const* V;
  unsigned char const* old;
  qint64 oldsize;
  unsigned char const* nouv;
  qint64 newsize;
  // lcp[k]: common-prefix length of the suffixes of ranks k - 1 and k (lcp[0] = 0).
  std::unique_ptr<quint32[]> lcp;
  // minima[0] over groups of lcp, then each level over groups of the one below.
  std::vector<std::vector<quint32>> minima;
  std::vector<std::vector<quint32>> table;
  bool construit = false;
  // Bytes that the search by comparisons may still compare.
  qint64 budget;

  // The matching statistic at position courant: its length, and the interval of ranks whose
  // suffixes share that many bytes with nouv[courant, newsize).
  qint64 courant = -1;
  qint64 longueur = 0;
  qint64 bas = 0;
  qint64 haut = 0;
};
