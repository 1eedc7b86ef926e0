// Tests of the character table: every flag's count, the telling rows, the mappings and
// categories of Unicode 6.0.0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ListeT.h"
#include "UniCaractere.h"

namespace {

// The unit is the row number, so no search is needed, unlike in the expansion table.
InfoUniCaractere const& Info(unsigned short u) {
  return gInfoUniCaractere[u];
}

// A flag constant is a mask within one particular byte. It has to be given with its own octet,
// from 0 to 3, or the bit read belongs to another flag.
bool A(unsigned short u, int octet, unsigned char bit) {
  return (Info(u).drapeaux[octet] & bit) != 0;
}

// The counts leave out the units inside the ranges that UnicodeData.txt gives by their first and last
// lines (the surrogates and the private use area carry no flag, so they need no exclusion).
bool EstDansUnePlage(unsigned u) {
  // The comparisons are strict because the two ends of a range have lines of their own in
  // UnicodeData.txt and are counted; only the units between them are left out.
  return (u > 0x3400 && u < 0x4DB5) || (u > 0x4E00 && u < 0x9FCB) || (u > 0xAC00 && u < 0xD7A3);
}

// The counter is wider than 16 bits, as an unsigned short would wrap to 0 after 0xFFFF.
int Compte(int octet, unsigned char bit) {
  int n = 0;
  for (unsigned u = 0; u < kNbUnitesUniCaractere; ++u) {
    if (!EstDansUnePlage(u) && A(static_cast<unsigned short>(u), octet, bit)) {
      ++n;
    }
  }
  return n;
}

// Lists lie end to end in one pool, each closed by a zero. The pool's first entry is zero too, so
// offset 0, which stands for "no list" in a record, gives an empty vector without a special case.
std::vector<unsigned short> ListeDuPool(unsigned short offset) {
  std::vector<unsigned short> liste;
  for (unsigned i = offset; gListesCaracteresInfoExpansion[i] != 0; ++i) {
    liste.push_back(gListesCaracteresInfoExpansion[i]);
  }
  return liste;
}

// A plain scan, kept apart from the class's own search so that the tables are tested without
// relying on it. Gives null for a unit without a record.
InfoExpansionUniCaractere const* Expansion(unsigned short u) {
  for (auto const& e : gInfoExpansionUniCaractere) {
    if (e.unite == u) {
      return &e;
    }
  }
  return nullptr;
}

// Pads to four digits, the usual form of a 16-bit unit; the buffer has room for that and the
// closing zero.
std::string Hex(unsigned v) {
  char texte[8];
  std::snprintf(texte, sizeof texte, "%04X", v);
  return texte;
}

// One expected count: octet and bit are passed on to A, attendu is the number of units outside the
// skipped ranges.
struct CompteDrapeau {
  int octet;
  unsigned char bit;
  int attendu;
};

TEST(TableUniCaractere, EveryFlagCountsItsUnits) {
  // Some counts check one another. 21 is 11 + 10, so no unit is both hyphen and dash; 196 is 25 +
  // 171, so no blank is also delimiting punctuation; 65 - 58 leaves seven controls that are
  // blanks. 9719 letters less 9482 consonants leaves 237, so 32 of the 269 vowel units are not
  // flagged as letters.
  CompteDrapeau const cas[] = {
      {0, kControle, 65},
      {0, kControleNonBlanc, 58},
      {0, kBlanc, 25},
      {0, kBlancOuPonctuation, 196},
      {0, kSeparateurMot, 64},
      {0, kRetourChariot, 6},
      {0, kSautDePage, 2},
      {0, kFinDePhrase, 5},
      {1, kPonctuationDelimitante, 171},
      {1, kApostrophe, 5},
      {1, kTraitDUnion, 11},
      {1, kTraitOuTiret, 21},
      {1, kChiffreDecimal, 350},
      {1, kLettreOuChiffre, 10416},
      {1, kLettreMajuscule, 952},
      {1, kLettre, 9719},
      {2, kLettreBis, 9719},
      {2, kVoyelle, 269},
      {2, kVoyelleOuH, 302},
      {2, kVoyelleSansY, 243},
      {2, kConsonne, 9482},
      {2, kLettreMinuscule, 1227},
      {2, kLettreTildeLatin1, 6},
      {2, kLigature, 5},
      {3, kTiret, 10},
  };
  for (auto const& c : cas) {
    // The message numbers the bytes from 1, while octet counts from 0.
    EXPECT_EQ(Compte(c.octet, c.bit), c.attendu) << "byte " << c.octet + 1 << " bit " << Hex(c.bit);
  }
}

// Some flags are combinations of others. Changing a source flag of a unit without its derived ones
// breaks an equality here, over the whole table and not just for chosen rows. The checks are
// assertions so that a general error stops at the first bad unit instead of reporting thousands.
TEST(TableUniCaractere, FlagsThatFollowOtherFlags) {
  for (unsigned v = 0; v < kNbUnitesUniCaractere; ++v) {
    auto const u = static_cast<unsigned short>(v);
    SCOPED_TRACE(Hex(u));
    ASSERT_EQ(A(u, 2, kLettreBis), A(u, 1, kLettre));
    // Consonant means a letter without the vowel flag, so letters of scripts without that
    // distinction count as well.
    ASSERT_EQ(A(u, 2, kConsonne), A(u, 1, kLettre) && !A(u, 2, kVoyelle));
    ASSERT_EQ(A(u, 0, kBlancOuPonctuation), A(u, 0, kBlanc) || A(u, 1, kPonctuationDelimitante));
    ASSERT_EQ(A(u, 1, kTraitOuTiret), A(u, 1, kTraitDUnion) || A(u, 3, kTiret));
    ASSERT_EQ(A(u, 0, kControleNonBlanc), A(u, 0, kControle) && !A(u, 0, kBlanc));
    ASSERT_EQ(Info(u).reserve, 0);
    // The blank form folds blanks to a space and leaves other units unchanged.
    ASSERT_EQ(Info(u).blanc, A(u, 0, kBlanc) ? 0x0020 : u);
  }
}

TEST(TableUniCaractere, WordSeparatorsAreExactlyTheList) {
  std::array<unsigned short, 64> const attendus = {
      0x0005, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x0011, 0x0020, 0x0021, 0x0022, 0x0026, 0x0027,
      0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E,
      0x003F, 0x005B, 0x005C, 0x005D, 0x0060, 0x007B, 0x007D, 0x00A0, 0x00AB, 0x00B4, 0x00BB, 0x058A, 0x05BE,
      0x1806, 0x2010, 0x2011, 0x2012, 0x2015, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2026, 0x2053,
      0x2212, 0x2E17, 0x301C, 0x3030, 0x30A0, 0x30FB, 0xFE31, 0xFE32, 0xFE58, 0xFE63, 0xFF0D, 0xFF65};
  // Compares only the first 64 entries, the length of attendus; it says nothing of what follows
  // them.
  EXPECT_TRUE(std::equal(attendus.begin(), attendus.end(), gListeSeparateurMots));
  // The accessor must hand out the table itself, hence the comparison of pointers.
  EXPECT_EQ(UniCaractere::DonneCarsSeparateurMots(), gListeSeparateurMots);
  std::vector<unsigned short> marques;
  for (unsigned u = 0; u < kNbUnitesUniCaractere; ++u) {
    if (A(static_cast<unsigned short>(u), 0, kSeparateurMot)) {
      marques.push_back(static_cast<unsigned short>(u));
    }
  }
  // The units were gathered in rising order, the order of attendus. With both ends given, a
  // missing or an extra separator fails too.
  EXPECT_TRUE(std::equal(attendus.begin(), attendus.end(), marques.begin(), marques.end()));
}

TEST(TableUniCaractere, TypographicFormsFoldBlanksApostrophesAndDashes) {
  std::set<unsigned short> const apostrophes = {0x0060, 0x00B4, 0x2018, 0x2019};
  // The en dash 0x2013 and the em dash 0x2014 are not in this set and keep their own form.
  std::set<unsigned short> const traits = {0x058A, 0x05BE, 0x1806, 0x2010, 0x2011, 0x2012, 0x2015,
                                           0x2053, 0x2212, 0x2E17, 0x301C, 0x3030, 0x30A0, 0x30FB,
                                           0xFE31, 0xFE32, 0xFE58, 0xFE63, 0xFF0D, 0xFF65};
  int differentes = 0;
  for (unsigned v = 0; v < kNbUnitesUniCaractere; ++v) {
    auto const u = static_cast<unsigned short>(v);
    unsigned short attendue = u;
    if (u != 0x0020 && A(u, 0, kBlanc)) {
      // Blanks fold first, then the apostrophes and dashes; a unit in none of these groups expects
      // itself.
      attendue = 0x0020;
    }
    if (apostrophes.count(u)) {
      attendue = 0x0027;
    }
    if (traits.count(u)) {
      attendue = 0x002D;
    }
    EXPECT_EQ(Info(u).typographique, attendue) << Hex(u);
    if (Info(u).typographique != u) {
      ++differentes;
    }
  }
  // 24 blanks other than the space, 4 apostrophes and 20 dashes make 48.
  EXPECT_EQ(differentes, 48);
}

// An expected table row. The flags are held as whole bytes, so a bit set by mistake fails as well
// as one that is lacking.
struct Rangee {
  unsigned short unite, majuscule, minuscule, base, typographique, blanc;
  std::array<unsigned char, 4> drapeaux;
};

TEST(TableUniCaractere, TellingRows) {
  // The rows show where the forms part. 0x01C5 is a titlecase letter, with both another uppercase
  // and another lowercase; 0x01D5 has 0x00DC as its base, not the plain U; 0x2019 folds to an
  // apostrophe in the typographic form only; 0x00A0 becomes a space in three forms.
  Rangee const rangees[] = {
      {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, {0x03, 0x00, 0x00, 0x00}},
      {0x0009, 0x0009, 0x0009, 0x0009, 0x0020, 0x0020, {0x1D, 0x00, 0x00, 0x00}},
      {0x000A, 0x000A, 0x000A, 0x000A, 0x0020, 0x0020, {0x3D, 0x00, 0x00, 0x00}},
      {0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, {0x1C, 0x00, 0x00, 0x00}},
      {0x0027, 0x0027, 0x0027, 0x0027, 0x0027, 0x0027, {0x18, 0x03, 0x00, 0x00}},
      {0x002D, 0x002D, 0x002D, 0x002D, 0x002D, 0x002D, {0x10, 0x0C, 0x00, 0x00}},
      {0x0030, 0x0030, 0x0030, 0x0030, 0x0030, 0x0030, {0x00, 0x30, 0x00, 0x00}},
      {0x0041, 0x0041, 0x0061, 0x0041, 0x0041, 0x0041, {0x00, 0xE0, 0x0F, 0x00}},
      {0x0061, 0x0041, 0x0061, 0x0061, 0x0061, 0x0061, {0x00, 0xA0, 0x2F, 0x00}},
      {0x00A0, 0x00A0, 0x00A0, 0x0020, 0x0020, 0x0020, {0x1C, 0x00, 0x00, 0x00}},
      {0x00C9, 0x00C9, 0x00E9, 0x0045, 0x00C9, 0x00C9, {0x00, 0xE0, 0x0F, 0x00}},
      {0x00E9, 0x00C9, 0x00E9, 0x0065, 0x00E9, 0x00E9, {0x00, 0xA0, 0x2F, 0x00}},
      {0x00DF, 0x00DF, 0x00DF, 0x00DF, 0x00DF, 0x00DF, {0x00, 0xA0, 0xB1, 0x00}},
      {0x0153, 0x0152, 0x0153, 0x0153, 0x0153, 0x0153, {0x00, 0xA0, 0xB1, 0x00}},
      {0x01C5, 0x01C4, 0x01C6, 0x0044, 0x01C5, 0x01C5, {0x00, 0xA0, 0x11, 0x00}},
      {0x01D5, 0x01D5, 0x01D6, 0x00DC, 0x01D5, 0x01D5, {0x00, 0xE0, 0x11, 0x00}},
      {0x2014, 0x2014, 0x2014, 0x2014, 0x2014, 0x2014, {0x00, 0x00, 0x00, 0x00}},
      {0x2019, 0x2019, 0x2019, 0x2019, 0x0027, 0x2019, {0x18, 0x03, 0x00, 0x00}},
      {0x2026, 0x2026, 0x2026, 0x002E, 0x2026, 0x2026, {0x90, 0x00, 0x00, 0x00}},
      {0x4E00, 0x4E00, 0x4E00, 0x4E00, 0x4E00, 0x4E00, {0x00, 0xA0, 0x11, 0x00}},
      {0xFB01, 0xFB01, 0xFB01, 0x0066, 0xFB01, 0xFB01, {0x00, 0xA0, 0x31, 0x00}},
  };
  for (auto const& r : rangees) {
    InfoUniCaractere const& i = Info(r.unite);
    SCOPED_TRACE(Hex(r.unite));
    EXPECT_EQ(i.majuscule, r.majuscule);
    EXPECT_EQ(i.minuscule, r.minuscule);
    EXPECT_EQ(i.base, r.base);
    EXPECT_EQ(i.typographique, r.typographique);
    EXPECT_EQ(i.blanc, r.blanc);
    EXPECT_EQ(i.reserve, 0);
    // Compares all four flag bytes at once.
    EXPECT_TRUE(std::equal(r.drapeaux.begin(), r.drapeaux.end(), i.drapeaux));
  }
}

// Units that map to themselves in the five forms and carry no flag.
TEST(TableUniCaractere, UnitsOutsideTheDataMapToThemselvesWithoutFlags) {
  // An unassigned unit, the ends of the surrogate and private use ranges, and two noncharacters.
  for (unsigned short u : {0x0378, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xF8FF, 0xFFFE, 0xFFFF}) {
    InfoUniCaractere const& i = Info(u);
    SCOPED_TRACE(Hex(u));
    EXPECT_EQ(i.majuscule, u);
    EXPECT_EQ(i.minuscule, u);
    EXPECT_EQ(i.base, u);
    EXPECT_EQ(i.typographique, u);
    EXPECT_EQ(i.blanc, u);
    EXPECT_TRUE(std::all_of(std::begin(i.drapeaux), std::end(i.drapeaux), [](unsigned char d) { return d == 0; }));
  }
}

TEST(TableUniCaractere, MappingsAndCategoriesOfUnicode600) {
  // Simple mappings only.
  EXPECT_EQ(Info(0x00DF).majuscule, 0x00DF);
  // The full uppercase of this ligature is two letters, and a field holds one unit, so it maps to
  // itself, as ß does above.
  EXPECT_EQ(Info(0xFB01).majuscule, 0xFB01);
  EXPECT_EQ(Info(0x0130).minuscule, 0x0069);
  EXPECT_EQ(Info(0x1F80).majuscule, 0x1F88);
  // The Kelvin sign goes to the ordinary k, not to a sign of its own.
  EXPECT_EQ(Info(0x212A).minuscule, 0x006B);
  // One level of decomposition, compatibility included.
  EXPECT_EQ(Info(0x01D5).base, 0x00DC);
  // The no-break space has only a compatibility decomposition, and it is followed.
  EXPECT_EQ(Info(0x00A0).base, 0x0020);
  // Hangul syllables decompose by a computation and not by an entry in the data, so the base stays
  // the syllable itself.
  EXPECT_EQ(Info(0xAC00).base, 0xAC00);
  // Categories as 6.0.0 has them.
  for (unsigned short u : {0x00AA, 0x00BA}) {
    // The two ordinal indicators are lowercase letters in this version of Unicode; later versions
    // class them as letters without case. Regenerating the table from newer data would break this
    // check and the next ones.
    EXPECT_TRUE(A(u, 2, kLettreMinuscule)) << Hex(u);
  }
  // Cherokee letters have no case in this version, while later ones give them lowercase forms, so
  // neither case flag is set and the lowercase is the unit itself.
  for (unsigned short u : {0x13A0, 0x13F4, 0x1885, 0x1886}) {
    EXPECT_TRUE(A(u, 1, kLettre) && !A(u, 1, kLettreMajuscule) && !A(u, 2, kLettreMinuscule)) << Hex(u);
    EXPECT_EQ(Info(u).minuscule, u) << Hex(u);
  }
  for (unsigned short u : {0x2308, 0x230B}) {
    // The ceiling and floor brackets are mathematical symbols here, not punctuation, so the byte
    // stays empty.
    EXPECT_EQ(Info(u).drapeaux[1], 0) << Hex(u);
  }
  // The ends of the three ranges and one unit inside: the units that the counts leave out are
  // still filled in like their ends.
  for (unsigned short u : {0x3400, 0x4DB5, 0x4E2D, 0x9FCB, 0xAC00, 0xD7A3}) {
    EXPECT_TRUE(std::equal(std::begin(Info(u).drapeaux), std::end(Info(u).drapeaux),
                           std::array<unsigned char, 4>{0x00, 0xA0, 0x11, 0x00}.begin()))
        << Hex(u);
    EXPECT_EQ(Info(u).minuscule, u);
  }
  // The first unit past a range must get none of its flags; the same holds for 0x9FCC below.
  EXPECT_EQ(Info(0x4DB6).drapeaux[1], 0);
  EXPECT_EQ(Info(0x9FCC).drapeaux[1], 0);
}

TEST(TableUniCaractere, PunctuationBlankAndBreakEdgeCases) {
  for (unsigned short u : {0x2013, 0x2014}) {
    // Neither dash is folded to a hyphen, though their neighbour 0x2012 is.
    EXPECT_EQ(Info(u).typographique, u);
    EXPECT_TRUE(
        std::all_of(std::begin(Info(u).drapeaux), std::end(Info(u).drapeaux), [](unsigned char d) { return d == 0; }));
  }
  EXPECT_EQ(Info(0x2012).typographique, 0x002D);
  // Square brackets separate words without being delimiting punctuation, whereas the parenthesis
  // below is delimiting.
  for (unsigned short u : {0x005B, 0x005D}) {
    EXPECT_TRUE(A(u, 0, kSeparateurMot));
    EXPECT_FALSE(A(u, 1, kPonctuationDelimitante));
  }
  EXPECT_TRUE(A(0x0028, 1, kPonctuationDelimitante));
  // These two controls count as blanks and word separators, so they lack the flag for controls
  // that aren't blank.
  for (unsigned short u : {0x0005, 0x0011}) {
    EXPECT_TRUE(A(u, 0, kBlanc) && A(u, 0, kSeparateurMot) && A(u, 0, kControle));
    EXPECT_FALSE(A(u, 0, kControleNonBlanc));
  }
  EXPECT_TRUE(A(0x0011, 0, kRetourChariot));
  EXPECT_FALSE(A(0x0005, 0, kRetourChariot));
  // 0x000E breaks both line and page, yet is not a blank, so code that skips blanks doesn't step
  // over it.
  EXPECT_TRUE(A(0x000E, 0, kRetourChariot) && A(0x000E, 0, kSautDePage));
  EXPECT_FALSE(A(0x000E, 0, kBlanc));
  // Unicode counts this control as white space; the table doesn't.
  EXPECT_FALSE(A(0x0085, 0, kBlanc));
}

TEST(TableUniCaractere, ExpansionRecordsAndPool) {
  EXPECT_EQ(std::size(gInfoExpansionUniCaractere), 1913u);
  EXPECT_EQ(std::size(gListesCaracteresInfoExpansion), 5530u);
  // Equals the length of the whole pool, not the 64 entries of the separator list.
  EXPECT_EQ(gTailleListeSeparateurMots, 5530u);
  // This zero is what makes offset 0 an empty list.
  EXPECT_EQ(gListesCaracteresInfoExpansion[0], 0);
  // The last list needs its closing zero too, or a reader would run past the pool.
  EXPECT_EQ(gListesCaracteresInfoExpansion[5529], 0);
  int accents = 0;
  int casses = 0;
  for (std::size_t i = 0; i < std::size(gInfoExpansionUniCaractere); ++i) {
    auto const& e = gInfoExpansionUniCaractere[i];
    if (i > 0) {
      // Strictly rising units mean that no unit has two records, and keep the table in an order
      // that can be searched.
      EXPECT_LT(gInfoExpansionUniCaractere[i - 1].unite, e.unite);
    }
    // A record exists only where at least one of its two lists has something in it.
    EXPECT_TRUE(e.listeAccents != 0 || e.listeCasses != 0) << Hex(e.unite);
    for (unsigned short offset : {e.listeAccents, e.listeCasses}) {
      // Asserted, as the offset is used as an index just below.
      ASSERT_LT(offset, 5530);
      if (offset != 0) {
        // The entry before a list must be the zero that closes the previous one, so an offset
        // can't point into the middle of a list.
        EXPECT_EQ(gListesCaracteresInfoExpansion[offset - 1], 0) << Hex(e.unite);
      }
    }
    accents += e.listeAccents != 0;
    casses += e.listeCasses != 0;
  }
  // 1127 + 947 is 2074 for 1913 records, so 161 of them have both lists.
  EXPECT_EQ(accents, 1127);
  EXPECT_EQ(casses, 947);
  EXPECT_EQ(gInfoExpansionUniCaractere[0].unite, 0x0020);
  EXPECT_EQ(gInfoExpansionUniCaractere[1912].unite, 0xFF5A);
}

// Every list holds what the rules give from the records themselves.
TEST(TableUniCaractere, ListsFollowTheRecords) {
  // Rebuilds the lists by turning the mappings round: each unit is filed under its base and under
  // its lowercase. 0x00C9, for example, goes under 0x0045 among the accents and under 0x00E9 among
  // the cases.
  std::vector<std::vector<unsigned short>> accents(kNbUnitesUniCaractere);
  std::vector<std::vector<unsigned short>> casses(kNbUnitesUniCaractere);
  for (unsigned v = 0; v < kNbUnitesUniCaractere; ++v) {
    auto const u = static_cast<unsigned short>(v);
    // Only letters are filed, so the no-break space is absent from the list of the space although
    // the space is its base.
    if (A(u, 1, kLettre) && Info(u).base != u) {
      accents[Info(u).base].push_back(u);
    }
    // The lowercase must itself be flagged as a lowercase letter, or the unit is not filed.
    if (Info(u).minuscule != u && A(Info(u).minuscule, 2, kLettreMinuscule)) {
      casses[Info(u).minuscule].push_back(u);
    }
  }
  std::size_t enregistrements = 0;
  for (unsigned v = 0; v < kNbUnitesUniCaractere; ++v) {
    auto const u = static_cast<unsigned short>(v);
    InfoExpansionUniCaractere const* e = Expansion(u);
    SCOPED_TRACE(Hex(u));
    if (accents[u].empty() && casses[u].empty()) {
      // A unit to which nothing points must have no record at all, not one with empty lists.
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ++enregistrements;
    ASSERT_NE(e, nullptr);
    // Order counts here: the loop above filed the units in rising order, and the pool must hold
    // them so. An empty list matches offset 0.
    EXPECT_EQ(ListeDuPool(e->listeAccents), accents[u]);
    EXPECT_EQ(ListeDuPool(e->listeCasses), casses[u]);
  }
  // Equal totals rule out records beyond those found through the units.
  EXPECT_EQ(enregistrements, std::size(gInfoExpansionUniCaractere));
}

TEST(TableUniCaractere, ListsOfTellingUnits) {
  struct {
    unsigned short unite;
    // Chooses which of the two lists of the record is compared.
    bool accents;
    std::vector<unsigned short> liste;
  } const cas[] = {
      {0x0041,
       true,
       {0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x0100, 0x0102, 0x0104, 0x01CD, 0x0200, 0x0202, 0x0226, 0x1D2C,
        0x1E00, 0x1EA0, 0x1EA2, 0xFF21}},
      {0x00DC, true, {0x01D5, 0x01D7, 0x01D9, 0x01DB}},
      {0x0069, false, {0x0049, 0x0130}},
      {0x006B, false, {0x004B, 0x212A}},
      {0x01C6, false, {0x01C4, 0x01C5}},
      {0x0061, false, {0x0041}},
  };
  for (auto const& c : cas) {
    InfoExpansionUniCaractere const* e = Expansion(c.unite);
    // Asserted because the record is read on the next line.
    ASSERT_NE(e, nullptr) << Hex(c.unite);
    EXPECT_EQ(ListeDuPool(c.accents ? e->listeAccents : e->listeCasses), c.liste) << Hex(c.unite);
  }
  ASSERT_NE(Expansion(0x0020), nullptr);
  auto const espace = ListeDuPool(Expansion(0x0020)->listeAccents);
  // This unit is a letter whose compatibility decomposition starts with a space, so the space has
  // an accent list.
  EXPECT_NE(std::find(espace.begin(), espace.end(), 0x037A), espace.end());
}

TEST(TableUniCaractere, SideTables) {
  EXPECT_EQ(UniCaractere::gNbInfosLigature, 5u);
  for (auto const& ligature : UniCaractere::gInfosLigature) {
    // The first column holds the ligature itself, the fourth a closing zero.
    EXPECT_TRUE(A(ligature[0], 2, kLigature)) << Hex(ligature[0]);
    EXPECT_EQ(ligature[3], 0);
  }
  // The sizes of the six groups, 39 in all.
  std::uint32_t const nombres[] = {3, 13, 3, 10, 7, 3};
  std::set<unsigned short> groupes;
  for (int g = 0; g < 6; ++g) {
    EXPECT_EQ(UniCaractere::sNbCarsARemplacer[g], nombres[g]);
    groupes.insert(UniCaractere::sCarsARemplacer[g], UniCaractere::sCarsARemplacer[g] + nombres[g]);
  }
  // A set drops duplicates, so 39 distinct units prove that no unit is repeated, within a group or
  // between two.
  EXPECT_EQ(groupes.size(), 39u);
  EXPECT_EQ(UniCaractere::sCarsARemplacer[3][2], 0x058A);
  EXPECT_EQ(UniCaractere::sNbSymbolesLatin1NonMac, 7u);
}

// Takes a const reference, so a list returned by value can be passed straight in.
std::vector<unsigned short> Contenu(ulx::ListeT<unsigned short, 2, 1, unsigned long> const& liste) {
  std::vector<unsigned short> contenu;
  for (auto it = liste.DonneIterateur(); !it.EstALaFin(); it.Avance()) {
    contenu.push_back(it.Objet());
  }
  return contenu;
}

TEST(UniCaractere, FindsTheExpansionRecordOfEveryUnit) {
  EXPECT_EQ(UniCaractere::_TrouveInfoExpansion(0x0020), 0);
  EXPECT_EQ(UniCaractere::_TrouveInfoExpansion(0xFF5A), 1912);
  EXPECT_EQ(UniCaractere::_TrouveInfoExpansion(0x0021), -1);
  // Holds -1 except at units that have a record, so the search is checked for misses as well as
  // for hits, on both sides of each record.
  std::vector<int> attendus(kNbUnitesUniCaractere, -1);
  for (std::size_t i = 0; i < std::size(gInfoExpansionUniCaractere); ++i) {
    attendus[gInfoExpansionUniCaractere[i].unite] = static_cast<int>(i);
  }
  for (unsigned u = 0; u < kNbUnitesUniCaractere; ++u) {
    ASSERT_EQ(UniCaractere::_TrouveInfoExpansion(static_cast<unsigned short>(u)), attendus[u]) << Hex(u);
  }
}

// The size counts units, not bytes. Letters are written first and the closing zero only if there
// is room: size 2 gives both letters without a zero, size 1 the first letter alone. Size 0 writes
// nothing and the answer is still true, so the result tells that the unit is a ligature, not that
// it fitted. The filler 0xFFFF shows which entries were left alone.
TEST(UniCaractere, LigatureLettersAsFarAsTheBufferGoes) {
  struct {
    unsigned long taille;
    std::array<unsigned short, 4> attendu;
  } const cas[] = {
      {4, {0x0073, 0x007A, 0, 0xFFFF}},      {3, {0x0073, 0x007A, 0, 0xFFFF}},
      {2, {0x0073, 0x007A, 0xFFFF, 0xFFFF}}, {1, {0x0073, 0xFFFF, 0xFFFF, 0xFFFF}},
      {0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
  };
  for (auto const& c : cas) {
    std::array<unsigned short, 4> tampon;
    tampon.fill(0xFFFF);
    EXPECT_TRUE(UniCaractere::DecompositionLigature(UniCaractere::kszLig, tampon.data(), c.taille));
    EXPECT_EQ(tampon, c.attendu) << c.taille;
  }
  struct {
    unsigned short ligature, premiere, seconde;
  } const ligatures[] = {{0x0152, 'O', 'E'}, {0x0153, 'o', 'e'}, {0x00C6, 'A', 'E'}, {0x00E6, 'a', 'e'}};
  for (auto const& l : ligatures) {
    std::array<unsigned short, 3> tampon{};
    EXPECT_TRUE(UniCaractere::DecompositionLigature(l.ligature, tampon.data(), 3));
    EXPECT_EQ(tampon, (std::array<unsigned short, 3>{l.premiere, l.seconde, 0})) << Hex(l.ligature);
  }
  // The last two are ligatures in Unicode, but this function doesn't take them apart. A refusal
  // must leave the buffer as it was.
  for (unsigned short u : {0x00E9, 0x0041, 0xFB01, 0x0132}) {
    std::array<unsigned short, 3> tampon{7, 7, 7};
    EXPECT_FALSE(UniCaractere::DecompositionLigature(u, tampon.data(), 3)) << Hex(u);
    EXPECT_EQ(tampon, (std::array<unsigned short, 3>{7, 7, 7}));
  }
}

// For a unit that isn't lowercase, its lowercase comes first, then the other units that share it,
// without the unit asked for: 0x0130 gives 0x0069, then 0x0049. A lowercase unit gives just its
// list. 0x0138 is a lowercase letter to which no other unit maps, so its result is empty.
TEST(UniCaractere, CaseVariants) {
  struct {
    unsigned short unite;
    std::vector<unsigned short> attendu;
  } const cas[] = {
      {0x0041, {0x0061}},
      {0x0061, {0x0041}},
      {0x0130, {0x0069, 0x0049}},
      {0x212A, {0x006B, 0x004B}},
      {0x0069, {0x0049, 0x0130}},
      {0x0049, {0x0069, 0x0130}},
      {0x01C5, {0x01C6, 0x01C4}},
      {0x00DF, {0x1E9E}},
      {0x0138, {}},
      {0x0031, {}},
      {0x0378, {}},
  };
  for (auto const& c : cas) {
    auto const liste = UniCaractere::DonneCarsCassesEquivalentes(c.unite);
    EXPECT_EQ(Contenu(liste), c.attendu) << Hex(c.unite);
    // None of these results outgrows the starting capacity, and an empty result has it as well.
    EXPECT_EQ(liste.DonneCapacite(), 16u);
  }
}

TEST(UniCaractere, AccentVariants) {
  std::vector<unsigned short> const accentsDeA = {0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5,
                                                  0x0100, 0x0102, 0x0104, 0x01CD, 0x0200, 0x0202,
                                                  0x0226, 0x1D2C, 0x1E00, 0x1EA0, 0x1EA2, 0xFF21};
  // For an accented unit, the expected order is the list of its base without the unit itself, then
  // the base at the end. 0x00C0 is the first in the list of A, so skipping one entry removes it.
  std::vector<unsigned short> sansC0(accentsDeA.begin() + 1, accentsDeA.end());
  sansC0.push_back(0x0041);
  struct {
    unsigned short unite;
    // 0x01D5 is grouped by its immediate base 0x00DC, so its variants are the other accented forms
    // of Ü, not those of U.
    std::vector<unsigned short> attendu;
  } const cas[] = {
      {0x01D5, {0x01D7, 0x01D9, 0x01DB, 0x00DC}}, {0x0041, accentsDeA}, {0x00C0, sansC0}, {0x0031, {}}, {0x0378, {}},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(Contenu(UniCaractere::DonneCarsAccentsEquivalents(c.unite)), c.attendu) << Hex(c.unite);
  }
  // Eighteen variants don't fit in 16, so the list has doubled once.
  EXPECT_EQ(UniCaractere::DonneCarsAccentsEquivalents(0x0041).DonneCapacite(), 32u);
  // Not a letter, so not in the space's list, but built on it.
  auto const insecable = Contenu(UniCaractere::DonneCarsAccentsEquivalents(0x00A0));
  ASSERT_FALSE(insecable.empty());
  // The base comes last even when the unit asked for isn't in the base's own list.
  EXPECT_EQ(insecable.back(), 0x0020);
  EXPECT_EQ(std::count(insecable.begin(), insecable.end(), 0x00A0), 0);
}

}  // namespace
