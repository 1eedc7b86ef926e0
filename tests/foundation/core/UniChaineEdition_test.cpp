// Tests of UniChaine's editing, substrings, searches and comparisons, with and without
// options.
#include "UniChaine.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <climits>
#include <functional>
#include <map>
#include <string>

namespace {

// The length is passed explicitly, so a text holding a null unit, such as the four units of
// u"ab\0x", arrives whole instead of ending at the null.
UniChaine Depuis(std::u16string const& unites) {
  return UniChaine(QString(reinterpret_cast<QChar const*>(unites.data()), static_cast<qsizetype>(unites.size())));
}

// Copies the units out by size as well, so expectations compare unit by unit: U+00E9 and e
// followed by U+0301 count as different here.
std::u16string Unites(UniChaine const& chaine) {
  QString const texte = chaine;
  return std::u16string(reinterpret_cast<char16_t const*>(texte.utf16()), static_cast<std::size_t>(texte.size()));
}

// Equals UINT_MAX. Contient and ContientMotEntier called without options write it to the position
// when they fail. Contient with options leaves the position alone, so in its table the value only
// marks a row as not found.
constexpr unsigned int kPasTrouve = static_cast<unsigned int>(-1);

TEST(UniChaineEdition, SubstringClamping) {
  struct Cas {
    int debut;
    int n;
    std::u16string attendu;
  };
  // A negative start moves to 0 without shortening the count: (-3, 2) still gives two units, "ab".
  // A count of -1 runs to the end, and one that is too large stops there. Starting at the end (5)
  // or beyond it gives an empty text. The INT_MIN and INT_MAX row fails if start and count are
  // combined in a way that overflows.
  Cas const cas[] = {
      {-3, 2, u"ab"},  {5, 1, u""},     {6, 1, u""},
      {2, -1, u"cde"}, {2, 99, u"cde"}, {1, 2, u"bc"},
      {0, 0, u""},     {4, 1, u"e"},    {INT_MIN, INT_MAX, u"abcde"},
  };
  UniChaine const texte = Depuis(u"abcde");
  for (Cas const& c : cas) {
    EXPECT_EQ(Unites(texte.SousChaine(c.debut, c.n)), c.attendu) << c.debut << " " << c.n;
  }
}

TEST(UniChaineEdition, EditsInPlace) {
  struct Cas {
    char const* nom;
    std::u16string depart;
    // Takes the text by reference, and whatever the edit returns is dropped, so a row passes only
    // if the object itself was changed.
    std::function<void(UniChaine&)> edite;
    std::u16string attendu;
  };
  // Writing at index 5 of "ab" fills indexes 2 to 4 with spaces. Counts are clamped, and UINT_MAX
  // catches a start plus count that wraps round. \v, \r, \n and U+0011 count as breaks, U+2028
  // does not. Replaced text is not searched again, so "le le" becomes four words and no more. Some
  // rows pass the text as its own argument: replacing "b" in "abc" by the text must give "a" +
  // "abc" + "c", which fails if the argument is read after the edit has begun.
  Cas const cas[] = {
      {"set past the end", u"ab", [](UniChaine& s) { s.MetsCarAIndex(u'x', 5); }, u"ab   x"},
      {"set inside", u"ab", [](UniChaine& s) { s.MetsCarAIndex(u'x', 0); }, u"xb"},
      {"set at the end", u"ab", [](UniChaine& s) { s.MetsCarAIndex(u'x', 2); }, u"abx"},
      {"empty", u"ab", [](UniChaine& s) { s.Vide(); }, u""},
      {"remove end", u"abc", [](UniChaine& s) { s.EnleveFin(2); }, u"a"},
      {"remove end, all", u"abc", [](UniChaine& s) { s.EnleveFin(9); }, u""},
      {"remove start", u"abc", [](UniChaine& s) { s.EnleveDebut(1); }, u"bc"},
      {"remove start, all", u"abc", [](UniChaine& s) { s.EnleveDebut(UINT_MAX); }, u""},
      {"remove range", u"abc", [](UniChaine& s) { s.EnleveIntervalle(1, 1); }, u"ac"},
      {"remove range past the end", u"abc", [](UniChaine& s) { s.EnleveIntervalle(1, UINT_MAX); }, u"a"},
      {"remove range at the end", u"abc", [](UniChaine& s) { s.EnleveIntervalle(3, 1); }, u"abc"},
      {"cut at the first break", u"ab\vcd\ref", [](UniChaine& s) { s.CoupeAuPremierRC(); }, u"ab"},
      {"cut after the last break", u"ab\ncd\u0011ef", [](UniChaine& s) { s.CoupeAuDernierRC(); }, u"ef"},
      {"no break to cut", u"ab\u2028cd", [](UniChaine& s) { s.CoupeAuPremierRC().CoupeAuDernierRC(); }, u"ab\u2028cd"},
      {"break at the end", u"ab\n", [](UniChaine& s) { s.CoupeAuDernierRC(); }, u""},
      {"replace a unit", u"a/b/c", [](UniChaine& s) { s.Remplace(u'/', u'\\'); }, u"a\\b\\c"},
      {"replace without overlap", u"aaa", [](UniChaine& s) { s.Remplace(Depuis(u"aa"), Depuis(u"b")); }, u"ba"},
      {"replace every time", u"abab", [](UniChaine& s) { s.Remplace(Depuis(u"ab"), Depuis(u"xyz")); }, u"xyzxyz"},
      {"replace is case-sensitive", u"Abab", [](UniChaine& s) { s.Remplace(Depuis(u"ab"), Depuis(u"x")); }, u"Abx"},
      {"replace the empty pattern", u"ab", [](UniChaine& s) { s.Remplace(Depuis(u""), Depuis(u"x")); }, u"ab"},
      {"replace by itself", u"ab", [](UniChaine& s) { s.Remplace(s, s); }, u"ab"},
      {"replace a range", u"abc", [](UniChaine& s) { s.Remplace(1, 1, Depuis(u"XY")); }, u"aXYc"},
      {"replace a range past the end", u"abc", [](UniChaine& s) { s.Remplace(2, 99, Depuis(u"Z")); }, u"abZ"},
      {"replace at the end", u"abc", [](UniChaine& s) { s.Remplace(3, 0, Depuis(u"d")); }, u"abcd"},
      {"replace beyond the end", u"abc", [](UniChaine& s) { s.Remplace(4, 0, Depuis(u"d")); }, u"abc"},
      {"replace before the start", u"abc", [](UniChaine& s) { s.Remplace(-1, 1, Depuis(u"d")); }, u"abc"},
      {"replace a range by the text", u"abc", [](UniChaine& s) { s.Remplace(1, 1, s); }, u"aabcc"},
      {"whole words", u"le lexique, le", [](UniChaine& s) { s.RemplaceMotEntier(Depuis(u"le"), Depuis(u"la")); },
       u"la lexique, la"},
      {"whole word in its replacement", u"le le",
       [](UniChaine& s) { s.RemplaceMotEntier(Depuis(u"le"), Depuis(u"le le")); }, u"le le le le"},
      {"empty whole word", u"a b", [](UniChaine& s) { s.RemplaceMotEntier(Depuis(u""), Depuis(u"x")); }, u"a b"},
      {"whole word is the text", u"ab", [](UniChaine& s) { s.RemplaceMotEntier(s, Depuis(u"x")); }, u"x"},
  };
  for (Cas const& c : cas) {
    // Each row edits a text of its own, so no edit carries over to the next row.
    UniChaine texte = Depuis(c.depart);
    c.edite(texte);
    EXPECT_EQ(Unites(texte), c.attendu) << c.nom;
  }
  // Being const, this text selects the const overloads, which return the result as a new text.
  UniChaine const texte = Depuis(u"a-b");
  EXPECT_EQ(Unites(texte.Remplace(u'-', u'+')), u"a+b");
  EXPECT_EQ(Unites(texte.Remplace(Depuis(u"-"), Depuis(u"--"))), u"a--b");
  EXPECT_EQ(Unites(texte.Remplace(0, 1, Depuis(u"z"))), u"z-b");
  EXPECT_EQ(Unites(texte.RemplaceMotEntier(Depuis(u"b"), Depuis(u"c"))), u"a-c");
  // Checked last so that it covers all four calls above: none of them may have touched the source.
  EXPECT_EQ(Unites(texte), u"a-b");
}

TEST(UniChaineRecherche, UnitsAndTexts) {
  // The slashes are at 0, 4 and 8, "lib" starts at 5, x is at 9 and the length is 10; the
  // positions below follow from this.
  UniChaine const chemin = Depuis(u"/usr/lib/x");
  unsigned int pos = 0;
  // The search starts at 1, so the slash at 0 is passed over and the one at 4 is found.
  EXPECT_TRUE(chemin.Contient(u'/', &pos, 1));
  EXPECT_EQ(pos, 4u);
  // The last slash is at 8, before the start. The position is overwritten on failure and does not
  // keep the 4 found earlier.
  EXPECT_FALSE(chemin.Contient(u'/', &pos, 9));
  EXPECT_EQ(pos, kPasTrouve);
  EXPECT_TRUE(chemin.Contient(Depuis(u"lib"), &pos));
  EXPECT_EQ(pos, 5u);
  EXPECT_FALSE(chemin.Contient(Depuis(u"Lib"), &pos));
  EXPECT_EQ(pos, kPasTrouve);
  // The empty text is found at the start when the start is inside the text or at its end.
  EXPECT_TRUE(chemin.Contient(Depuis(u""), &pos, 10));
  EXPECT_EQ(pos, 10u);
  EXPECT_FALSE(chemin.Contient(Depuis(u""), &pos, 11));
  EXPECT_EQ(pos, kPasTrouve);
  // The position pointer may be left out when only the answer matters.
  EXPECT_TRUE(chemin.Contient(u'x'));

  int dernier = 0;
  // The last argument is the highest index at which a match may start. Both -1 and a value past
  // the end, such as 99, mean the whole text, while 7 rules out the slash at 8 and gives 4.
  EXPECT_TRUE(chemin.TrouveDernier(u'/', &dernier, -1));
  EXPECT_EQ(dernier, 8);
  EXPECT_TRUE(chemin.TrouveDernier(u'/', &dernier, 7));
  EXPECT_EQ(dernier, 4);
  EXPECT_TRUE(chemin.TrouveDernier(u'/', &dernier, 99));
  EXPECT_EQ(dernier, 8);
  // Failure writes -1 here, not kPasTrouve, because this position is a signed int.
  EXPECT_FALSE(chemin.TrouveDernier(u'-', &dernier));
  EXPECT_EQ(dernier, -1);
  EXPECT_FALSE(kUniChaineNulle.TrouveDernier(u'/', &dernier));
  // "ab" starts at 0 and at 3. With a limit of 2 the second one is out of reach, so the first is
  // returned.
  UniChaine const motifs = Depuis(u"abxab");
  EXPECT_TRUE(motifs.TrouveDernier(Depuis(u"ab"), &dernier));
  EXPECT_EQ(dernier, 3);
  EXPECT_TRUE(motifs.TrouveDernier(Depuis(u"ab"), &dernier, 2));
  EXPECT_EQ(dernier, 0);
  // Both units occur in the text but never side by side, so the pattern has to match as a whole.
  EXPECT_FALSE(motifs.TrouveDernier(Depuis(u"xb"), &dernier));
  EXPECT_EQ(dernier, -1);

  pos = 7;
  // Looks for whichever unit of the set comes first: from index 2, b at 7 precedes x at 9.
  EXPECT_TRUE(chemin.ContientUnCarDe(Depuis(u"xb"), &pos, 2));
  EXPECT_EQ(pos, 7u);
  // Unlike the Contient calls above, a failed search leaves the position as it was.
  EXPECT_FALSE(chemin.ContientUnCarDe(Depuis(u"zq"), &pos));
  EXPECT_EQ(pos, 7u);
}

TEST(UniChaineRecherche, WithOptions) {
  struct Cas {
    std::u16string texte;
    std::u16string motif;
    unsigned int debut;
    int options;
    unsigned int attendu;  // kPasTrouve: not found
  };
  // Positions count units of the searched text, where a ligature is one unit: in "cœur cœur" a
  // search from 1 finds the second word at 5. From 4, "xyzét" has only "t" left, so "et" is not
  // found. Œ stands for capital "OE", so matching "oeu" also needs kIgnoreCasse. A no-break space
  // equals a space under kEquivalenceBlancs, which puts the match at 0 and not at 4. ß is not one
  // of the ligatures expanded.
  Cas const cas[] = {
      {u"xyz\u00E9t", u"et", 0, UniChaine::kIgnoreAccents, 3},
      {u"xyz\u00E9t", u"et", 4, UniChaine::kIgnoreAccents, kPasTrouve},
      {u"xx\u00C9T\u00C9", u"\u00E9t\u00E9", 0, UniChaine::kIgnoreCasse, 2},
      {u"xxETE", u"\u00E9t\u00E9", 0, UniChaine::kIgnoreCasse | UniChaine::kIgnoreAccents, 2},
      {u"a\u00A0b a b", u"a b", 0, UniChaine::kEquivalenceBlancs, 0},
      {u"abc", u"bc", 0, 0, 1},
      {u"abc", u"", 3, UniChaine::kIgnoreAccents, 3},
      // Ligatures on either side, anywhere from the start on.
      {u"le c\u0153ur", u"coeur", 0, UniChaine::kIgnoreLigatures, 3},
      {u"un oeuvre", u"\u0153uvre", 0, UniChaine::kIgnoreLigatures, 3},
      {u"\u0152uvre", u"oeu", 0, UniChaine::kIgnoreLigatures | UniChaine::kIgnoreCasse, 0},
      {u"\u0152uvre", u"oeu", 0, UniChaine::kIgnoreLigatures, kPasTrouve},
      {u"ex aequo", u"\u00C6", 0, UniChaine::kIgnoreLigatures | UniChaine::kIgnoreCasse, 3},
      {u"c\u0153ur c\u0153ur", u"coeur", 1, UniChaine::kIgnoreLigatures, 5},
      {u"stra\u00DFe", u"strasze", 0, UniChaine::kIgnoreLigatures, kPasTrouve},
  };
  for (Cas const& c : cas) {
    // An arbitrary value that no row expects, so a failed search that writes to the position shows
    // up as something other than 1234.
    unsigned int pos = 1234;
    bool const trouve = Depuis(c.texte).Contient(Depuis(c.motif), &pos, c.debut, c.options);
    EXPECT_EQ(trouve, c.attendu != kPasTrouve) << c.options;
    EXPECT_EQ(pos, trouve ? c.attendu : 1234u) << c.options;
  }
}

TEST(UniChaineRecherche, WholeWords) {
  struct Cas {
    std::u16string texte;
    std::u16string mot;
    int options;
    unsigned int attendu;
  };
  // Both ends of a match must border on a separator or an end of the text: in "les le" the first
  // "le" is followed by s, so the answer is 4. A word that itself begins or ends with a separator
  // needs none on that side, which is why "-x" is found at 3 in "ale-x" and "b," at 2 in "a b,c".
  // An empty word is never a match in an empty text.
  Cas const cas[] = {
      {u"les le", u"le", 0, 4},
      {u"lexique", u"le", 0, kPasTrouve},
      {u"le", u"le", 0, 0},
      {u"(le)", u"le", 0, 1},
      {u"ale-x", u"-x", 0, 3},
      {u"a b,c", u"b,", 0, 2},
      {u"a\u00A0le", u"le", 0, 2},
      {u"", u"", 0, kPasTrouve},
      {u"le LE", u"le", UniChaine::kIgnoreCasse | UniChaine::kIgnoreAccents, 0},
      {u"lexique L\u00C9", u"le", UniChaine::kIgnoreCasse | UniChaine::kIgnoreAccents, 8},
      {u"le c\u0153ur bat", u"coeur", UniChaine::kIgnoreLigatures, 3},
      {u"des c\u0153urs", u"coeur", UniChaine::kIgnoreLigatures, kPasTrouve},
      {u"un oeuvre", u"\u0153uvre", UniChaine::kIgnoreLigatures, 3},
  };
  for (Cas const& c : cas) {
    unsigned int pos = 1234;
    UniChaine const texte = Depuis(c.texte);
    // Rows with options 0 go through the overload that takes no options, so both overloads are
    // exercised by one table.
    bool const trouve = c.options == 0 ? texte.ContientMotEntier(Depuis(c.mot), &pos, 0)
                                       : texte.ContientMotEntier(Depuis(c.mot), &pos, 0, c.options);
    EXPECT_EQ(trouve, c.attendu != kPasTrouve) << QString(texte).toStdString();
    // Only the overload without options is held to kPasTrouve on failure; for a failed search with
    // options the position is not checked.
    if (trouve || c.options == 0) {
      EXPECT_EQ(pos, c.attendu) << QString(texte).toStdString();
    }
  }
  // The second word starts at 3. A search from 4 is already inside it and fails, while a search
  // from 1 still reaches it. The position pointer may be null.
  EXPECT_FALSE(Depuis(u"le le").ContientMotEntier(Depuis(u"le"), nullptr, 4));
  EXPECT_TRUE(Depuis(u"le le").ContientMotEntier(Depuis(u"le"), nullptr, 1));
}

TEST(UniChaineRecherche, Separators) {
  // Indexes used below: the full stop is at 3, the space at 4, \n at 6, U+2029 at 8, the semicolon
  // at 10, and 11 is the length.
  UniChaine const texte = Depuis(u"Fin. a\nb\u2029c;");
  EXPECT_TRUE(texte.AUnSeparateurDeMot(4));
  EXPECT_TRUE(texte.AUnSeparateurDeMot(3));
  // A line break is not a word separator for this method, though it does end a sentence, as the
  // checks at 6 show.
  EXPECT_FALSE(texte.AUnSeparateurDeMot(6));
  EXPECT_FALSE(texte.AUnSeparateurDeMot(0));
  EXPECT_FALSE(texte.AUnSeparateurDeMot(99));
  EXPECT_TRUE(texte.AUnSeparateurDePhrase(3));
  EXPECT_TRUE(texte.AUnSeparateurDePhrase(6));
  EXPECT_TRUE(texte.AUnSeparateurDePhrase(8));
  // A semicolon does not end a sentence, and neither does a space. An index equal to the length
  // answers false and must not read past the text.
  EXPECT_FALSE(texte.AUnSeparateurDePhrase(10));
  EXPECT_FALSE(texte.AUnSeparateurDePhrase(4));
  EXPECT_FALSE(texte.AUnSeparateurDePhrase(11));
  EXPECT_TRUE(texte.AUnRetourDeChariot(6));
  // U+2029 ends a sentence but is not counted as a line break.
  EXPECT_FALSE(texte.AUnRetourDeChariot(8));
  EXPECT_FALSE(texte.AUnRetourDeChariot(11));

  // The slots start at -7, which no search can produce, so a slot written beyond the requested
  // count is noticed.
  int positions[3] = {-7, -7, -7};
  UniChaine const espaces = Depuis(u"a b c d\n");
  // Positions are collected from the end backwards: the spaces are at 1, 3 and 5, so a count of 1
  // gives 5 and a count of 3 gives 5, 3, 1. The \n at 7 is skipped.
  EXPECT_TRUE(espaces.ContientUnSeparateurDeMot(positions, 1));
  EXPECT_EQ(positions[0], 5);
  EXPECT_EQ(positions[1], -7);
  EXPECT_TRUE(espaces.ContientUnSeparateurDeMot(positions, 3));
  EXPECT_EQ(positions[0], 5);
  EXPECT_EQ(positions[1], 3);
  EXPECT_EQ(positions[2], 1);
  EXPECT_FALSE(Depuis(u"a\nb").ContientUnSeparateurDeMot(positions, 3));
  EXPECT_FALSE(kUniChaineNulle.ContientUnSeparateurDeMot(positions, 3));
}

TEST(UniChaineRecherche, AbsentLetterOrDigit) {
  struct Cas {
    std::u16string texte;
    bool absent;
    char c;
  };
  // Digits are tried before letters, and a letter counts as present in either case. The answer is
  // reported in upper case, so a text without "z" gives 'Z'. When nothing is absent the result is
  // false, yet the character still ends up as 'Z', the last one tried, and not as the initial '?'.
  Cas const cas[] = {
      {u"0123456789abcdefghijklmNOPQRSTUVWXYZ", false, 'Z'},
      {u"0123456789abcdefghijklmnopqrstuvwxy", true, 'Z'},
      {u"0123456789", true, 'A'},
      {u"", true, '0'},
      {u"012345678", true, '9'},
  };
  for (Cas const& c : cas) {
    char trouve = '?';
    EXPECT_EQ(Depuis(c.texte).PossedeCaractereAlphaNumeriqueAbsent(trouve), c.absent);
    EXPECT_EQ(trouve, c.c);
  }
}

TEST(UniChaineRecherche, CommonPrefixAndSuffix) {
  EXPECT_EQ(Depuis(u"abc").LongueurSuffixeCommun(Depuis(u"abc")), 3u);
  // The common length can't exceed the shorter text, even when that text matches completely.
  EXPECT_EQ(Depuis(u"abc").LongueurSuffixeCommun(Depuis(u"bc")), 2u);
  EXPECT_EQ(Depuis(u"abc").LongueurPrefixeCommun(Depuis(u"abd")), 2u);
  EXPECT_EQ(Depuis(u"abc").LongueurPrefixeCommun(Depuis(u"ab")), 2u);
  EXPECT_EQ(Depuis(u"abc").LongueurPrefixeCommun(kUniChaineNulle), 0u);
  // A null unit ends the comparison even between identical texts: "ab", null, "x" has a common
  // prefix of 2, not 4. The suffix is cut the same way, at 2 rather than 3. The lengths are given
  // because a bare literal would stop at the null.
  EXPECT_EQ(Depuis(std::u16string(u"ab\0x", 4)).LongueurPrefixeCommun(Depuis(std::u16string(u"ab\0x", 4))), 2u);
  EXPECT_EQ(Depuis(std::u16string(u"x\0ab", 4)).LongueurSuffixeCommun(Depuis(std::u16string(u"y\0ab", 4))), 2u);
}

TEST(UniChaineComparaison, EqualWithOptions) {
  struct Cas {
    std::u16string a;
    std::u16string b;
    int options;
    bool egal;
  };
  // Each option lifts one kind of difference and no other, so É against e needs both accents and
  // case ignored. U+2019 equals an apostrophe and U+2011 a hyphen, but the long dash U+2014 stays
  // distinct. A ligature has to pair with both of its letters: œ against a lone o fails. Unequal
  // lengths fail unless a ligature accounts for them.
  Cas const cas[] = {
      {u"\u00E9", u"e", UniChaine::kIgnoreAccents, true},
      {u"\u00E9", u"e", 0, false},
      {u"E", u"e", UniChaine::kIgnoreCasse, true},
      {u"E", u"e", UniChaine::kIgnoreAccents, false},
      {u"\u00C9", u"e", UniChaine::kIgnoreAccents | UniChaine::kIgnoreCasse, true},
      {u"\u00C9", u"e", UniChaine::kIgnoreCasse, false},
      {u"\u00A0", u" ", UniChaine::kEquivalenceBlancs, true},
      {u"\t", u" ", UniChaine::kEquivalenceBlancs, true},
      {u"\u00A0", u" ", UniChaine::kIgnoreCasse, false},
      {u"\u2019", u"'", UniChaine::kEquivalenceTypographique, true},
      {u"\u2011", u"-", UniChaine::kEquivalenceTypographique, true},
      {u"\u2014", u"-", UniChaine::kEquivalenceTypographique, false},
      {u"\u0153uvre", u"oeuvre", UniChaine::kIgnoreLigatures, true},
      {u"oeuvre", u"\u0153uvre", UniChaine::kIgnoreLigatures, true},
      {u"\u0152UVRE", u"oeuvre", UniChaine::kIgnoreLigatures | UniChaine::kIgnoreCasse, true},
      {u"\u00E6", u"AE", UniChaine::kIgnoreLigatures, false},
      {u"abc", u"abd", UniChaine::kIgnoreLigatures, false},
      {u"abc", u"ab", UniChaine::kIgnoreLigatures, false},
      {u"\u0153", u"o", UniChaine::kIgnoreLigatures, false},
      {u"\u00DF", u"sz", UniChaine::kIgnoreLigatures, false},
      {u"abc", u"ab", UniChaine::kIgnoreAccents, false},
      {u"", u"", UniChaine::kIgnoreAccents, true},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Depuis(c.a).Egal(Depuis(c.b), c.options), c.egal)
        << QString::fromStdU16String(c.a).toStdString() << " " << c.options;
  }
  // The operators and Egal without options compare exactly, case included.
  EXPECT_TRUE(Depuis(u"ab") == Depuis(u"ab"));
  EXPECT_TRUE(Depuis(u"ab") != Depuis(u"aB"));
  EXPECT_TRUE(Depuis(u"ab").Egal(Depuis(u"ab")));
}

TEST(UniChaineComparaison, StartsAndEndsWith) {
  int const kLig = UniChaine::kIgnoreLigatures;
  int const kLigCasse = UniChaine::kIgnoreLigatures | UniChaine::kIgnoreCasse;
  UniChaine const oeuvre = Depuis(u"\u0152uvre");
  EXPECT_TRUE(oeuvre.CommencePar(Depuis(u"oeu"), kLigCasse));
  // Œ expands to capital "OE", so this prefix matches without ignoring case, whereas "oeu" below
  // does not.
  EXPECT_TRUE(oeuvre.CommencePar(Depuis(u"OEuvre"), kLig));
  EXPECT_FALSE(oeuvre.CommencePar(Depuis(u"oeu"), kLig));
  EXPECT_TRUE(Depuis(u"oeuvre").CommencePar(Depuis(u"\u0152u"), kLigCasse));
  EXPECT_TRUE(Depuis(u"xxc\u0153ur").CommencePar(Depuis(u"coe"), kLig, 2));
  // A start beyond the end (9 in a text of 6 units) answers false.
  EXPECT_FALSE(Depuis(u"xxc\u0153ur").CommencePar(Depuis(u"coe"), kLig, 9));
  EXPECT_TRUE(
      Depuis(u"xx\u00E9t\u00E9").CommencePar(Depuis(u"ET"), UniChaine::kIgnoreAccents | UniChaine::kIgnoreCasse, 2));
  // Only three units remain from index 2 and the prefix has four, so the length alone decides.
  EXPECT_FALSE(Depuis(u"xx\u00E9t\u00E9").CommencePar(Depuis(u"et\u00E9s"), UniChaine::kIgnoreAccents, 2));
  EXPECT_TRUE(Depuis(u"abc").CommencePar(Depuis(u"bc"), 0, 1));
  EXPECT_TRUE(Depuis(u"abc").CommencePar(Depuis(u"ab")));
  EXPECT_FALSE(Depuis(u"abc").CommencePar(Depuis(u"aB")));

  EXPECT_TRUE(Depuis(u"le c\u0153ur").TerminePar(Depuis(u"oeur"), kLig));
  // The ligature may be on either side: here it is in the ending and covers two units of the text.
  EXPECT_TRUE(Depuis(u"coeur").TerminePar(Depuis(u"\u0153ur"), kLig));
  EXPECT_TRUE(Depuis(u"c\u0153ur").TerminePar(Depuis(u"c\u0153ur"), kLig));
  EXPECT_FALSE(Depuis(u"c\u0153ur").TerminePar(Depuis(u"coeurs"), kLig));
  // A match may not begin in the middle of a ligature: "eur" would need the second half of œ.
  EXPECT_FALSE(Depuis(u"c\u0153ur").TerminePar(Depuis(u"eur"), kLig));
  EXPECT_TRUE(Depuis(u"c\u0153ur").TerminePar(Depuis(u""), kLig));
  EXPECT_TRUE(Depuis(u"\u00E9t\u00E9").TerminePar(Depuis(u"te"), UniChaine::kIgnoreAccents));
  EXPECT_FALSE(Depuis(u"t\u00E9").TerminePar(Depuis(u"ete"), UniChaine::kIgnoreAccents));
  EXPECT_TRUE(Depuis(u"/a/b.conf").TerminePar(Depuis(u".conf")));
  EXPECT_FALSE(Depuis(u"/a/b.conf").TerminePar(Depuis(u".Conf")));
}

TEST(UniChaineComparaison, LigatureWalkOverRanges) {
  UniChaine const lig = Depuis(u"xc\u0153urx");
  UniChaine const lettres = Depuis(u"coeur");
  // The numbers are a start and a length: units 1 to 4 of the first text are "cœur", four units
  // set against the five of "coeur".
  EXPECT_TRUE(UniChaine::ContientMalgrayLigature(lig, 1, 4, lettres, 0, 5, 0));
  // One unit more takes in the final x. Both ranges have to be used up together, so the match
  // fails.
  EXPECT_FALSE(UniChaine::ContientMalgrayLigature(lig, 1, 5, lettres, 0, 5, 0));
  EXPECT_TRUE(UniChaine::UniCarPtrEgalOption(lettres, 0, 5, lig, 1, 4, UniChaine::kIgnoreLigatures));
  // The lengths are equal, but without the ligature option o is set against œ and differs.
  EXPECT_FALSE(UniChaine::UniCarPtrEgalOption(lettres, 0, 4, lig, 1, 4, UniChaine::kIgnoreAccents));
  EXPECT_TRUE(UniChaine::UniCarPtrEgalOption(Depuis(u"\u00E9"), 0, 1, Depuis(u"xE"), 1, 1, 0x06));
}

TEST(UniChaineComparaison, UnitOrder) {
  // The order follows unit values, with no locale involved: B is 0x42 and a is 0x61. When one text
  // is the beginning of the other, the shorter comes first.
  EXPECT_LT(Depuis(u"B").Compare(Depuis(u"a")), 0);
  EXPECT_LT(Depuis(u"ab").Compare(Depuis(u"abc")), 0);
  EXPECT_GT(Depuis(u"abc").Compare(Depuis(u"ab")), 0);
  EXPECT_EQ(Depuis(u"ab").Compare(Depuis(u"ab")), 0);
  // Units, not code points: a surrogate sorts before U+FF00.
  EXPECT_LT(Depuis(u"\U0001F600").Compare(Depuis(u"\uFF00")), 0);
}

// Under a French collation distinct texts can compare equal; the order stays strict.
TEST(UniChaineComparaison, LocaleOrderWithTiesBroken) {
  // Holds the current default locale so that the last line can restore it. The default belongs to
  // the whole process, so later tests would otherwise compare under French. Use EXPECT and not
  // ASSERT in between, since a failed ASSERT returns before the restore.
  QLocale const avant;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  UniChaine const compose = Depuis(u"\u00E9");
  UniChaine const decompose = Depuis(u"e\u0301");
  // Exactly one direction may be true. If both were false, an ordered container would take the two
  // texts for the same key.
  EXPECT_NE(compose < decompose, decompose < compose);
  // Agrees with unit order: the decomposed form starts with e, 0x65, below 0xE9.
  EXPECT_TRUE(decompose < compose);
  std::map<UniChaine, int> valeurs{{compose, 1}, {decompose, 2}};
  EXPECT_EQ(valeurs.size(), 2u);
  // The opposite of Compare, which puts "B" before "a": operator< goes by the locale first.
  EXPECT_TRUE(Depuis(u"a") < Depuis(u"B"));
  EXPECT_FALSE(Depuis(u"a") < Depuis(u"a"));
  QLocale::setDefault(avant);
}

// The cached mark state must answer like a fresh scan after every operation, starting from
// both known states.
TEST(UniChaineEdition, MarkStateFollowsTheText) {
  struct Operation {
    char const* nom;
    // Returns by value, so each run yields both the edited text and a text made from it, and both
    // can be checked.
    std::function<UniChaine(UniChaine&)> applique;
  };
  UniChaine const marque = Depuis(u"e\u0301");
  UniChaine const simple = Depuis(u"e");
  // The operations bring a mark in, take it out, or match nothing. The last kind ("replace
  // missing", "replace range out") must keep the earlier state even though the replacement carries
  // a mark. The bytes CC 81 are U+0301 in UTF-8.
  Operation const operations[] = {
      {"copy", [](UniChaine& s) { return UniChaine(s); }},
      {"assign mark", [&](UniChaine& s) { return s = marque; }},
      {"assign plain", [&](UniChaine& s) { return s = simple; }},
      {"assign Qt", [](UniChaine& s) { return s = QString("a\u0301"); }},
      {"Mets mark", [&](UniChaine& s) { return s.Mets(marque); }},
      {"Mets plain", [&](UniChaine& s) { return s.Mets(simple); }},
      {"Mets bytes", [](UniChaine& s) { return s.Mets("e\xCC\x81", UniChaine::kCodageUTF8); }},
      {"append mark", [&](UniChaine& s) { return s.AjouteFin(marque); }},
      {"prepend unit", [](UniChaine& s) { return s.AjouteDebut(static_cast<unsigned short>(0x0301)); }},
      {"sum", [&](UniChaine& s) { return s + marque; }},
      {"substring", [](UniChaine& s) { return s.SousChaine(0, 1); }},
      {"set unit", [](UniChaine& s) { return s.MetsCarAIndex(0x0301, 0); }},
      {"remove end", [](UniChaine& s) { return s.EnleveFin(1); }},
      {"replace unit", [](UniChaine& s) { return s.Remplace(static_cast<unsigned short>(0x0301), u'x'); }},
      {"replace text", [&](UniChaine& s) { return s.Remplace(Depuis(u"a"), marque); }},
      {"replace missing", [&](UniChaine& s) { return s.Remplace(Depuis(u"zz"), marque); }},
      {"replace range", [&](UniChaine& s) { return s.Remplace(0, 1, marque); }},
      {"replace range out", [&](UniChaine& s) { return s.Remplace(9, 1, marque); }},
      {"replace word", [&](UniChaine& s) { return s.RemplaceMotEntier(Depuis(u"ba"), marque); }},
      {"typography", [](UniChaine& s) { return s.ConvertisCarsTypographiques(UniChaine::kCodageWinLatin1); }},
  };
  // One start holds the mark and two do not. The single unit also covers edits that reach the
  // whole text, such as removing its only unit.
  for (std::u16string const& depart : {std::u16string(u"ba\u0301"), std::u16string(u"ba"), std::u16string(u"a")}) {
    for (Operation const& operation : operations) {
      UniChaine texte = Depuis(depart);
      // Called for its effect, not its answer: it fills the cache before the operation. Without it
      // a stale state could never show, because the check below would be the first scan.
      texte.ContientUnCaractereAccentuayNonBaseUniCode();
      UniChaine const resultat = operation.applique(texte);
      // The cast gives both pointers the same type, which the braced list needs in order to be
      // deduced.
      for (UniChaine const* s : {static_cast<UniChaine const*>(&texte), &resultat}) {
        // The reference answer is a plain search for U+0301, which is enough because it is the
        // only combining mark in these inputs. A row using another mark would need a wider search.
        bool const vrai = QString(*s).contains(QChar(0x0301));
        EXPECT_EQ(s->ContientUnCaractereAccentuayNonBaseUniCode(), vrai)
            << operation.nom << " from " << QString::fromStdU16String(depart).toStdString();
      }
    }
  }
}

}  // namespace
