// Tests of UniChaine's codings both ways, the lent buffer, construction, and the
// combining-mark cache.
#include "UniChaine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Octets = std::vector<unsigned char>;

// Builds texts from explicit UTF-16 units, passes them through UniChaine's encoding, decoding and
// editing calls, and compares the exact octets or units that come out. Depuis and Unites cross
// between std::u16string and UniChaine by way of a QString with an explicit size, so zero units
// survive both ways, while Lis copies lent octets into a vector. The larger tests walk a table of
// cases and name the coding on failure. In the tests of the lent buffer the order of calls
// matters: the object rewrites one buffer, so each pointer or content is checked before the next
// lending replaces it.
UniChaine Depuis(std::u16string const& unites) {
  return UniChaine(QString(reinterpret_cast<QChar const*>(unites.data()), static_cast<qsizetype>(unites.size())));
}

std::u16string Unites(UniChaine const& chaine) {
  // The conversion is held in a named local because utf16() points into that QString, which must
  // live until the units are copied. Copying by size rather than up to a terminator keeps a zero
  // unit visible to the comparison.
  QString const texte = chaine;
  return std::u16string(reinterpret_cast<char16_t const*>(texte.utf16()), static_cast<std::size_t>(texte.size()));
}

// Units in host order, as the UTF-16 coding holds them.
Octets OctetsUTF16(std::u16string const& unites) {
  // Two octets per unit and no terminator: a caller that wants one includes a zero unit in the
  // text, as the UTF-16 test below does.
  Octets octets(2 * unites.size());
  std::memcpy(octets.data(), unites.data(), octets.size());
  return octets;
}

Octets Lis(char const* octets, std::size_t taille) {
  // Reads exactly the given count, so the caller must know that many octets are readable. The
  // unsigned type lets 0xE9 compare as 233 where plain char may be negative.
  auto const* debut = reinterpret_cast<unsigned char const*>(octets);
  return Octets(debut, debut + taille);
}

// With this value the tests expect the treatment without a codec, both ways: Latin-1 values, and a
// stop at the first zero.
auto const kSansCodec = static_cast<UniChaine::eCodage>(0);

TEST(UniChaineEncodage, LentFormsByCoding) {
  struct Cas {
    // Texts with a zero inside are built with a count, as in (u"a\0c", 3), since a literal given
    // alone would end at the zero.
    std::u16string texte;
    UniChaine::eCodage codage;
    Octets attendu;  // terminator included
  };
  // 0x07 is the octet expected for a unit that the single-byte coding cannot hold, a zero unit
  // included, whereas UTF-8 keeps the zero. U+00BD gives 0xD7 in Mac Roman because it is first
  // replaced by U+25CA, as the typographic test further down shows.
  Cas const cas[] = {
      // Composition before a single-byte coding, none for UTF-8.
      {u"cafe\u0301", UniChaine::kCodageWinLatin1, {0x63, 0x61, 0x66, 0xE9, 0}},
      {u"cafe\u0301", UniChaine::kCodageUTF8, {0x63, 0x61, 0x66, 0x65, 0xCC, 0x81, 0}},
      {u"a\u2019b", UniChaine::kCodageWinLatin1, {0x61, 0x92, 0x62, 0}},
      {u"\u2010", UniChaine::kCodageWinLatin1, {0x2D, 0}},
      {u"\u4E2D", UniChaine::kCodageWinLatin1, {0x07, 0}},
      {u"\u00BD", UniChaine::kCodageMacRoman, {0xD7, 0}},
      {u"\u00BD", UniChaine::kCodageWinLatin1, {0xBD, 0}},
      {u"\u00D7\u00B2", UniChaine::kCodageMacRoman, {0xD7, 0xD7, 0}},
      {std::u16string(u"a\0c", 3), UniChaine::kCodageWinLatin1, {0x61, 0x07, 0x63, 0}},
      {std::u16string(u"a\0c", 3), UniChaine::kCodageUTF8, {0x61, 0x00, 0x63, 0}},
      // One unit of each typographic group, then the euro sign across the codings.
      {u"\u2028\u3000\u202F\u2011\u2015\u2212", UniChaine::kCodageWinLatin1, {0x0A, 0x20, 0xA0, 0x2D, 0x97, 0x96, 0}},
      {u"\u2014", UniChaine::kCodageLatin9, {0x07, 0}},
      {u"\u20AC", UniChaine::kCodageLatin9, {0xA4, 0}},
      {u"\u20AC", UniChaine::kCodageMacRoman, {0xDB, 0}},
      {u"\u20AC\u00E9", UniChaine::kCodageDOS, {0x07, 0x82, 0}},
      {u"\u0081", UniChaine::kCodageWinLatin1, {0x81, 0}},
      // A pair outside the basic plane is two units the coding lacks.
      {u"\U0001F600", UniChaine::kCodageWinLatin1, {0x07, 0x07, 0}},
      // Without a codec: Latin-1, "?" above U+00FF, cut at the first zero.
      {u"a\u00E9\u4E2D", kSansCodec, {0x61, 0xE9, 0x3F, 0}},
      {std::u16string(u"a\0c", 3), kSansCodec, {0x61, 0}},
      {u"", UniChaine::kCodageWinLatin1, {0}},
  };
  for (Cas const& c : cas) {
    UniChaine const texte = Depuis(c.texte);
    // The expected size counts the terminator, so a form longer than expected fails too: its octet
    // at the terminator's place would not be 0.
    EXPECT_EQ(Lis(texte.PreteCString(c.codage), c.attendu.size()), c.attendu) << int(c.codage);
  }
}

TEST(UniChaineEncodage, Utf16StopsAtTheFirstZeroUnit) {
  UniChaine const texte = Depuis(std::u16string(u"a\0c", 3));
  Octets attendu = OctetsUTF16(std::u16string(u"a\0", 2));
  // Four octets are the unit of "a" and a zero unit: the "c" after the zero is not part of the
  // form, and the length on the next line is one unit, or 2 octets.
  EXPECT_EQ(Lis(texte.PreteCString(UniChaine::kCodageUTF16), 4), attendu);
  EXPECT_EQ(texte.Longueur(UniChaine::kCodageUTF16), 2u);

  UniChaine const mot = Depuis(u"\u00E9t\u00E9");
  unsigned short const* const unites = mot.PreteUniCString();
  // No size is given, so the string constructor scans for a whole zero unit. This also checks that
  // the terminator is two octets wide.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const*>(unites)), u"\u00E9t\u00E9");
}

TEST(UniChaineEncodage, ByteLengthDoesNotCountTheTerminator) {
  struct Cas {
    std::u16string texte;
    UniChaine::eCodage codage;
    unsigned int longueur;
  };
  // The length follows the coded form, not the text: the five units of "cafe" plus its mark
  // compose to 4 octets. For "a", zero, "c", UTF-8 stops at the zero and gives 1, while the
  // Windows coding has replaced the zero by 0x07 and counts 3.
  Cas const cas[] = {
      {u"abc", UniChaine::kCodageUTF16, 6},
      {u"\u00E9", UniChaine::kCodageUTF8, 2},
      {u"cafe\u0301", UniChaine::kCodageWinLatin1, 4},
      {std::u16string(u"a\0c", 3), UniChaine::kCodageUTF8, 1},
      {std::u16string(u"a\0c", 3), UniChaine::kCodageWinLatin1, 3},
      {u"", UniChaine::kCodageUTF16, 0},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Depuis(c.texte).Longueur(c.codage), c.longueur) << int(c.codage);
  }
}

TEST(UniChaineEncodage, CallersBufferIsCutAndAlwaysTerminated) {
  struct Cas {
    std::u16string texte;
    UniChaine::eCodage codage;
    unsigned int taille;
    Octets attendu;  // the whole buffer afterwards; it starts filled with 0xEE
  };
  // Taken from memory rather than written as 0x61, 0, so that the expected UTF-16 rows hold on a
  // machine of either byte order.
  Octets const a00 = OctetsUTF16(u"a");
  // The size is in octets and includes the terminator: 4 leaves room for three single-byte
  // characters, but for one UTF-16 unit, as the zero unit takes two octets.
  Cas const cas[] = {
      {u"abcdef", UniChaine::kCodageWinLatin1, 4, {0x61, 0x62, 0x63, 0, 0xEE, 0xEE}},
      {u"ab", UniChaine::kCodageWinLatin1, 6, {0x61, 0x62, 0, 0xEE, 0xEE, 0xEE}},
      {u"abc", UniChaine::kCodageUTF16, 4, {a00[0], a00[1], 0, 0, 0xEE, 0xEE}},
      // An odd size keeps whole units; too small a size writes nothing.
      {u"abc", UniChaine::kCodageUTF16, 5, {a00[0], a00[1], 0, 0, 0xEE, 0xEE}},
      {u"abc", UniChaine::kCodageUTF16, 1, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {u"abc", UniChaine::kCodageWinLatin1, 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      // A cut may split a UTF-8 sequence.
      {u"\u00E9\u00E9", UniChaine::kCodageUTF8, 2, {0xC3, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (Cas const& c : cas) {
    char tampon[6];
    // The filler shows where writing stopped. With "ab" and a size of 6, the octets after the
    // terminator keep 0xEE, so the rest of the buffer is not padded.
    std::memset(tampon, 0xEE, sizeof tampon);
    // The caller's own pointer comes back in each case, even for the sizes at which nothing is
    // written.
    EXPECT_EQ(Depuis(c.texte).PreteCString(c.codage, c.taille, tampon), tampon);
    EXPECT_EQ(Lis(tampon, sizeof tampon), c.attendu) << int(c.codage) << " " << c.taille;
  }
}

TEST(UniChaineEncodage, LentBufferGrowsOnlyAndBelongsToOneObject) {
  // A shorter form is served in place; a longer one gets room of its own.
  UniChaine const mot = Depuis(u"abcdef");
  char* const p1 = mot.PreteCString(UniChaine::kCodageWinLatin1);
  char* const p2 = mot.PreteCString(UniChaine::kCodageUTF8);
  // Both forms of "abcdef" take 7 octets with the terminator, so the second overwrites the first
  // at the same address.
  EXPECT_EQ(p1, p2);
  EXPECT_STREQ(p2, "abcdef");
  // This form needs 14 octets, so the buffer may move. From here on p1 and p2 must not be read.
  unsigned short const* const unites = mot.PreteUniCString();
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const*>(unites)), u"abcdef");
  // The 7 octets fit in the room made for 14, and the address stays: the buffer does not shrink
  // for a shorter form.
  EXPECT_EQ(mot.PreteCString(UniChaine::kCodageUTF8), reinterpret_cast<char const*>(unites));

  // A copy starts without a buffer: its lending leaves the source's form alone.
  UniChaine copie(mot);
  char* const p3 = copie.PreteCString(UniChaine::kCodageUTF16);
  EXPECT_NE(p3, reinterpret_cast<char const*>(unites));
  // Size 0 with a null buffer asks for the lent form, like the call with the coding alone.
  EXPECT_STREQ(mot.PreteCString(UniChaine::kCodageUTF8, 0, nullptr), "abcdef");

  // The contents stay what the last lending wrote while the text changes, and measuring
  // a length does not touch them.
  copie.AjouteFin(Depuis(u"gh"));
  EXPECT_EQ(copie.Longueur(UniChaine::kCodageUTF8), 8u);
  // Must come before the next lending, which writes another form into the copie's buffer and may
  // move it.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const*>(p3)), u"abcdef");
  EXPECT_STREQ(copie.PreteCString(UniChaine::kCodageUTF8), "abcdefgh");
}

TEST(UniChaineDecodage, BytesByCoding) {
  struct Cas {
    std::string octets;
    UniChaine::eCodage codage;
    // Counted in octets for the codings of this table; -1 reads up to the first zero.
    int longueur;
    std::u16string attendu;
  };
  // With an explicit count, a zero inside is kept when there is a codec, but ends the text without
  // one. A count of 4 cuts the two-octet sequence of U+00E9 after 0xC3, and the incomplete
  // sequence becomes U+FFFD.
  Cas const cas[] = {
      {std::string("a\0b", 3), UniChaine::kCodageWinLatin1, 3, std::u16string(u"a\0b", 3)},
      {std::string("a\0b", 3), kSansCodec, 3, u"a"},
      {std::string("a\0b", 3), UniChaine::kCodageUTF8, 3, std::u16string(u"a\0b", 3)},
      {std::string("a\0b", 3), UniChaine::kCodageWinLatin1, -1, u"a"},
      {std::string("a\0b", 3), UniChaine::kCodageUTF8, -1, u"a"},
      // Without a codec the count is kept: nothing is read past it.
      {"abcd", kSansCodec, 2, u"ab"},
      {"\xE9t\xE9", kSansCodec, -1, u"\u00E9t\u00E9"},
      {"\x80\x81\x92\x9D", UniChaine::kCodageWinLatin1, -1, u"\u20AC\u0081\u2019\u009D"},
      {"\xDB\xD7\xF0", UniChaine::kCodageMacRoman, -1, u"\u20AC\u25CA\uF8FF"},
      {"\xA4\xBD", UniChaine::kCodageLatin9, -1, u"\u20AC\u0153"},
      {"\x82\x80", UniChaine::kCodageDOS, -1, u"\u00E9\u00C7"},
      {"caf\xC3\xA9", UniChaine::kCodageUTF8, -1, u"caf\u00E9"},
      {"caf\xC3\xA9", UniChaine::kCodageUTF8, 4, u"caf\uFFFD"},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Unites(UniChaine(c.octets.data(), c.codage, c.longueur)), c.attendu)
        << int(c.codage) << " " << c.longueur;
    UniChaine ajout = Depuis(u"<");
    ajout.AjouteFin(c.octets.data(), c.codage, c.longueur);
    EXPECT_EQ(Unites(ajout), u"<" + c.attendu);
    ajout.AjouteDebut(c.octets.data(), c.codage, c.longueur);
    // Both additions change the same object, so after the second one the decoded text stands on
    // each side of "<".
    EXPECT_EQ(Unites(ajout), c.attendu + u"<" + c.attendu);
  }
}

TEST(UniChaineDecodage, Utf16AndItsByteOrderMark) {
  struct Cas {
    std::u16string unites;
    int longueur;
    std::u16string attendu;
  };
  // A mark at the start is removed, and U+FFFE there also swaps the octets of the units that
  // follow: 0x6100 becomes 0x0061. The mark is included in the count, so a count of 2 leaves one
  // letter. Further on in the text U+FEFF is kept.
  Cas const cas[] = {
      {u"\uFEFFab", -1, u"ab"},
      {u"\uFFFE\u6100\u6200", -1, u"ab"},
      {u"\uFFFE\u6100\u6200", 2, u"a"},
      {u"a\uFEFFb", -1, u"a\uFEFFb"},
      {std::u16string(u"ab\0c", 4), 4, std::u16string(u"ab\0c", 4)},
      {std::u16string(u"ab\0c", 4), -1, u"ab"},
      {u"abc", 0, u""},
  };
  for (Cas const& c : cas) {
    auto const* unites = reinterpret_cast<unsigned short const*>(c.unites.c_str());
    EXPECT_EQ(Unites(UniChaine(unites, c.longueur)), c.attendu);
    // The same units as bytes, here deliberately not aligned on two bytes.
    std::string octets(1, 'x');
    // The two extra octets copy the zero unit that c_str() guarantees, needed by the rows with a
    // count of -1.
    octets.append(reinterpret_cast<char const*>(unites), 2 * c.unites.size() + 2);
    // Although the pointer is to char, the count is still in units for this coding, so the same
    // table serves both constructors.
    EXPECT_EQ(Unites(UniChaine(octets.data() + 1, UniChaine::kCodageUTF16, c.longueur)), c.attendu);
  }
  // A byte string in UTF-16 holds half as many units as bytes.
  std::string const octets(reinterpret_cast<char const*>(u"ab"), 4);
  EXPECT_EQ(Unites(UniChaine(octets, UniChaine::kCodageUTF16)), u"ab");
  UniChaine texte;
  EXPECT_EQ(Unites(texte.Mets(octets, UniChaine::kCodageUTF16)), u"ab");
}

TEST(UniChaineDecodage, NullPointersAndSingleUnits) {
  // The casts pick the constructor, as a bare nullptr would fit several pointer types.
  EXPECT_TRUE(UniChaine(static_cast<char const*>(nullptr), UniChaine::kCodageUTF8).EstVide());
  EXPECT_TRUE(UniChaine(static_cast<unsigned short const*>(nullptr)).EstVide());
  EXPECT_TRUE(UniChaine(static_cast<wchar_t const*>(nullptr)).EstVide());
  UniChaine texte = Depuis(u"ab");
  // Setting from a null pointer empties the text, whereas adding from one, below, leaves it as it
  // was.
  EXPECT_TRUE(texte.Mets(nullptr, UniChaine::kCodageWinLatin1).EstVide());
  texte = Depuis(u"ab");
  EXPECT_EQ(Unites(texte.AjouteFin(nullptr, UniChaine::kCodageUTF8).AjouteDebut(nullptr, kSansCodec)), u"ab");

  EXPECT_EQ(Unites(texte.AjouteFin(static_cast<unsigned short>(0xFEFF))), u"ab");
  EXPECT_EQ(Unites(texte.AjouteDebut(static_cast<unsigned short>(0xFFFE))), u"ab");
  // Unlike the two byte-order marks just above, a zero unit is really added, hence the explicit
  // size of 4 in the expected text.
  EXPECT_EQ(Unites(texte.AjouteFin(static_cast<unsigned short>(u'c')).AjouteDebut(static_cast<unsigned short>(0))),
            std::u16string(u"\0abc", 4));

  // wchar_t has two or four octets depending on the platform; either way the character must end up
  // as a surrogate pair.
  EXPECT_EQ(Unites(UniChaine(L"a\U0001F600")), u"a\U0001F600");
}

TEST(UniChaine, ConstFormsLeaveTheObjectAlone) {
  // Being const, it selects the forms that return a new text. The check for "mi" after them would
  // fail if one had changed the object.
  UniChaine const texte = Depuis(u"mi");
  EXPECT_EQ(Unites(texte.AjouteFin(Depuis(u"lieu"))), u"milieu");
  EXPECT_EQ(Unites(texte.AjouteDebut(Depuis(u"de"))), u"demi");
  EXPECT_EQ(Unites(texte.AjouteFin("di", UniChaine::kCodageUTF8)), u"midi");
  EXPECT_EQ(Unites(texte.AjouteDebut(static_cast<unsigned short>(u'a'))), u"ami");
  EXPECT_EQ(Unites(texte + Depuis(u"s") + QString("x") + QChar(u'!')), u"misx!");
  EXPECT_EQ(Unites(texte), u"mi");
  UniChaine somme = texte;
  somme += texte;
  EXPECT_EQ(Unites(somme), u"mimi");
}

TEST(UniChaine, IndexOutsideTheTextGivesZero) {
  UniChaine const texte = Depuis(u"ab");
  EXPECT_EQ(texte[1u], u'b');
  // The index equal to the length is already outside, and reading it gives 0 rather than an error.
  EXPECT_EQ(texte[2u], 0);
  EXPECT_EQ(texte[100u], 0);
  EXPECT_EQ(texte[-1], 0);
  EXPECT_EQ(texte[0], u'a');
  EXPECT_EQ(kUniChaineNulle.Longueur(), 0u);
  EXPECT_TRUE(kUniChaineNulle.EstVide());
}

TEST(UniChaine, HashSumsTheUtf8BytesAsSigned) {
  // U+00E9 is 0xC3 0xA9 in UTF-8, read as -61 and -87, which add up to -148. Read as unsigned
  // octets they would give 364.
  EXPECT_EQ(Depuis(u"\u00E9").hash(), -148);
  EXPECT_EQ(Depuis(u"ab").hash(), 195);
  EXPECT_EQ(kUniChaineNulle.hash(), 0);
  // The hash lends the UTF-8 form into the object's buffer.
  UniChaine const texte = Depuis(u"\u00E9");
  char* const prete = texte.PreteCString(UniChaine::kCodageUTF16);
  texte.hash();
  // The UTF-16 form took 4 octets and the UTF-8 one needs 3, so the buffer has not moved and the
  // old pointer shows the new contents. A lent form must therefore be used before hash() is
  // called.
  EXPECT_STREQ(prete, "\xC3\xA9");
}

TEST(UniChaine, StreamGetsTheUtf8Form) {
  std::ostringstream flux;
  flux << Depuis(std::u16string(u"\u00E9\0b", 3)) << "|";
  // The zero inside the text is written and the terminator is not: "|" follows the "b" directly.
  EXPECT_EQ(flux.str(), std::string("\xC3\xA9\0b|", 5));
}

TEST(UniChaine, TypographicReplacementByCoding) {
  // One unit for each replacement, in the order of the results below, then U+00BD, which changes
  // for Mac Roman alone, and U+2019, which stays in each coding.
  std::u16string const typographique = u"\u0085\u2001\u2009\u058A\u3030\uFE32\u00BD\u2019";
  EXPECT_EQ(Unites(Depuis(typographique).ConvertisCarsTypographiques(UniChaine::kCodageUTF8)), typographique);
  EXPECT_EQ(Unites(Depuis(typographique).ConvertisCarsTypographiques(UniChaine::kCodageUTF16)), typographique);
  EXPECT_EQ(Unites(Depuis(typographique).ConvertisCarsTypographiques(UniChaine::kCodageWinLatin1)),
            u"\n \u00A0-\u2014\u2013\u00BD\u2019");
  EXPECT_EQ(Unites(Depuis(typographique).ConvertisCarsTypographiques(UniChaine::kCodageMacRoman)),
            u"\n \u00A0-\u2014\u2013\u25CA\u2019");
  EXPECT_EQ(Unites(Depuis(typographique).ConvertisCarsTypographiques(kSansCodec)),
            u"\n \u00A0-\u2014\u2013\u00BD\u2019");
}

TEST(UniChaine, CanonicalCompositionOnlyWhenAMarkIsThere) {
  EXPECT_EQ(Unites(Depuis(u"cafe\u0301").DonneCompositionCanonique()), u"caf\u00E9");
  // U+212B composes to U+00C5, but only a text holding a mark is composed.
  EXPECT_EQ(Unites(Depuis(u"\u212B").DonneCompositionCanonique()), u"\u212B");
  // Once a mark is found the whole text is composed, so U+212B changes here although the mark
  // belongs to the "e".
  EXPECT_EQ(Unites(Depuis(u"\u212Be\u0301").DonneCompositionCanonique()), u"\u00C5\u00E9");
  // The scan stops at a zero unit.
  EXPECT_FALSE(Depuis(std::u16string(u"e\0\u0301", 3)).ContientUnCaractereAccentuayNonBaseUniCode());
  EXPECT_TRUE(Depuis(u"\u20DD").ContientUnCaractereAccentuayNonBaseUniCode());
}

TEST(UniChaine, FormattingConstructorDecodesTheFormat) {
  // 0xE9 followed by "t" is not valid UTF-8, so the expected accents appear only if the format is
  // decoded with the coding given.
  UniChaine const texte(UniChaine::kCodageWinLatin1, "%d \xE9t\xE9s", 3);
  EXPECT_EQ(Unites(texte), u"3 \u00E9t\u00E9s");
}

}  // namespace
