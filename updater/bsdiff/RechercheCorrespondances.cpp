// RechercheCorrespondances: bsdiff's binary search, step for step, without comparing bytes
// over the match's length.
//
// Let ms be the longest common prefix of the new text at scan with any old suffix, and
// [bas, haut] the ranks of the suffixes that share ms bytes with it. Every suffix below bas
// ranks below the new text and differs from it before ms bytes, so the comparison over the
// shorter length answers "smaller" unless the suffix is a prefix of the new text; every suffix
// above haut answers "not smaller"; inside the interval one byte decides. The search's final
// choice then follows: ms when one of its two last ranks lies in the interval (the upper one
// on a tie), otherwise the upper one, a prefix of the new text, with its own length.
#include "RechercheCorrespondances.h"

#include <algorithm>
#include <new>

namespace {

// Fan-out of the tree of lcp minima.
constexpr int kBitsGroupe = 6;
constexpr qint64 kTailleGroupe = qint64(1) << kBitsGroupe;
// How far ahead the LCP pass asks for the entries it will read and write.
constexpr qint64 kAvance = 16;

}  // namespace

RechercheCorrespondances::RechercheCorrespondances(qint32 const* I, qint32 const* V, unsigned char const* old,
                                                   qint64 oldsize, unsigned char const* nouv, qint64 newsize)
    : I(I),
      V(V),
      old(old),
      oldsize(oldsize),
      nouv(nouv),
      newsize(newsize),
      lcp(new (std::nothrow) quint32[size_t(oldsize) + 1]) {
  if (!lcp) { return; }
  // Kasai's algorithm: in text order, each suffix shares at least one byte less with its
  // predecessor in the sorted order than the suffix before it did.
  lcp[0] = 0;
  qint64 h = 0;
  for (qint64 i = 0; i < oldsize; i++) {
    if (i + kAvance < oldsize) {
      qint64 const plusLoin = V[i + kAvance];
      __builtin_prefetch(I + plusLoin - 1);
      __builtin_prefetch(lcp.get() + plusLoin, 1);
    }
    qint64 const k = V[i];
    if (k == 1) {
      lcp[1] = 0;
      h = 0;
      continue;
    }
    qint64 const j = I[k - 1];
    while (i + h < oldsize && j + h < oldsize && old[i + h] == old[j + h]) { h++; }
    lcp[k] = quint32(h);
    if (h > 0) { h--; }
  }

  for (int niveau = -1; Taille(niveau) > kTailleGroupe; niveau++) {
    qint64 const taille = Taille(niveau);
    std::vector<quint32> dessus(size_t((taille + kTailleGroupe - 1) / kTailleGroupe));
    for (qint64 g = 0; g < qint64(dessus.size()); g++) {
      quint32 minimum = Valeur(niveau, g * kTailleGroupe);
      for (qint64 k = g * kTailleGroupe + 1; k < std::min(taille, (g + 1) * kTailleGroupe); k++) {
        minimum = std::min(minimum, Valeur(niveau, k));
      }
      dessus[size_t(g)] = minimum;
    }
    minima.push_back(std::move(dessus));
  }
}

qint64 RechercheCorrespondances::Descend(int niveau, qint64 k, qint64 seuil, bool dernier) const {
  for (; niveau >= 0; niveau--) {
    qint64 const debut = k * kTailleGroupe;
    qint64 const fin = std::min(Taille(niveau - 1), debut + kTailleGroupe) - 1;
    if (dernier) {
      for (k = fin; Valeur(niveau - 1, k) >= seuil; k--) {}
    } else {
      for (k = debut; Valeur(niveau - 1, k) >= seuil; k++) {}
    }
  }
  return k;
}

qint64 RechercheCorrespondances::PrecedentPlusPetit(qint64 depuis, qint64 seuil) const {
  qint64 i = depuis;
  for (int niveau = -1;; niveau++) {
    for (qint64 k = i; k >= (i & ~(kTailleGroupe - 1)); k--) {
      if (Valeur(niveau, k) < seuil) { return Descend(niveau, k, seuil, true); }
    }
    qint64 const groupe = i >> kBitsGroupe;
    if (groupe == 0 || niveau + 1 == int(minima.size())) { return -1; }
    i = groupe - 1;
  }
}

qint64 RechercheCorrespondances::SuivantPlusPetit(qint64 depuis, qint64 seuil) const {
  if (depuis > oldsize) { return oldsize + 1; }
  qint64 i = depuis;
  for (int niveau = -1;; niveau++) {
    qint64 const fin = std::min(i | (kTailleGroupe - 1), Taille(niveau) - 1);
    for (qint64 k = i; k <= fin; k++) {
      if (Valeur(niveau, k) < seuil) { return Descend(niveau, k, seuil, false); }
    }
    qint64 const groupe = i >> kBitsGroupe;
    if (niveau + 1 == int(minima.size()) || groupe + 1 >= Taille(niveau + 1)) { return oldsize + 1; }
    i = groupe + 1;
  }
}

int RechercheCorrespondances::Cle(qint64 rang, qint64 profondeur) const {
  qint64 const position = I[rang] + profondeur;
  return position < oldsize ? old[position] : -1;
}

// The suffix at p + d shares ms - d bytes with the new text d bytes further: its rank and the
// interval of that depth around it start the new statistic, which then grows byte by byte,
// each byte narrowing the interval by binary search (the suffixes of an interval are sorted by
// their byte at its depth), or by plain comparison once one suffix is left.
void RechercheCorrespondances::Avance(qint64 scan) {
  qint64 const ecart = scan - courant;
  qint64 profondeur = 0;
  if (courant < 0 || ecart >= longueur) {
    bas = 0;
    haut = oldsize;
  } else {
    profondeur = longueur - ecart;
    qint64 const rang = V[I[bas] + ecart];
    bas = std::max<qint64>(PrecedentPlusPetit(rang, profondeur), 0);
    haut = SuivantPlusPetit(rang + 1, profondeur) - 1;
  }
  courant = scan;

  unsigned char const* const motif = nouv + scan;
  qint64 const reste = newsize - scan;
  while (profondeur < reste) {
    if (bas == haut) {
      qint64 const debut = I[bas];
      while (profondeur < reste && debut + profondeur < oldsize && old[debut + profondeur] == motif[profondeur]) {
        profondeur++;
      }
      break;
    }
    int const octet = motif[profondeur];
    qint64 gauche = bas;
    qint64 droite = haut + 1;
    while (gauche < droite) {
      qint64 const milieu = gauche + (droite - gauche) / 2;
      if (Cle(milieu, profondeur) < octet) {
        gauche = milieu + 1;
      } else {
        droite = milieu;
      }
    }
    qint64 const premier = gauche;
    droite = haut + 1;
    while (gauche < droite) {
      qint64 const milieu = gauche + (droite - gauche) / 2;
      if (Cle(milieu, profondeur) <= octet) {
        gauche = milieu + 1;
      } else {
        droite = milieu;
      }
    }
    if (premier == gauche) { break; }
    bas = premier;
    haut = gauche - 1;
    profondeur++;
  }
  longueur = profondeur;
}

// A suffix below the interval is a prefix of the new text exactly when it is shorter than ms
// and every neighbour between it and the interval shares its whole length with the next one.
bool RechercheCorrespondances::EstPrefixe(qint64 x) const {
  qint64 const taille = oldsize - I[x];
  return taille < longueur && PrecedentPlusPetit(bas, taille) <= x;
}

qint64 RechercheCorrespondances::Cherche(qint64 scan, qint64* pos) {
  Avance(scan);
  unsigned char const* const motif = nouv + scan;
  qint64 const reste = newsize - scan;
  qint64 st = 0;
  qint64 en = oldsize;
  while (en - st >= 2) {
    qint64 const x = st + (en - st) / 2;
    bool plusPetit = false;
    if (x >= bas && x <= haut) {
      plusPetit = longueur < std::min(oldsize - I[x], reste) && old[I[x] + longueur] < motif[longueur];
    } else if (x < bas) {
      plusPetit = !EstPrefixe(x);
    }
    if (plusPetit) {
      st = x;
    } else {
      en = x;
    }
  }
  if (en >= bas && en <= haut) {
    *pos = I[en];
    return longueur;
  }
  if (st >= bas && st <= haut) {
    *pos = I[st];
    return longueur;
  }
  *pos = I[en];
  return oldsize - I[en];
}
