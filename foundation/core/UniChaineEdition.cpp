// UniChaine: editing in place, substrings, searches and comparisons, with or without
// options.
#include <algorithm>
#include <string_view>

#include "UniCaractere.h"
#include "UniChaine.h"

namespace {

// Edits a UniChaine in place, cuts parts out of it, and searches or compares it exactly or under
// option bits. Cherche leaves exact and case-only searches to QString; other options come down to
// UniCarEgalOption on one pair of units, or to MarcheLigatures when kIgnoreLigatures lets two
// units stand for one. ChercheMotEntier filters the hits of Cherche by the units around them. The
// edits share one duty: etatMarqueCombinante describes the marks in texte, so an edit that changes
// the text must reset it, or work out its new value before the change.
constexpr unsigned int kPasTrouve = static_cast<unsigned int>(-1);

bool EstSeparateurMot(unsigned short unite) {
  return DonneInfoUniCaractere(unite).drapeaux[0] & kSeparateurMot;
}

bool EstRetourChariot(unsigned short unite) {
  return DonneInfoUniCaractere(unite).drapeaux[0] & kRetourChariot;
}

// A null pos means that the caller wants only the yes or no answer, so the searches that write
// through here pass it on unchecked.
void Ecris(unsigned int* pos, unsigned int valeur) {
  if (pos) {
    *pos = valeur;
  }
}

// Whether the unit is one of the four ligatures of the walk and the two units are its letters.
bool EstLigatureDe(unsigned short ligature, unsigned short premiere, unsigned short seconde, int options) {
  for (unsigned short const* info : UniCaractere::gInfosLigature) {
    // The ligature itself must be the very same unit; the options bear only on its two letters.
    // The first entry that fits settles the answer. kszLig is passed over, so the walk treats it
    // as an ordinary unit.
    if (info[0] == ligature && ligature != UniCaractere::kszLig) {
      return UniChaine::UniCarEgalOption(premiere, info[1], options) &&
             UniChaine::UniCarEgalOption(seconde, info[2], options);
    }
  }
  return false;
}

// The ligature walk: s1 from d1 (at most l1 units) against the l2 units of s2 from d2, a
// ligature on either side matching its two letters on the other. Answers how many units
// of s1 the whole of s2's range matched, or -1.
int MarcheLigatures(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2, int options) {
  // The caller guarantees that both ranges lie within their texts; nothing here compares them with
  // the lengths.
  int const fin1 = d1 + l1;
  int const fin2 = d2 + l2;
  int i = d1;
  int j = d2;
  while (i < fin1 && j < fin2) {
    // The ligature cases come before the plain comparison and use up one more unit on the side of
    // the letters. With a ligature L for the letters x and y, "Lz" against "xyz" moves i and j
    // from 0, 0 to 1, 2 and then to 2, 3, so the answer is 2. The tests on j + 1 and i + 1 keep
    // the second letter inside its range.
    if (j + 1 < fin2 && EstLigatureDe(s1[i], s2[j], s2[j + 1], options)) {
      ++j;
    } else if (i + 1 < fin1 && EstLigatureDe(s2[j], s1[i], s1[i + 1], options)) {
      ++i;
    } else if (!UniChaine::UniCarEgalOption(s1[i], s2[j], options)) {
      return -1;
    }
    ++i;
    ++j;
  }
  // Only s2 has to be used up: units may remain in s1, which makes this a prefix test. An empty s2
  // matches at once with 0; an s1 that runs out first gives -1.
  return j >= fin2 ? i - d1 : -1;
}

// A value beyond the int range comes out negative; the p >= 0 test in Cherche then ends the search
// without a hit.
int Entier(unsigned int valeur) {
  return static_cast<int>(valeur);
}

// The option-aware search: where the pattern starts and how many units of the text it covers.
bool Cherche(UniChaine const& texte, UniChaine const& motif, unsigned int debut, int options, unsigned int& position,
             unsigned int& longueur) {
  int const n = Entier(texte.Longueur());
  if (options & UniChaine::kIgnoreLigatures) {
    // p goes up to n itself, so that an empty pattern is still found at the end of the text. The
    // length covered is known only once a start matches, since a ligature changes it.
    for (int p = Entier(debut); p >= 0 && p <= n; ++p) {
      int const couverts = MarcheLigatures(texte, p, n - p, motif, 0, Entier(motif.Longueur()), options);
      if (couverts >= 0) {
        position = static_cast<unsigned int>(p);
        longueur = static_cast<unsigned int>(couverts);
        return true;
      }
    }
    return false;
  }
  // Without ligatures one unit matches one unit, so a hit has the length of the pattern.
  longueur = motif.Longueur();
  if (options == 0 || options == UniChaine::kIgnoreCasse) {
    qsizetype const trouve =
        QString(texte).indexOf(QString(motif), debut, options ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // A failure here stores the cast of -1 in position, while the other branches leave it alone;
    // the caller must go by the result.
    position = static_cast<unsigned int>(trouve);
    return trouve >= 0;
  }
  // The lengths are unsigned: with a pattern longer than the text, the subtraction in the loop
  // bound would wrap to a huge number.
  if (texte.Longueur() < motif.Longueur()) {
    return false;
  }
  for (unsigned int p = debut; p <= texte.Longueur() - motif.Longueur(); ++p) {
    if (texte.CommencePar(motif, options, p)) {
      position = p;
      return true;
    }
  }
  return false;
}

// The whole-word search, through the search of the given options.
bool ChercheMotEntier(UniChaine const& texte, UniChaine const& mot, unsigned int debut, int options,
                      unsigned int& position) {
  // An empty word has no first or last unit to examine, and Longueur() - 1 would wrap.
  if (mot.EstVide()) {
    return false;
  }
  // A word that itself begins or ends with a separator needs no other separator outside it on that
  // side.
  bool const bordGauche = EstSeparateurMot(mot[0]);
  bool const bordDroit = EstSeparateurMot(mot[mot.Longueur() - 1]);
  unsigned int p;
  unsigned int longueur;
  while (Cherche(texte, mot, debut, options, p, longueur)) {
    // The end comes from the length covered, not from that of the word, because the two can differ
    // under kIgnoreLigatures.
    unsigned int const fin = p + longueur;
    if ((p == 0 || bordGauche || EstSeparateurMot(texte[p - 1])) &&
        (fin == texte.Longueur() || bordDroit || EstSeparateurMot(texte[fin]))) {
      position = p;
      return true;
    }
    // The next try starts one unit after the refused hit, not after its end, so that an
    // overlapping hit is not missed. For "art" in "partir art", the hit at 1 is refused because of
    // the "p" before it and the one at 7 is accepted, provided the table marks the space, and not
    // "p", as a separator.
    debut = p + 1;
  }
  return false;
}

}  // namespace

// Editing in place.

UniChaine& UniChaine::MetsCarAIndex(unsigned short unite, unsigned int index) {
  // An index past the end first lengthens the text with spaces: a unit x put at index 4 of "ab"
  // gives "ab", two spaces and x. The cast comes before the + 1 so that the sum is made in the
  // wider type.
  if (index >= Longueur()) {
    texte.resize(static_cast<qsizetype>(index) + 1, QChar(u' '));
  }
  texte[index] = QChar(unite);
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine& UniChaine::Vide() {
  texte.clear();
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine& UniChaine::EnleveFin(unsigned int n) {
  // A count beyond the length empties the text.
  texte.chop(std::min(n, Longueur()));
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine& UniChaine::EnleveDebut(unsigned int n) {
  return EnleveIntervalle(0, n);
}

UniChaine& UniChaine::EnleveIntervalle(unsigned int debut, unsigned int n) {
  // A start at or past the end removes nothing, and the test also keeps Longueur() - debut from
  // wrapping. A count that is too large stops at the end of the text.
  if (debut < Longueur()) {
    texte.remove(debut, std::min(n, Longueur() - debut));
  }
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine& UniChaine::CoupeAuPremierRC() {
  auto const rc = std::find_if(texte.cbegin(), texte.cend(), [](QChar c) { return EstRetourChariot(c.unicode()); });
  if (rc != texte.cend()) {
    // The distance counts the return itself, so it goes too: with a return R, "abRcd" gives 3 and
    // leaves "ab".
    EnleveFin(static_cast<unsigned int>(texte.cend() - rc));
  }
  return *this;
}

UniChaine& UniChaine::CoupeAuDernierRC() {
  auto const rc = std::find_if(texte.crbegin(), texte.crend(), [](QChar c) { return EstRetourChariot(c.unicode()); });
  if (rc != texte.crend()) {
    // From a reverse iterator, the distance to crend is the index of the return plus one: "abRcd"
    // gives 3 and leaves "cd".
    EnleveDebut(static_cast<unsigned int>(texte.crend() - rc));
  }
  return *this;
}

UniChaine& UniChaine::Remplace(unsigned short ancien, unsigned short nouveau) {
  texte.replace(QChar(ancien), QChar(nouveau));
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::Remplace(unsigned short ancien, unsigned short nouveau) const {
  UniChaine copie(*this);
  // The copy is not const, so this call picks the overload that edits in place; on a const object
  // it would call itself without end.
  return copie.Remplace(ancien, nouveau);
}

// Reads the current state, so it must run before the text or the state changes. After kAvecMarque
// nothing can be concluded, since the part replaced may have held the only mark.
std::uint8_t UniChaine::DonneEtatApresRemplacement(UniChaine const& remplacement) const {
  // A mark-free text stays so with a mark-free replacement; otherwise it is scanned again.
  if (etatMarqueCombinante != kSansMarque) {
    return kMarqueNonDeterminee;
  }
  return remplacement.ContientUnCaractereAccentuayNonBaseUniCode() ? kAvecMarque : kSansMarque;
}

UniChaine& UniChaine::Remplace(UniChaine const& motif, UniChaine const& remplacement) {
  // An empty pattern occurs nowhere; a text without the pattern keeps its state.
  if (motif.EstVide() || !texte.contains(motif.texte)) {
    return *this;
  }
  std::uint8_t const etat = DonneEtatApresRemplacement(remplacement);
  // The replacement, like the pattern below, is held in its own QString because either may be the
  // very object being edited.
  QString const nouveau = remplacement.texte;
  texte.replace(QString(motif.texte), nouveau);
  etatMarqueCombinante = etat;
  return *this;
}

UniChaine UniChaine::Remplace(UniChaine const& motif, UniChaine const& remplacement) const {
  UniChaine copie(*this);
  return copie.Remplace(motif, remplacement);
}

UniChaine& UniChaine::Remplace(int debut, int n, UniChaine const& remplacement) {
  int const longueur = Entier(Longueur());
  // A start outside the text changes nothing, but one equal to the length is accepted and appends.
  if (debut < 0 || debut > longueur) {
    return *this;
  }
  // A negative or excessive count means up to the end: in "abcdef", a start of 4 with -1 replaces
  // 2 units.
  if (n < 0 || n > longueur - debut) {
    n = longueur - debut;
  }
  std::uint8_t const etat = DonneEtatApresRemplacement(remplacement);
  QString const nouveau = remplacement.texte;
  texte.replace(debut, n, nouveau);
  etatMarqueCombinante = etat;
  return *this;
}

UniChaine UniChaine::Remplace(int debut, int n, UniChaine const& remplacement) const {
  UniChaine copie(*this);
  return copie.Remplace(debut, n, remplacement);
}

UniChaine& UniChaine::RemplaceMotEntier(UniChaine const& mot, UniChaine const& remplacement) {
  // The replacement is not searched again, even when it holds the word.
  UniChaine const motif = mot;
  // Both arguments are copied because either may be this same text, which changes at each turn of
  // the loop.
  UniChaine const par = remplacement;
  unsigned int const longueurMot = motif.Longueur();
  unsigned int p;
  // The search resumes just after the inserted text. Replacing "a" by "a a" in "a b a" gives "a a
  // b a" and resumes at 3, so the inserted words are left alone. The search uses no options, hence
  // a hit always has the length of the word.
  for (unsigned int debut = 0; ChercheMotEntier(*this, motif, debut, 0, p); debut = p + par.Longueur()) {
    Remplace(Entier(p), Entier(longueurMot), par);
  }
  return *this;
}

UniChaine UniChaine::RemplaceMotEntier(UniChaine const& mot, UniChaine const& remplacement) const {
  UniChaine copie(*this);
  return copie.RemplaceMotEntier(mot, remplacement);
}

// Substring.

UniChaine UniChaine::SousChaine(int debut, int n) const {
  int const longueur = Entier(Longueur());
  // A negative start becomes 0 without shortening the count: -2 with 3 gives the first three
  // units.
  debut = std::max(debut, 0);
  if (debut > longueur) {
    return kUniChaineNulle;
  }
  if (n < 0 || n > longueur - debut) {
    n = longueur - debut;
  }
  // This also catches a start equal to the length, where the count has just been cut to 0.
  if (n == 0) {
    return kUniChaineNulle;
  }
  UniChaine partie(texte.mid(debut, n));
  // A part of a mark-free text is mark-free.
  if (etatMarqueCombinante == kSansMarque) {
    partie.etatMarqueCombinante = kSansMarque;
  }
  return partie;
}

// Searches.

bool UniChaine::Contient(unsigned short unite, unsigned int* pos, unsigned int debut) const {
  qsizetype const trouve = texte.indexOf(QChar(unite), debut);
  // A failure writes kPasTrouve through pos, unlike the overload with options, which leaves the
  // caller's value as it was.
  Ecris(pos, trouve < 0 ? kPasTrouve : static_cast<unsigned int>(trouve));
  return trouve >= 0;
}

bool UniChaine::Contient(UniChaine const& s, unsigned int* pos, unsigned int debut) const {
  // A start past the end is refused here; one equal to the length still goes to the search.
  qsizetype const trouve = debut > Longueur() ? -1 : texte.indexOf(s.texte, debut);
  Ecris(pos, trouve < 0 ? kPasTrouve : static_cast<unsigned int>(trouve));
  return trouve >= 0;
}

bool UniChaine::Contient(UniChaine const& s, unsigned int* pos, unsigned int debut, int options) const {
  unsigned int position;
  unsigned int longueur;
  if (!Cherche(*this, s, debut, options, position, longueur)) {
    return false;
  }
  Ecris(pos, position);
  return true;
}

bool UniChaine::TrouveDernier(unsigned short unite, int* pos, int debut) const {
  // A negative start, or one past the end, searches from the last unit.
  qsizetype const depart = debut < 0 || debut >= texte.size() ? texte.size() - 1 : debut;
  // An empty text is answered at once, because the start worked out above would be -1, which
  // lastIndexOf counts from the end.
  qsizetype const trouve = texte.isEmpty() ? -1 : texte.lastIndexOf(QChar(unite), depart);
  if (pos) {
    *pos = static_cast<int>(trouve);
  }
  return trouve >= 0;
}

bool UniChaine::TrouveDernier(UniChaine const& s, int* pos, int debut) const {
  // The start bounds where a hit begins, not where it ends: for "ab" in "abab", 1 finds the hit at
  // 0 and -1 finds the one at 2.
  qsizetype const depart = debut < 0 || debut >= texte.size() ? texte.size() - 1 : debut;
  qsizetype const trouve = texte.isEmpty() ? -1 : texte.lastIndexOf(s.texte, depart);
  if (pos) {
    *pos = static_cast<int>(trouve);
  }
  return trouve >= 0;
}

bool UniChaine::ContientUnCarDe(UniChaine const& ensemble, unsigned int* pos, unsigned int debut) const {
  for (unsigned int i = debut; i < Longueur(); ++i) {
    if (ensemble.texte.contains(texte[i])) {
      Ecris(pos, i);
      return true;
    }
  }
  return false;
}

bool UniChaine::ContientMotEntier(UniChaine const& mot, unsigned int* pos, unsigned int debut) const {
  // ChercheMotEntier writes only on a hit, so this initial value is what pos receives on a
  // failure.
  unsigned int position = kPasTrouve;
  bool const trouve = ChercheMotEntier(*this, mot, debut, 0, position);
  Ecris(pos, position);
  return trouve;
}

bool UniChaine::ContientMotEntier(UniChaine const& mot, unsigned int* pos, unsigned int debut, int options) const {
  unsigned int position;
  if (!ChercheMotEntier(*this, mot, debut, options, position)) {
    return false;
  }
  Ecris(pos, position);
  return true;
}

bool UniChaine::AUnSeparateurDeMot(unsigned int const& pos) const {
  // A return is excluded here even if the table also marks it as a word separator; the whole-word
  // search makes no such exception.
  return pos < Longueur() && EstSeparateurMot(texte[pos].unicode()) && !EstRetourChariot(texte[pos].unicode());
}

bool UniChaine::AUnSeparateurDePhrase(unsigned int const& pos) const {
  if (pos >= Longueur()) {
    return false;
  }
  unsigned short const unite = texte[pos].unicode();
  // Besides returns, these are "!", ".", "?", the paragraph separator and the ellipsis.
  return EstRetourChariot(unite) || unite == 0x0021 || unite == 0x002E || unite == 0x003F || unite == 0x2029 ||
         unite == 0x2026;
}

bool UniChaine::AUnRetourDeChariot(unsigned int const& pos) const {
  return pos < Longueur() && EstRetourChariot(texte[pos].unicode());
}

bool UniChaine::ContientUnSeparateurDeMot(int* positions, unsigned int max) const {
  unsigned int trouves = 0;
  // The walk goes backwards, so the positions come out in descending order. The decrement inside
  // the test lets the unsigned index reach 0 without wrapping.
  for (unsigned int i = Longueur(); i-- > 0;) {
    if (!AUnSeparateurDeMot(i)) {
      continue;
    }
    // A full array or a null one ends the walk at the first separator that cannot be stored, and
    // the answer is still true. If the separators are at 1 and 3, a max of 1 stores only 3.
    if (trouves == max || !positions) {
      return true;
    }
    positions[trouves++] = static_cast<int>(i);
  }
  return trouves > 0;
}

bool UniChaine::PossedeCaractereAlphaNumeriqueAbsent(char& c) const {
  // Upper case makes "a" count as "A"; candidates are tried digits first, so "01a" answers '2'.
  QString const majuscules = texte.toUpper();
  for (char const candidat : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    if (!majuscules.contains(QChar::fromLatin1(candidat))) {
      c = candidat;
      return true;
    }
  }
  // c is written even when nothing is missing; only the result tells this 'Z' from one that is
  // really absent.
  c = 'Z';
  return false;
}

unsigned int UniChaine::LongueurPrefixeCommun(UniChaine const& autre) const {
  unsigned int const n = std::min(Longueur(), autre.Longueur());
  unsigned int i = 0;
  // A null unit ends the common part even when both texts have it at the same place, as in the
  // suffix version.
  while (i < n && texte[i] == autre.texte[i] && !texte[i].isNull()) {
    ++i;
  }
  return i;
}

unsigned int UniChaine::LongueurSuffixeCommun(UniChaine const& autre) const {
  unsigned int const n = std::min(Longueur(), autre.Longueur());
  unsigned int i = 0;
  while (i < n) {
    QChar const unite = texte[Longueur() - 1 - i];
    if (unite != autre.texte[autre.Longueur() - 1 - i] || unite.isNull()) {
      break;
    }
    ++i;
  }
  return i;
}

// Comparisons.

bool UniChaine::Egal(UniChaine const& autre) const {
  return texte == autre.texte;
}

bool UniChaine::Egal(UniChaine const& autre, int options) const {
  if (options == 0) {
    return Egal(autre);
  }
  return UniCarPtrEgalOption(*this, 0, Entier(Longueur()), autre, 0, Entier(autre.Longueur()), options);
}

bool UniChaine::operator==(UniChaine const& autre) const {
  return Egal(autre);
}

bool UniChaine::operator!=(UniChaine const& autre) const {
  return !Egal(autre);
}

bool UniChaine::CommencePar(UniChaine const& s) const {
  return texte.startsWith(s.texte);
}

bool UniChaine::CommencePar(UniChaine const& s, int options, unsigned int debut) const {
  if (options == 0 && debut == 0) {
    return CommencePar(s);
  }
  // Tested before the subtraction below, which is unsigned and would wrap.
  if (debut > Longueur()) {
    return false;
  }
  int const reste = Entier(Longueur() - debut);
  // With ligatures the text may cover fewer or more units than the pattern has.
  if (options & kIgnoreLigatures) {
    return MarcheLigatures(*this, Entier(debut), reste, s, 0, Entier(s.Longueur()), options) >= 0;
  }
  if (Entier(s.Longueur()) > reste) {
    return false;
  }
  return UniCarPtrEgalOption(*this, Entier(debut), Entier(s.Longueur()), s, 0, Entier(s.Longueur()), options);
}

bool UniChaine::TerminePar(UniChaine const& s) const {
  return texte.endsWith(s.texte);
}

bool UniChaine::TerminePar(UniChaine const& s, int options) const {
  if (options == 0) {
    return TerminePar(s);
  }
  int const longueur = Entier(Longueur());
  int const longueurMotif = Entier(s.Longueur());
  if (options & kIgnoreLigatures) {
    // Each unit of the pattern covers one or two units of the text, or two of them one.
    for (int p = std::max(0, longueur - 2 * longueurMotif); p <= longueur; ++p) {
      // The match must use the whole tail, not just begin there. For a text of 10 units and a
      // pattern of 3, the starts tried run from 4 to 10.
      if (ContientMalgrayLigature(*this, p, longueur - p, s, 0, longueurMotif, options)) {
        return true;
      }
    }
    return false;
  }
  // Keeps the start passed below from being negative.
  if (longueurMotif > longueur) {
    return false;
  }
  return UniCarPtrEgalOption(*this, longueur - longueurMotif, longueurMotif, s, 0, longueurMotif, options);
}

int UniChaine::Compare(UniChaine const& autre) const {
  return QString::compare(texte, autre.texte, Qt::CaseSensitive);
}

bool UniChaine::operator<(UniChaine const& autre) const {
  // The locale may find distinct texts equal; the unit order then decides.
  int const ordre = QString::localeAwareCompare(texte, autre.texte);
  // With this second comparison only identical texts are equivalent, so a sorted container does
  // not merge two texts that the locale holds equal.
  return (ordre != 0 ? ordre : Compare(autre)) < 0;
}

bool UniChaine::UniCarEgalOption(unsigned short a, unsigned short b, unsigned int options) {
  if (a == b) {
    return true;
  }
  // The reductions chain, each working on the result of the one before. If the table gives "E" as
  // the base of "É", then "É" and "e" become "E" and "e" here, and equal only once kIgnoreCasse
  // has lowered them.
  if (options & kIgnoreAccents) {
    a = DonneInfoUniCaractere(a).base;
    b = DonneInfoUniCaractere(b).base;
  }
  if (options & kIgnoreCasse) {
    a = DonneInfoUniCaractere(a).minuscule;
    b = DonneInfoUniCaractere(b).minuscule;
  }
  if (options & kEquivalenceTypographique) {
    a = DonneInfoUniCaractere(a).typographique;
    b = DonneInfoUniCaractere(b).typographique;
  }
  // The verdict then rests on the blanc values of the reduced units, no longer on the units
  // themselves.
  if (options & kEquivalenceBlancs) {
    return DonneInfoUniCaractere(a).blanc == DonneInfoUniCaractere(b).blanc;
  }
  return a == b;
}

bool UniChaine::UniCarPtrEgalOption(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2,
                                    int options) {
  // Must come before the length test, since ranges of different lengths can be equal once
  // ligatures count.
  if (options & kIgnoreLigatures) {
    return ContientMalgrayLigature(s1, d1, l1, s2, d2, l2, options);
  }
  if (l1 != l2) {
    return false;
  }
  for (int k = 0; k < l1; ++k) {
    if (!UniCarEgalOption(s1[d1 + k], s2[d2 + k], static_cast<unsigned int>(options))) {
      return false;
    }
  }
  return true;
}

bool UniChaine::ContientMalgrayLigature(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2,
                                        int options) {
  // The walk alone accepts units left over in s1; asking for exactly l1 makes it an equality of
  // both ranges. A failure, -1, never equals a length.
  return MarcheLigatures(s1, d1, l1, s2, d2, l2, options) == l1;
}
