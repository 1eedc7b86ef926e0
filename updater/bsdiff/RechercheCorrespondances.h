// RechercheCorrespondances: the patch writer's longest-match search over the sorted suffixes
// of the old file, taking bsdiff's binary-search decisions by faster means.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Answers, for positions of the new file, what bsdiff's binary search over I[0, oldsize]
// answers: the same final position and length. It first compares bytes, as bsdiff does, while
// the bytes compared stay within a budget linear in the sizes: several searches advance
// together so that their memory reads overlap, the first levels of every search read a compact
// tree of the suffixes' first bytes, and each comparison skips the prefix that the search's two
// bounds already share with the new text. Past the budget, the longest common prefix of the new
// text at the position with any old suffix (its matching statistic) is carried from one
// position to the next through the inverse array, and the prefix lengths of neighbouring
// suffixes (built then, kept in text order in about two bytes an entry) and a tree of their
// minima give every other length.
class RechercheCorrespondances {
 public:
  // One answer: the match's length and its position in the old file.
  struct Reponse {
    qint64 longueur = 0;
    qint64 position = 0;
  };
  // Searches advanced together by ChercheLot at most; Cherche, which wastes those past the
  // position where the scan jumps ahead, takes fewer.
  static constexpr int kLargeurLot = 8;
  static constexpr int kLargeurLotParcours = 4;

  // Told the bytes that the search past the budget takes, before it takes them; may wait.
  using DemandeMemoire = std::function<void(qint64 octets)>;

  // I is the suffix array of old (oldsize + 1 entries, the empty suffix first); all three stay
  // owned by the caller and must outlive the search. demande, when given, is called on the
  // thread of Cherche.
  RechercheCorrespondances(qint32 const* I, unsigned char const* old, qint64 oldsize, unsigned char const* nouv,
                           qint64 newsize, DemandeMemoire demande = {});

  // Bytes that the tree of first bytes takes for an old file of that size.
  static qint64 DonneMemoire(qint64 oldsize);
  // Bytes that the search takes on top of it once the budget is spent: the inverse array, the
  // prefix lengths, their tree of minima and the sparse table.
  static qint64 DonneMemoireSecours(qint64 oldsize);

  // False when the memory for the tree of first bytes could not be had.
  bool EstPrete() const { return arbre != nullptr || tailleArbre == 0; }

  // The answers for the nombre positions from debut on (nombre at most kLargeurLot, all below
  // newsize), by comparisons. False, with nothing answered, once the budget is spent. Safe to
  // call from several threads at once.
  bool ChercheLot(qint64 debut, int nombre, Reponse* reponses) const;

  // The length of the match found for nouv[scan, newsize) and, in pos, its old position, or
  // kMemoireManquante when the memory for the search past the budget could not be had. scan
  // never goes back from one call to the next; one thread at a time.
  qint64 Cherche(qint64 scan, qint64* pos);
  static constexpr qint64 kMemoireManquante = -1;

 private:
  struct Voie;
  // One step of a search of the batch: its next comparison and the bound it moves.
  void AvanceVoie(Voie& voie, qint64& budget) const;
  // Fills the inverse array, the prefix lengths and their tree and table of minima.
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

  // A node of the tree of first bytes: the first kOctetsCle bytes of the suffix that the
  // search compares at that node, in big-endian order so that integers compare as bytes do,
  // and the suffix's position. The nodes are the searches' first levels, in breadth-first
  // order (node k's children are 2k, towards smaller suffixes, and 2k + 1).
  struct Noeud {
    quint64 cleHaute;
    quint32 cleBasse;
    qint32 position;
  };
  static constexpr int kOctetsCle = 12;
  // Four nodes to a cache line: those of a node's grandchildren.
  static constexpr int kNoeudsParBloc = 4;
  struct alignas(kNoeudsParBloc * sizeof(Noeud)) BlocNoeuds {
    Noeud noeuds[kNoeudsParBloc];
  };
  Noeud const& DonneNoeud(qint64 k) const { return arbre[k / kNoeudsParBloc].noeuds[k % kNoeudsParBloc]; }
  // Builds the tree of first bytes.
  void ConstruitArbre();

  qint32 const* I;
  unsigned char const* old;
  qint64 oldsize;
  unsigned char const* nouv;
  qint64 newsize;
  DemandeMemoire demande;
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
  // The inverse of I, built with the prefix lengths.
  std::unique_ptr<qint32[]> V;
  // Nodes 1 to tailleArbre - 1 (0 unused).
  qint64 tailleArbre = 0;
  std::unique_ptr<BlocNoeuds[]> arbre;
  // Bytes that the searches by comparisons may still compare, all threads together.
  mutable std::atomic<qint64> budget;
  // The answers of the last batch, for the positions that follow.
  Reponse lot[kLargeurLotParcours];
  qint64 debutLot = 0;
  qint64 finLot = 0;

  // The matching statistic at position courant: its length, and the interval of ranks whose
  // suffixes share that many bytes with nouv[courant, newsize).
  qint64 courant = -1;
  qint64 longueur = 0;
  qint64 bas = 0;
  qint64 haut = 0;
};
