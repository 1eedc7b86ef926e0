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
// and the prefix lengths of neighbouring suffixes (built then, kept in text order in about two
// bytes an entry) and a tree of their minima give every other length.
class RechercheCorrespondances {
 public:
  // I is the suffix array of old (oldsize + 1 entries, the empty suffix first) and V its
  // inverse; all four stay owned by the caller and must outlive the search.
  RechercheCorrespondances(qint32 const* I, qint32 const* V, unsigned char const* old, qint64 oldsize,
                           unsigned char const* nouv, qint64 newsize);

  // Bytes that the prefix lengths, their tree of minima and the sparse table take at most for
  // an old file of that size.
  static qint64 DonneMemoire(qint64 oldsize);

  // False when the memory for the prefix lengths could not be had (it is reserved at once,
  // and used only once the budget is spent).
  bool EstPrete() const { return ecarts && bases; }

  // The length of the match found for nouv[scan, newsize) and, in pos, its old position, or
  // kMemoireManquante when the minima of the prefix lengths could not be held. scan never
  // goes back from one call to the next.
  qint64 Cherche(qint64 scan, qint64* pos);
  static constexpr qint64 kMemoireManquante = -1;

 private:
  // The search by comparisons; false, with nothing answered, when the budget runs out.
  bool ChercheParComparaisons(qint64 scan, qint64* pos, qint64* longueurTrouvee);
  // Fills the prefix lengths and their tree and table of minima.
  void Construit();
  // Stores q[i] for the kTailleBloc text positions of the block (fewer for the last one).
  void RangeBloc(qint64 bloc, quint32 const* valeurs, qint64 nombre);
  // Largest y <= depuis with lcp[y] < seuil, or -1.
  qint64 PrecedentPlusPetit(qint64 depuis, qint64 seuil) const;
  // Smallest y >= depuis with lcp[y] < seuil, or oldsize + 1.
  qint64 SuivantPlusPetit(qint64 depuis, qint64 seuil) const;
  // Whether lcp[y] >= seuil for every y of [debut, fin]: the groups between the two ends
  // through their minima, the ends entry by entry.
  bool EstAuMoins(qint64 debut, qint64 fin, qint64 seuil) const;
  // The same over the groups' minima: the blocks of groups between the two ends through the
  // sparse table, the ends group by group.
  bool GroupesAuMoins(qint64 debut, qint64 fin, qint64 seuil) const;
  // The same within one group of lcp: at once when the whole group passes, else entry by entry.
  bool BordAuMoins(qint64 debut, qint64 fin, qint64 seuil) const;
  // The same, entry by entry at that level.
  bool PlageAuMoins(int niveau, qint64 debut, qint64 fin, qint64 seuil) const;
  // Moves the matching statistic from its position to scan.
  void Avance(qint64 scan);
  // Whether the suffix of rank x, which ranks below the match interval, is a prefix of the
  // new text at the current position.
  bool EstPrefixe(qint64 x) const;
  // The byte at profondeur of the suffix of that rank, or -1 past its end.
  int Cle(qint64 rang, qint64 profondeur) const;
  // Common-prefix length of the suffixes of ranks k - 1 and k (0 for k = 0).
  quint32 Lcp(qint64 k) const {
    qint64 const i = I[k];
    quint32 const base = bases[i >> kBitsBloc];
    quint32 const q = (base & kBlocEntier) != 0
                          ? entiers[size_t(base & ~kBlocEntier) * kTailleBloc + size_t(i & (kTailleBloc - 1))]
                          : base + ecarts[i];
    return q - quint32(i);
  }
  quint32 Valeur(int niveau, qint64 k) const { return niveau < 0 ? Lcp(k) : minima[size_t(niveau)][size_t(k)]; }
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
  // The prefix length of the suffix at i with the one ranked just below it, plus i, never
  // decreases along the text (Kasai): q[i] is kept as an offset from the first value of its
  // block of text positions, in 16 bits, or, for the rare blocks whose values spread wider,
  // whole in entiers.
  static constexpr int kBitsBloc = 6;
  static constexpr qint64 kTailleBloc = qint64(1) << kBitsBloc;
  // Marks in bases a block held whole; the rest is its index in entiers.
  static constexpr quint32 kBlocEntier = quint32(1) << 31;
  static constexpr qint64 kEcartMax = 0xFFFF;
  std::unique_ptr<quint16[]> ecarts;
  std::unique_ptr<quint32[]> bases;
  std::vector<quint32> entiers;
  // minima[0] over groups of lcp, then each level over groups of the one below.
  std::vector<std::vector<quint32>> minima;
  // A sparse table over blocks of groups: entry g of level k is the minimum of the 2^k blocks
  // from g on.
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
