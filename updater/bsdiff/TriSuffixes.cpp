// TriSuffixes: induced sorting. Each level classifies suffixes as S (smaller than the next
// one) or L, sorts the LMS substrings by two induction passes, names them, sorts the reduced
// text of names (recursively while names repeat) and induces the whole order from it. The
// reduced text and its suffix array both live inside SA, since there are at most n / 2 LMS
// positions; the recursion depth is at most log2(n).
#include "TriSuffixes.h"

#include <algorithm>
#include <vector>

namespace {

constexpr qint32 kVide = -1;
constexpr qint32 kAlphabetOctets = 256;
constexpr size_t kBitsMot = 64;
// How far ahead the induction passes ask for the symbol they will read.
constexpr qint32 kAvance = 16;

template <typename T>
class Niveau {
 public:
  Niveau(T const* s, qint32* SA, qint32 n, qint32 K, qint32* travail, qint64 tailleTravail)
      : s(s), SA(SA), n(n), K(K), travail(travail), tailleTravail(tailleTravail), typeS(size_t(n) / kBitsMot + 1) {
    if (tailleTravail >= K) {
      seaux = travail;
    } else {
      seauxTas.resize(size_t(K));
      seaux = seauxTas.data();
    }
  }

  void Trie() {
    ClasseSuffixes();
    PlaceLmsNonTries();
    Induit();
    qint32 const n1 = CompacteLmsTries();
    qint32 const K1 = NommeLms(n1);
    qint32* const s1 = SA + n - n1;
    qint32* const SA1 = SA;
    if (K1 < n1) {
      // The names of this level's buckets are no longer needed once SA1 is sorted: the next
      // level's buckets go after them in the work space.
      qint64 const reste = tailleTravail >= K ? tailleTravail - K : 0;
      Niveau<qint32>(s1, SA1, n1, K1, reste > 0 ? travail + K : nullptr, reste).Trie();
    } else {
      for (qint32 i = 0; i < n1; i++) { SA1[s1[i]] = i; }
    }
    // s1 now takes the LMS positions in text order, so that SA1's ranks map back to them.
    qint32 j = 0;
    for (qint32 i = 1; i < n; i++) {
      if (EstLms(i)) { s1[j++] = i; }
    }
    for (qint32 k = 0; k < n1; k++) { SA1[k] = s1[SA1[k]]; }
    PlaceLmsTries(n1);
    Induit();
  }

 private:
  bool EstS(qint32 i) const { return (typeS[size_t(i) / kBitsMot] >> (size_t(i) % kBitsMot)) & 1; }
  void MetsS(qint32 i, bool estS) {
    quint64 const bit = quint64(1) << (size_t(i) % kBitsMot);
    if (estS) {
      typeS[size_t(i) / kBitsMot] |= bit;
    } else {
      typeS[size_t(i) / kBitsMot] &= ~bit;
    }
  }
  bool EstLms(qint32 i) const { return i > 0 && EstS(i) && !EstS(i - 1); }

  // The virtual end-of-text sentinel at position n is S and smaller than every symbol.
  void ClasseSuffixes() {
    MetsS(n, true);
    if (n == 0) { return; }
    MetsS(n - 1, false);
    for (qint32 i = n - 2; i >= 0; i--) { MetsS(i, s[i] < s[i + 1] || (s[i] == s[i + 1] && EstS(i + 1))); }
  }

  void CompteSymboles() {
    std::fill(seaux, seaux + K, 0);
    for (qint32 i = 0; i < n; i++) { seaux[s[i]]++; }
  }

  void DebutsSeaux() {
    CompteSymboles();
    qint32 somme = 0;
    for (qint32 c = 0; c < K; c++) {
      qint32 const compte = seaux[c];
      seaux[c] = somme;
      somme += compte;
    }
  }

  void FinsSeaux() {
    CompteSymboles();
    qint32 somme = 0;
    for (qint32 c = 0; c < K; c++) {
      somme += seaux[c];
      seaux[c] = somme;
    }
  }

  void PlaceLmsNonTries() {
    std::fill(SA, SA + n, kVide);
    FinsSeaux();
    for (qint32 i = 1; i < n; i++) {
      if (EstLms(i)) { SA[--seaux[s[i]]] = i; }
    }
  }

  // SA[0, n1) holds the LMS suffixes in order; each goes to the end of its bucket, the
  // largest first, so that none is overwritten before it has moved.
  void PlaceLmsTries(qint32 n1) {
    std::fill(SA + n1, SA + n, kVide);
    FinsSeaux();
    for (qint32 k = n1 - 1; k >= 0; k--) {
      qint32 const i = SA[k];
      SA[k] = kVide;
      SA[--seaux[s[i]]] = i;
    }
  }

  // The types come from the symbols, without the type bits, whose random reads cost: in the
  // L pass only L suffixes and LMS ones are present, so the suffix before i is L exactly when
  // its symbol is not smaller than i's; in the S pass, i is S exactly when it lies in the part
  // of its bucket that this pass has filled.
  void Induit() {
    if (n == 0) { return; }
    DebutsSeaux();
    // The sentinel's suffix comes first; the one before it is L.
    SA[seaux[s[n - 1]]++] = n - 1;
    for (qint32 k = 0; k < n; k++) {
      if (k + kAvance < n && SA[k + kAvance] > 0) { __builtin_prefetch(s + SA[k + kAvance] - 1); }
      qint32 const i = SA[k];
      if (i > 0 && s[i - 1] >= s[i]) { SA[seaux[s[i - 1]]++] = i - 1; }
    }
    FinsSeaux();
    for (qint32 k = n - 1; k >= 0; k--) {
      if (k >= kAvance && SA[k - kAvance] > 0) { __builtin_prefetch(s + SA[k - kAvance] - 1); }
      qint32 const i = SA[k];
      if (i <= 0) { continue; }
      T const c = s[i];
      T const d = s[i - 1];
      if (d < c || (d == c && k >= seaux[c])) { SA[--seaux[d]] = i - 1; }
    }
  }

  qint32 CompacteLmsTries() {
    qint32 n1 = 0;
    for (qint32 k = 0; k < n; k++) {
      if (EstLms(SA[k])) { SA[n1++] = SA[k]; }
    }
    return n1;
  }

  // Two LMS substrings (from an LMS position to the next one, both included) are equal when
  // their symbols and types are; one that reaches the sentinel equals no other.
  bool SontLmsEgaux(qint32 a, qint32 b) const {
    for (qint32 d = 0;; d++) {
      if (a + d == n || b + d == n || s[a + d] != s[b + d] || EstS(a + d) != EstS(b + d)) { return false; }
      if (d > 0 && (EstLms(a + d) || EstLms(b + d))) { return EstLms(a + d) && EstLms(b + d); }
    }
  }

  // Names the sorted LMS substrings by rank of distinct value, then gathers the names in text
  // order at the end of SA. Two LMS positions are at least two apart, so position / 2 is a
  // free slot of SA[n1, n).
  qint32 NommeLms(qint32 n1) {
    std::fill(SA + n1, SA + n, kVide);
    qint32 nom = -1;
    qint32 precedent = kVide;
    for (qint32 k = 0; k < n1; k++) {
      if (k + kAvance < n1) {
        qint32 const plusLoin = SA[k + kAvance];
        __builtin_prefetch(s + plusLoin);
        __builtin_prefetch(SA + n1 + plusLoin / 2, 1);
        __builtin_prefetch(typeS.data() + size_t(plusLoin) / kBitsMot);
      }
      qint32 const i = SA[k];
      if (precedent == kVide || !SontLmsEgaux(precedent, i)) { nom++; }
      precedent = i;
      SA[n1 + i / 2] = nom;
    }
    qint32 j = n - 1;
    for (qint32 k = n - 1; k >= n1; k--) {
      if (SA[k] != kVide) { SA[j--] = SA[k]; }
    }
    return nom + 1;
  }

  T const* s;
  qint32* SA;
  qint32 n;
  qint32 K;
  qint32* travail;
  qint64 tailleTravail;
  // One bit per position, set for S.
  std::vector<quint64> typeS;
  qint32* seaux = nullptr;
  std::vector<qint32> seauxTas;
};

}  // namespace

void TrieSuffixes(unsigned char const* texte, qint32* SA, qint32 n, qint32* travail, qint64 tailleTravail) {
  Niveau<unsigned char>(texte, SA, n, kAlphabetOctets, travail, tailleTravail).Trie();
}
