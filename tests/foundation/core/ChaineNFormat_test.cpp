// Tests of ChaineN's number texts, directives, lent byte forms, percent escaping and
// transforms.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

using namespace std::string_literals;

#include "ChaineN.h"
#include "Codages.h"
#include "OutilsChaineNTest.h"
#include "ULXExceptions.h"

namespace {

using ulx::ChaineN;

// The arguments after the value are the base, the least width, zero padding and left alignment.
// With base 16, width 4 and zeros, 255 gives "FF" and then "00FF". Bases 1 and 17 fall back to
// decimal: 10 would read "A" in base 17, yet "10" is expected.
TEST(ChaineNNombres, IntegerTexts) {
  struct Cas {
    ChaineN texte;
    std::u16string attendu;
  };
  // The minimum values guard the sign handling: -INT_MIN does not fit an int, so the magnitude has
  // to be taken in an unsigned type. ULONG_MAX in base 2 needs one digit per bit, 64 where long
  // has eight bytes, which sets how much room the digits need.
  Cas const cas[] = {
      {ChaineN(255, 16, 4, true, false), u"00FF"},
      {ChaineN(-255, 16, 0, false, false), u"-FF"},
      {ChaineN(0, 2), u"0"},
      {ChaineN(0, 16), u"0"},
      {ChaineN(5, 10, 3, false, true), u"5  "},
      {ChaineN(5, 10, 3, false, false), u"  5"},
      // Zeros go after the sign; a text aligned left is padded with spaces.
      {ChaineN(-5, 10, 4, true, false), u"-005"},
      {ChaineN(-5, 10, 4, true, true), u"-5  "},
      {ChaineN(5, 10, 5, true, true), u"5    "},
      {ChaineN(INT_MIN), u"-2147483648"},
      {ChaineN(static_cast<long>(LONG_MIN)), sizeof(long) == 8 ? u"-9223372036854775808" : u"-2147483648"},
      {ChaineN(static_cast<long long>(LLONG_MIN)), u"-9223372036854775808"},
      {ChaineN(UINT_MAX), u"4294967295"},
      {ChaineN(static_cast<unsigned long>(ULONG_MAX), 2), std::u16string(CHAR_BIT * sizeof(long), u'1')},
      {ChaineN(static_cast<unsigned long long>(ULLONG_MAX), 16), u"FFFFFFFFFFFFFFFF"},
      {ChaineN(10, 1), u"10"},
      {ChaineN(10, 17), u"10"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(c.texte), c.attendu);
  }
}

// Decimals are cut, not rounded: 0.29 * 100 is 28.999999999999996 as a double, hence "0.28", and
// -1.25 with one decimal gives "-1.2".
TEST(ChaineNNombres, DecimalTexts) {
  struct Cas {
    double valeur;
    unsigned long decimales;
    std::u16string attendu;
  };
  // The sign must be written apart from the whole part, since -0.5 has a whole part of 0 and still
  // needs its minus, while -0.0 gets none. Twenty-two decimals of 0.5 would be 5 * 10^21 as an
  // integer, beyond 64 bits, so the fraction cannot pass through one such integer. 1e300 is held
  // at 2^64 - 1.
  Cas const cas[] = {
      {3.14159, 0, u"3"},
      {-0.5, 3, u"-0.500"},
      {1.5, 2, u"1.50"},
      {2.5, 2, u"2.50"},
      {0.29, 2, u"0.28"},
      {-1.25, 1, u"-1.2"},
      {-0.0, 1, u"0.0"},
      {0.5, 22, u"0.5000000000000000000000"},
      {1e300, 0, u"18446744073709551615"},
      // NaN counts as 0, in the fraction too.
      {std::numeric_limits<double>::quiet_NaN(), 0, u"0"},
      {std::numeric_limits<double>::quiet_NaN(), 2, u"0.00"},
      {-std::numeric_limits<double>::quiet_NaN(), 3, u"0.000"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(ChaineN(c.valeur, c.decimales)), c.attendu) << c.valeur;
  }
}

// These directives differ from printf's. The number in %3f counts decimals, ten being the default,
// and %x writes capitals. %x and %u show a negative int with its sign, whereas %ld reads 64
// unsigned bits, so -1ll becomes 2^64 - 1.
TEST(ChaineNFormat, Directives) {
  // %s takes the address of a ChaineN, so the argument needs a name and must outlive the calls
  // below.
  ChaineN const ab = N(u"ab");
  struct Cas {
    ChaineN resultat;
    std::u16string attendu;
  };
  // A negative width given through * aligns left, as -4 does for "7   |". A directive cut off by
  // the end of the format writes nothing. An unknown one such as %q also takes no argument, or the
  // %d after it would not find 3. In "%-5ld|" the directive ends at the l, leaving "d|" as plain
  // text.
  Cas const cas[] = {
      {ChaineN().Format(N(u"[%5s]"), &ab), u"[   ab]"},
      {ChaineN().Format(N(u"[%-5s]"), &ab), u"[ab   ]"},
      {ChaineN().Format(N(u"[%s]"), static_cast<ChaineN const*>(nullptr)), u"[]"},
      {ChaineN().Format(N(u"%05d"), 42), u"00042"},
      {ChaineN().Format(N(u"%05d"), -42), u"-0042"},
      {ChaineN().Format(N(u"%x %X"), 255, 255), u"FF FF"},
      {ChaineN().Format(N(u"%x"), -1), u"-1"},
      {ChaineN().Format(N(u"%u"), 0xFFFFFFFFu), u"-1"},
      {ChaineN().Format(N(u"%ld"), 1ull << 40), u"1099511627776"},
      {ChaineN().Format(N(u"%ld"), -1ll), u"18446744073709551615"},
      {ChaineN().Format(N(u"%f"), 1.5), u"1.5000000000"},
      {ChaineN().Format(N(u"%3f"), 1.5), u"1.500"},
      {ChaineN().Format(N(u"%f"), std::numeric_limits<double>::quiet_NaN()), u"0.0000000000"},
      {ChaineN().Format(N(u"%*d|"), -4, 7), u"7   |"},
      {ChaineN().Format(N(u"%*d|"), 4, 7), u"   7|"},
      {ChaineN().Format(N(u"%p"), static_cast<void*>(nullptr)), u"0x0"},
      {ChaineN().Format(N(u"%p"), reinterpret_cast<void*>(0xBEEF)), u"0xBEEF"},
      {ChaineN().Format(N(u"%c%c"), 'o', 0x153), u"oœ"},
      {ChaineN().Format(N(u"100%%")), u"100%"},
      {ChaineN().Format(N(u"fin%")), u"fin"},
      {ChaineN().Format(N(u"fin%5")), u"fin"},
      {ChaineN().Format(N(u"%ld %d"), 1ull << 33, 7), u"8589934592 7"},
      {ChaineN().Format(N(u"%-5ld|"), 3ull), u"d|"},
      {ChaineN().Format(N(u"%q%d"), 3), u"3"},
      {ChaineN(ChaineN::kCodageWinLatin1, "\xE9t\xE9 %d", 9), u"été 9"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(c.resultat), c.attendu);
  }
  // The cases above start from an empty string, so they could not tell replacing from appending.
  // This one has old text to lose.
  ChaineN chaine = N(u"ancien");
  chaine.Format(N(u"x"));
  EXPECT_EQ(U(chaine), u"x") << "formatting first empties the string";
}

// The size given with a buffer counts bytes and includes the final zero. "éa" takes three bytes in
// UTF-8, so a size of 3 leaves room for é and the zero, and the a is dropped.
TEST(ChaineNOctets, LentForms) {
  ChaineN const texte = N(u"éa");
  char tampon[8];
  // The filler shows which bytes were written: with a size of 1 in UTF-16, one zero byte goes in
  // and the Z after it must survive.
  std::memset(tampon, 'Z', sizeof tampon);
  texte.PreteCString(ChaineN::kCodageUTF8, 3, tampon);
  EXPECT_EQ(std::string(tampon, 3), "\xC3\xA9\0"s.substr(0, 2) + std::string(1, '\0'));
  std::memset(tampon, 'Z', sizeof tampon);
  texte.PreteCString(ChaineN::kCodageUTF16LE, 1, tampon);
  EXPECT_EQ(std::string(tampon, 2), std::string("\0Z", 2));
  // Five bytes hold two whole units, é and the zero unit. A third unit would need six, so the
  // fifth byte is left over.
  texte.PreteCString(ChaineN::kCodageUTF16BE, 5, tampon);
  EXPECT_EQ(std::string(tampon, 4), std::string("\x00\xE9\x00\x00", 4)) << "cut at a unit boundary";

  struct Cas {
    ChaineN::eCodage codage;
    std::string octets;
  };
  // A unit the coding lacks becomes one question mark. The second character is missing from the
  // single-byte codings here, and the DOS one lacks the euro sign too.
  ChaineN const euro = N(u"€中");
  Cas const cas[] = {
      {ChaineN::kCodageUTF8, "\xE2\x82\xAC\xE4\xB8\xAD"},
      {ChaineN::kCodageLatin9, "\xA4?"},
      {ChaineN::kCodageWinLatin1, "\x80?"},
      {ChaineN::kCodageMacRoman, "\xDB?"},
      {ChaineN::kCodageDOS, "??"},
      {ChaineN::kCodageUTF16LE, std::string("\xAC\x20\x2D\x4E\x00\x00", 6)},
      {ChaineN::kCodageUTF16BE, std::string("\x20\xAC\x4E\x2D\x00\x00", 6)},
  };
  for (auto const& c : cas) {
    char const* const pret = euro.PreteCString(c.codage);
    // The UTF-16 rows already contain their two-byte zero, while the others get one zero byte
    // added here. The test relies on both UTF-16 values coming after the other codings in the
    // enumeration.
    std::size_t const taille = c.octets.size() + (c.codage >= ChaineN::kCodageUTF16LE ? 0 : 1);
    EXPECT_EQ(std::string(pret, taille), c.octets + (c.codage >= ChaineN::kCodageUTF16LE ? "" : std::string(1, '\0')))
        << c.codage;
  }
  // A string without storage lends an empty text here, not a null pointer as PreteUniCString does.
  EXPECT_STREQ(ChaineN().PreteUTF8(), "");
  EXPECT_STREQ(euro.PreteMacRoman(), "\xDB?");
  std::ostringstream flux;
  flux << euro;
  EXPECT_EQ(flux.str(), "\xE2\x82\xAC\xE4\xB8\xAD");
  // Number reading stops at the first character that does not fit, and gives 0 when there is no
  // number at the start.
  EXPECT_EQ(N(u"42abc").DonneEntier(), 42);
  EXPECT_EQ(N(u"x").DonneEntier(), 0);
  EXPECT_DOUBLE_EQ(N(u"2.5e1z").DonneDouble(), 25.0);
}

// The first argument lists characters to leave as they are, the second lists further ones to
// escape. With both empty a space is escaped and a slash is kept.
TEST(ChaineNEchappement, Percent) {
  ChaineN const texte = N(u"a b/é");
  EXPECT_EQ(U(texte.DonneChaineEchappayPourcent(ChaineN(), ChaineN())), u"a%20b/%C3%A9");
  EXPECT_EQ(U(texte.DonneChaineEchappayPourcent(ChaineN(), N(u"/"))), u"a%20b%2F%C3%A9");
  EXPECT_EQ(U(texte.DonneChaineEchappayPourcent(N(u" "), ChaineN())), u"a b/%C3%A9");
  // Escaping works unit by unit: the emoji is the pair D83D DE00, and each half gives its own
  // three bytes, ED A0 BD and ED B8 80.
  EXPECT_EQ(U(N(u"€\U0001F600").DonneChaineEchappayPourcent(ChaineN(), ChaineN())), u"%E2%82%AC%ED%A0%BD%ED%B8%80");
  EXPECT_TRUE(ChaineN().DonneChaineEchappayPourcent(ChaineN(), ChaineN()).EstVide());

  struct Cas {
    std::u16string echappe;
    std::u16string attendu;
  };
  // The escaped bytes are gathered before being read as UTF-8, since %C3 and %A9 make a letter
  // only together. A percent sign without two characters after it stays as text. "%zz" gives one
  // zero unit, because HexAEntier counts a bad digit as 0; the expected string is built by count,
  // as a literal would end at that zero.
  Cas const cas[] = {
      {u"%41%4", u"A%4"},
      {std::u16string(u"%zz"), std::u16string(1, u'\0')},
      {u"a%20b%2F%C3%A9", u"a b/é"},
      {u"%c3%a9", u"é"},
      {u"100%", u"100%"},
      {u"", u""},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(N(c.echappe).DonneChaineDesechappeePourcent()), c.attendu);
  }
  EXPECT_EQ(ulx::HexAEntier('f'), 15);
  EXPECT_EQ(ulx::HexAEntier('G'), 0);
}

// NettoieBlancs trims both ends and leaves inner blanks alone. ConsolideBlancs turns a run into
// one space and does not trim, so three spaces become one. A single tab at the end stays a tab,
// though one between letters becomes a space.
TEST(ChaineNTransformations, Blanks) {
  struct Cas {
    std::u16string texte;
    std::u16string nettoye;
    std::u16string consolide;
  };
  Cas const cas[] = {
      {u"   ", u"", u" "},
      {u"  a b \t", u"a b", u" a b "},
      {u"a \t b", u"a \t b", u"a b"},
      {u"a\tb", u"a\tb", u"a b"},
      {u"a b", u"a b", u"a b"},
      {u"ab\t", u"ab", u"ab\t"},
      {u"\t", u"", u"\t"},
      {u"", u"", u""},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(N(c.texte).NettoieBlancs()), c.nettoye);
    EXPECT_EQ(U(N(c.texte).ConsolideBlancs()), c.consolide);
  }
  ChaineN const inchange = N(u"a b");
  // The copy shares its block with the source, so equal addresses afterwards prove that no private
  // block was made.
  ChaineN copie = inchange;
  copie.ConsolideBlancs();
  EXPECT_EQ(copie.PreteUniCString(), inchange.PreteUniCString()) << "nothing to change copies nothing";
}

// Removing accents leaves ligatures whole: Œ stays in "Eleve Œuf". Ligature needs both letters in
// the same case, so "OEuvre" changes and "Oeuvre" does not, while Deligature writes Œ as two
// capitals. An apostrophe that is the whole string is not normalised.
TEST(ChaineNTransformations, CaseAccentsLigaturesAndOrder) {
  struct Cas {
    ChaineN resultat;
    std::u16string attendu;
  };
  ChaineN const texte = N(u"Élève Œuf");
  Cas const cas[] = {
      {texte.Desaccentue(), u"Eleve Œuf"},
      {texte.Majusculise(), u"ÉLÈVE ŒUF"},
      {texte.Minusculise(), u"élève œuf"},
      {texte.MinusculiseSansAccent(), u"eleve œuf"},
      {N(u"élan").MajusculisePremiereLettre(), u"Élan"},
      {N(u"ABC").MinusculisePremiereLettre(), u"aBC"},
      {N(u"l’eau").NormaliseApostrophe(u'\''), u"l'eau"},
      {N(u"’").NormaliseApostrophe(u'\''), u"’"},
      {N(u"abc").Inverse(), u"cba"},
      {N(u"oeoe").Ligature(), u"œœ"},
      {N(u"OEuvre").Ligature(), u"Œuvre"},
      {N(u"Oeuvre").Ligature(), u"Oeuvre"},
      {N(u"sz").Ligature(), u"ß"},
      {N(u"Œuvre").Deligature(), u"OEuvre"},
      {N(u"æßx").Deligature(), u"aeszx"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(c.resultat), c.attendu);
  }
  // The source is const, so the transforms above had to build new strings and leave its units
  // alone.
  EXPECT_EQ(U(texte), u"Élève Œuf");
  // A lower-case last letter is not enough: "Ab" is refused, and so is the empty string. In
  // EstToutEnMajuscules a digit does not count against the text.
  EXPECT_TRUE(N(u"ABc").EstToutEnMajusculesSaufDerniereLettre());
  EXPECT_FALSE(N(u"Ab").EstToutEnMajusculesSaufDerniereLettre());
  EXPECT_FALSE(ChaineN().EstToutEnMajusculesSaufDerniereLettre());
  EXPECT_TRUE(N(u"AB1").EstToutEnMajuscules());
  EXPECT_TRUE(N(u"aBc").ContientMajuscule());
  EXPECT_FALSE(N(u"abc").ContientMajuscule());
  EXPECT_TRUE(N(u"Élan").CommenceParMajuscule());
  EXPECT_FALSE(N(u"élan").CommenceParMajuscule());

  // The two texts are canonically equivalent, and a locale's collation may call them equal. An
  // ordered container using this comparison would then drop one of them, so the tie has to be
  // broken.
  ulx::TriChaineNLocale const tri;
  EXPECT_TRUE(tri(N(u"a"), N(u"b")));
  EXPECT_NE(tri.Compare(N(u"é"), N(u"e\u0301")), 0) << "distinct texts never sort as one";
}

}  // namespace
