// RechercheCorrespondances: bsdiff's binary search, step for step.
//
// By comparisons: the search's midpoints depend only on the answers before them, so the first
// levels of all searches visit the same few suffixes; their first bytes, kept in a tree in the
// order of the visits, answer most comparisons there without reading the suffix array or the old
// file. Every suffix between the two bounds shares with the new text at least the shorter of
// the bounds' common prefixes with it, so each comparison starts there, and the two final
// lengths are those of the bounds.
//
// Past the budget, let ms be the longest common prefix of the new text at scan with any old suffix, and
// [bas, haut] the ranks of the suffixes that share ms bytes with it. Every suffix below bas
// ranks below the new text and differs from it before ms bytes, so the comparison over the
// shorter length answers "smaller" unless the suffix is a prefix of the new text; every suffix
// above haut answers "not smaller"; inside the interval one byte decides. The search's final
// choice then follows: ms when one of its two last ranks lies in the interval (the upper one
// on a tie), otherwise the upper one, a prefix of the new text, with its own length.
#include "RechercheCorrespondances.h"

#include <utility>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Fan-out of the tree of lcp minima.
constexpr int kBitsGroupe = 4;
constexpr qint64 kTailleGroupe = qint64(1) << kBitsGroupe;
// Groups of the tree's first level per entry of the sparse table: a coarser table takes less
// memory, for a few more minima read at the ends of a range.
constexpr int kBitsGroupesParBloc = 5;
constexpr qint64 kGroupesParBloc = qint64(1) << kBitsGroupesParBloc;
// How far ahead the LCP pass asks for the suffix it will compare with.
constexpr qint64 kAvance = 16;
// Bytes that the search by comparisons may compare, per byte of the two files: ordinary
// files stay far below it (programs whose new release moves code about compare up to about
// 70); runs and short periods, where every comparison runs long, soon reach it.
constexpr qint64 kComparaisonsParOctet = 128;
// Suffix-array entries in one cache line.
constexpr qint64 kEntreesParLigne = 64 / qint64(sizeof(qint32));
// Suffix-array entries per node of the tree of first bytes: the searches' levels below the tree
// read the suffix array and the old file.
constexpr qint64 kRangsParNoeud = 32;

// The bytes from octets on in big-endian order, so that integers compare as the bytes do; the
// bytes past disponibles count as 0.
template <typename Entier>
Entier LisGrandBoutiste(unsigned char const* octets, qint64 disponibles) {
  Entier valeur = 0;
  if (disponibles >= qint64(sizeof(Entier))) {
    std::memcpy(&valeur, octets, sizeof valeur);
    return qFromBigEndian(valeur);
  }
  for (size_t i = 0; i < sizeof(Entier); i++) {
    valeur = Entier(valeur << 8) | Entier(qint64(i) < disponibles ? octets[i] : 0);
  }
  return valeur;
}

// Length of the common prefix of a and b, up to limite bytes, a word at a time.
qint64 PrefixeCommun(unsigned char const* a, unsigned char const* b, qint64 limite) {
  qint64 i = 0;
  // Most comparisons end in their first word; long ones go sixteen bytes at a time.
  if (i + qint64(sizeof(quint64)) <= limite) {
    quint64 x;
    quint64 y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    if (x != y) { return __builtin_ctzll(x ^ y) / 8; }
    i += qint64(sizeof(quint64));
  }
#ifdef __SSE2__
  constexpr qint64 kLargeurVecteur = qint64(sizeof(__m128i));
  constexpr int kTousEgaux = 0xFFFF;
  while (i + kLargeurVecteur <= limite) {
    __m128i const x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(a + i));
    __m128i const y = _mm_loadu_si128(reinterpret_cast<__m128i const*>(b + i));
    int const egaux = _mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
    if (egaux != kTousEgaux) { return i + __builtin_ctz(~unsigned(egaux)); }
    i += kLargeurVecteur;
  }
#endif
  while (i + qint64(sizeof(quint64)) <= limite) {
    quint64 x;
    quint64 y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) { return i + __builtin_ctzll(x ^ y) / 8; }
    i += qint64(sizeof(quint64));
  }
  while (i < limite && a[i] == b[i]) { i++; }
  return i;
}

// The first y of [debut, fin] where estApres(y) holds, or fin + 1; estApres is false then true
// along the range. The search gallops from debut, so that it costs the logarithm of the
// distance to the answer.
template <typename Predicat>
qint64 Frontiere(qint64 debut, qint64 fin, Predicat const& estApres) {
  qint64 gauche = debut - 1;
  qint64 droite = debut;
  for (qint64 pas = 1; droite <= fin && !estApres(droite); droite = debut - 1 + pas) {
    gauche = droite;
    pas *= 2;
  }
  droite = std::min(droite, fin + 1);
  while (droite - gauche > 1) {
    qint64 const milieu = gauche + (droite - gauche) / 2;
    if (estApres(milieu)) {
      droite = milieu;
    } else {
      gauche = milieu;
    }
  }
  return droite;
}

}  // namespace

RechercheCorrespondances::RechercheCorrespondances(qint32 const* I, unsigned char const* old, qint64 oldsize,
                                                   unsigned char const* nouv, qint64 newsize, DemandeMemoire demande)
    : I(I),
      old(old),
      oldsize(oldsize),
      nouv(nouv),
      newsize(newsize),
      demande(std::move(demande)),
      budget(kComparaisonsParOctet * (oldsize + newsize + 1)) {
  ConstruitArbre();
}

namespace {

// The number of nodes (node 0 included) of the tree for an old file of that size: whole
// levels, as long as each node stands for kRangsParNoeud entries at least.
qint64 DonneTailleArbre(qint64 oldsize) {
  qint64 taille = 1;
  while (2 * taille * kRangsParNoeud <= oldsize + 1) { taille *= 2; }
  return taille == 1 ? 0 : taille;
}

}  // namespace

void RechercheCorrespondances::ConstruitArbre() {
  tailleArbre = DonneTailleArbre(oldsize);
  if (tailleArbre == 0) { return; }
  arbre.reset(new (std::nothrow) BlocNoeuds[size_t((tailleArbre + kNoeudsParBloc - 1) / kNoeudsParBloc)]);
  if (!arbre) { return; }
  // Node k stands for the search's state [st, en]; its children for the two halves.
  struct Etat {
    qint64 noeud;
    qint64 st;
    qint64 en;
  };
  std::vector<Etat> aFaire{{1, 0, oldsize}};
  while (!aFaire.empty()) {
    Etat const etat = aFaire.back();
    aFaire.pop_back();
    if (etat.noeud >= tailleArbre || etat.en - etat.st < 2) { continue; }
    qint64 const x = etat.st + (etat.en - etat.st) / 2;
    qint64 const position = I[x];
    qint64 const longueur = oldsize - position;
    arbre[size_t(etat.noeud / kNoeudsParBloc)].noeuds[etat.noeud % kNoeudsParBloc] = Noeud{
        LisGrandBoutiste<quint64>(old + position, longueur),
        LisGrandBoutiste<quint32>(old + position + std::min<qint64>(longueur, 8), longueur - 8), qint32(position)};
    aFaire.push_back({2 * etat.noeud, etat.st, x});
    aFaire.push_back({2 * etat.noeud + 1, x, etat.en});
  }
}

qint64 RechercheCorrespondances::DonneMemoire(qint64 oldsize) {
  return qint64(sizeof(BlocNoeuds)) * ((DonneTailleArbre(oldsize) + kNoeudsParBloc - 1) / kNoeudsParBloc);
}

qint64 RechercheCorrespondances::DonneMemoireSecours(qint64 oldsize) {
  qint64 const entrees = oldsize + 1;
  // The values of a block held whole spread over more than kEcartMax, and they rise by at
  // most oldsize in all.
  qint64 octets = qint64(sizeof(qint32)) * entrees + qint64(sizeof(quint16)) * entrees +
                  qint64(sizeof(quint32)) * ((entrees + kTailleBloc - 1) / kTailleBloc) +
                  qint64(sizeof(quint32)) * kTailleBloc * (entrees / (kEcartMax + 1) + 1);
  for (qint64 taille = entrees; taille > kTailleGroupe; taille = (taille + kTailleGroupe - 1) / kTailleGroupe) {
    octets += qint64(sizeof(quint32)) * ((taille + kTailleGroupe - 1) / kTailleGroupe);
  }
  qint64 const groupes = (entrees + kTailleGroupe - 1) / kTailleGroupe;
  qint64 const blocs = (groupes + kGroupesParBloc - 1) / kGroupesParBloc;
  for (qint64 largeur = 1; largeur <= blocs; largeur *= 2) {
    octets += qint64(sizeof(quint32)) * (blocs - largeur + 1);
  }
  return octets;
}

void RechercheCorrespondances::RangeBloc(qint64 bloc, quint32 const* valeurs, qint64 nombre) {
  quint32 const base = *std::min_element(valeurs, valeurs + nombre);
  if (*std::max_element(valeurs, valeurs + nombre) - base <= kEcartMax) {
    bases[bloc] = base;
    for (qint64 t = 0; t < nombre; t++) { ecarts[bloc * kTailleBloc + t] = quint16(valeurs[t] - base); }
  } else {
    bases[bloc] = kBlocEntier | quint32(entiers.size() / kTailleBloc);
    entiers.insert(entiers.end(), valeurs, valeurs + kTailleBloc);
  }
}

void RechercheCorrespondances::Construit() {
  construit = true;
  qint64 const entrees = oldsize + 1;
  V.reset(new qint32[size_t(entrees)]);
  for (qint64 k = 0; k < entrees; k++) { V[size_t(I[k])] = qint32(k); }
  ecarts.reset(new quint16[size_t(entrees)]);
  bases.reset(new quint32[size_t((oldsize + kTailleBloc) / kTailleBloc)]);
  entiers.reserve(size_t(kTailleBloc * (entrees / (kEcartMax + 1) + 1)));
  // Kasai's algorithm: in text order, each suffix shares at least one byte less with its
  // predecessor in the sorted order than the suffix before it did. The empty suffix, last in
  // the text, ranks first and shares nothing.
  quint32 bloc[kTailleBloc] = {};
  qint64 h = 0;
  for (qint64 i = 0; i < entrees; i++) {
    qint64 longueurCommune = 0;
    if (i < oldsize) {
      if (i + kAvance < oldsize) { __builtin_prefetch(I + V[i + kAvance] - 1); }
      qint64 const k = V[i];
      if (k == 1) {
        h = 0;
      } else {
        qint64 const j = I[k - 1];
        while (i + h < oldsize && j + h < oldsize && old[i + h] == old[j + h]) { h++; }
        longueurCommune = h;
        if (h > 0) { h--; }
      }
    }
    qint64 const t = i & (kTailleBloc - 1);
    bloc[t] = quint32(longueurCommune + i);
    if (t == kTailleBloc - 1 || i == oldsize) { RangeBloc(i >> kBitsBloc, bloc, t + 1); }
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

  if (!minima.empty()) {
    std::vector<quint32> const& groupes = minima[0];
    qint64 const nombre = (qint64(groupes.size()) + kGroupesParBloc - 1) / kGroupesParBloc;
    std::vector<quint32> blocs(static_cast<size_t>(nombre));
    for (qint64 g = 0; g < nombre; g++) {
      auto const debut = groupes.begin() + g * kGroupesParBloc;
      blocs[size_t(g)] =
          *std::min_element(debut, groupes.begin() + std::min(qint64(groupes.size()), (g + 1) * kGroupesParBloc));
    }
    table.push_back(std::move(blocs));
    for (qint64 largeur = 2; largeur <= nombre; largeur *= 2) {
      std::vector<quint32> const& dessous = table.back();
      std::vector<quint32> niveau(size_t(nombre - largeur + 1));
      for (qint64 g = 0; g < qint64(niveau.size()); g++) {
        niveau[size_t(g)] = std::min(dessous[size_t(g)], dessous[size_t(g + largeur / 2)]);
      }
      table.push_back(std::move(niveau));
    }
  }
}

bool RechercheCorrespondances::PlageAuMoins(int niveau, qint64 debut, qint64 fin, qint64 seuil) const {
  for (qint64 y = debut; y <= fin; y++) {
    if (Valeur(niveau, y) < seuil) { return false; }
  }
  return true;
}

bool RechercheCorrespondances::GroupesAuMoins(qint64 debut, qint64 fin, qint64 seuil) const {
  qint64 const premier = debut >> kBitsGroupesParBloc;
  qint64 const dernier = fin >> kBitsGroupesParBloc;
  if (dernier - premier < 2) { return PlageAuMoins(0, debut, fin, seuil); }
  int const k = 63 - __builtin_clzll(quint64(dernier - premier - 1));
  std::vector<quint32> const& niveau = table[size_t(k)];
  if (std::min(niveau[size_t(premier + 1)], niveau[size_t(dernier - (qint64(1) << k))]) < seuil) { return false; }
  return PlageAuMoins(0, debut, (premier + 1) * kGroupesParBloc - 1, seuil) &&
         PlageAuMoins(0, dernier * kGroupesParBloc, fin, seuil);
}

bool RechercheCorrespondances::BordAuMoins(qint64 debut, qint64 fin, qint64 seuil) const {
  return (!minima.empty() && minima[0][size_t(debut >> kBitsGroupe)] >= seuil) || PlageAuMoins(-1, debut, fin, seuil);
}

bool RechercheCorrespondances::EstAuMoins(qint64 debut, qint64 fin, qint64 seuil) const {
  qint64 const premier = debut >> kBitsGroupe;
  qint64 const dernier = fin >> kBitsGroupe;
  if (dernier - premier >= 2 && !GroupesAuMoins(premier + 1, dernier - 1, seuil)) { return false; }
  return BordAuMoins(debut, std::min(fin, (premier + 1) * kTailleGroupe - 1), seuil) &&
         (dernier == premier || BordAuMoins(dernier * kTailleGroupe, fin, seuil));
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
    qint64 const premier = Frontiere(bas, haut, [&](qint64 y) { return Cle(y, profondeur) >= octet; });
    qint64 const apres = Cle(haut, profondeur) <= octet
                             ? haut + 1
                             : Frontiere(premier, haut, [&](qint64 y) { return Cle(y, profondeur) > octet; });
    if (premier == apres) { break; }
    bas = premier;
    haut = apres - 1;
    profondeur++;
  }
  longueur = profondeur;
}

// A suffix below the interval is a prefix of the new text exactly when it is shorter than ms
// and every neighbour between it and the interval shares its whole length with the next one.
bool RechercheCorrespondances::EstPrefixe(qint64 x) const {
  qint64 const taille = oldsize - I[x];
  return taille < longueur && EstAuMoins(x + 1, bas, taille);
}

// The state of one search of a batch: the new text it looks for, its two bounds with their
// common prefixes with that text, and its node in the tree (0 once below it).
struct RechercheCorrespondances::Voie {
  unsigned char const* motif;
  qint64 reste;
  quint64 cleHaute;
  quint32 cleBasse;
  qint64 st;
  qint64 en;
  qint64 l;
  qint64 r;
  qint64 noeud;
};

void RechercheCorrespondances::AvanceVoie(Voie& voie, qint64& disponible) const {
  qint64 const x = voie.st + (voie.en - voie.st) / 2;
  qint64 position;
  qint64 lx = -1;
  bool plusPetit = false;
  if (voie.noeud != 0) {
    Noeud const& noeud = DonneNoeud(voie.noeud);
    position = noeud.position;
    if (std::min(oldsize - position, voie.reste) >= kOctetsCle) {
      if (noeud.cleHaute != voie.cleHaute) {
        lx = __builtin_clzll(noeud.cleHaute ^ voie.cleHaute) / 8;
        plusPetit = noeud.cleHaute < voie.cleHaute;
      } else if (noeud.cleBasse != voie.cleBasse) {
        lx = 8 + __builtin_clz(noeud.cleBasse ^ voie.cleBasse) / 8;
        plusPetit = noeud.cleBasse < voie.cleBasse;
      }
    }
  } else {
    position = I[x];
  }
  if (lx < 0) {
    qint64 const longueurMax = std::min(oldsize - position, voie.reste);
    qint64 const depart = std::min(voie.l, voie.r);
    qint64 const limite = std::min(longueurMax, depart + disponible);
    lx = depart + PrefixeCommun(old + position + depart, voie.motif + depart, limite - depart);
    disponible -= lx - depart + 1;
    if (lx == limite && limite < longueurMax) {
      disponible = -1;
      return;
    }
    plusPetit = lx < longueurMax && old[position + lx] < voie.motif[lx];
  }
  if (plusPetit) {
    voie.st = x;
    voie.l = lx;
  } else {
    voie.en = x;
    voie.r = lx;
  }
  if (voie.en - voie.st < 2) { return; }
  // The next comparison's data, asked for ahead: the grandchildren's nodes; on leaving the
  // tree, the few suffix-array entries left between the bounds; below it, the next midpoint's
  // bytes.
  if (voie.noeud != 0) {
    voie.noeud = 2 * voie.noeud + (plusPetit ? 1 : 0);
    if (voie.noeud < tailleArbre) {
      if (kNoeudsParBloc * voie.noeud < tailleArbre) { __builtin_prefetch(&arbre[size_t(voie.noeud)]); }
      return;
    }
    voie.noeud = 0;
    for (qint64 k = voie.st; k <= voie.en; k += kEntreesParLigne) { __builtin_prefetch(I + k); }
    __builtin_prefetch(I + voie.en);
  }
  __builtin_prefetch(old + I[voie.st + (voie.en - voie.st) / 2] + std::min(voie.l, voie.r));
}

bool RechercheCorrespondances::ChercheLot(qint64 debut, int nombre, Reponse* reponses) const {
  qint64 disponible = budget.load(std::memory_order_relaxed);
  qint64 const avant = disponible;
  Voie voies[kLargeurLot];
  for (int k = 0; k < nombre; k++) {
    Voie& voie = voies[k];
    voie.motif = nouv + debut + k;
    voie.reste = newsize - debut - k;
    voie.cleHaute = LisGrandBoutiste<quint64>(voie.motif, voie.reste);
    voie.cleBasse = LisGrandBoutiste<quint32>(voie.motif + std::min<qint64>(voie.reste, 8), voie.reste - 8);
    voie.st = 0;
    voie.en = oldsize;
    voie.l = 0;
    // The upper bound's common prefix; the lower bound is the empty suffix.
    qint64 const longueurMax = std::min(oldsize - I[oldsize], voie.reste);
    voie.r = PrefixeCommun(old + I[oldsize], voie.motif, std::min(longueurMax, std::max<qint64>(disponible, 0)));
    disponible -= voie.r + 1;
    if (disponible < 0 && voie.r < longueurMax) { break; }
    voie.noeud = tailleArbre > 1 && arbre ? 1 : 0;
  }
  for (bool enCours = disponible >= 0; enCours && disponible >= 0;) {
    enCours = false;
    for (int k = 0; k < nombre && disponible >= 0; k++) {
      Voie& voie = voies[k];
      if (voie.en - voie.st >= 2) {
        AvanceVoie(voie, disponible);
        enCours = true;
      }
    }
  }
  budget.fetch_sub(avant - disponible, std::memory_order_relaxed);
  if (disponible < 0) { return false; }
  for (int k = 0; k < nombre; k++) {
    Voie const& voie = voies[k];
    reponses[k] = voie.l > voie.r ? Reponse{voie.l, I[voie.st]} : Reponse{voie.r, I[voie.en]};
  }
  return true;
}

qint64 RechercheCorrespondances::Cherche(qint64 scan, qint64* pos) {
  if (!construit) {
    if (scan < debutLot || scan >= finLot) {
      int const nombre = int(std::min<qint64>(kLargeurLotParcours, newsize - scan));
      if (ChercheLot(scan, nombre, lot)) {
        debutLot = scan;
        finLot = scan + nombre;
      } else {
        debutLot = finLot = 0;
      }
    }
    if (scan >= debutLot && scan < finLot) {
      *pos = lot[scan - debutLot].position;
      return lot[scan - debutLot].longueur;
    }
    if (demande) { demande(DonneMemoireSecours(oldsize)); }
    try {
      Construit();
    } catch (std::bad_alloc const&) { return kMemoireManquante; }
  }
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
