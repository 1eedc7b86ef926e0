// Tests of the single-byte codings: every byte comes back, known letters, units a coding
// lacks.
#include "Codages.h"

#include <gtest/gtest.h>

namespace {

// Checks four single-byte codings in both directions, from byte to unit and back. A loop over the
// rows below compares DonneUnite with the raw table and feeds its result to DonneOctet. Two
// further tests do not depend on those tables: one fixes known pairs by hand, the other lists
// units that have no byte.
struct TableNommee {
  char const* nom;
  CodageUnOctet const* codage;
  unsigned short const* table;
};

TableNommee const kTables[] = {
    {"Apple Roman", &gCodageMacRoman, kCorrMacRomanAUnicode},
    {"ISO 8859-15", &gCodageLatin9, kCorrLatin9AUnicode},
    {"Windows-1252", &gCodageWinLatin1, kCorrWinLatin1AUnicode},
    {"CP850", &gCodageDOS, kCorrDOSAUnicode},
};

// The return trip works only if a table holds no unit twice, since DonneOctet can give back just
// one byte for it.
TEST(Codages, EveryByteComesBackAndAsciiIsItself) {
  for (TableNommee const& t : kTables) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int octet = 0; octet < 256; ++octet) {
      unsigned short const unite = t.codage->DonneUnite(static_cast<unsigned char>(octet));
      EXPECT_EQ(unite, t.table[octet]) << t.nom << " " << octet;
      EXPECT_EQ(t.codage->DonneOctet(unite), octet) << t.nom << " " << octet;
      if (octet < 0x80) {
        EXPECT_EQ(unite, octet) << t.nom;
      }
    }
  }
}

TEST(Codages, KnownLetters) {
  struct Cas {
    CodageUnOctet const* codage;
    int octet;
    unsigned short unite;
  };
  // Windows-1252 leaves bytes such as 0x81 unassigned; here they stand for the unit of the same
  // value.
  Cas const cas[] = {
      {&gCodageWinLatin1, 0x80, 0x20AC}, {&gCodageWinLatin1, 0x92, 0x2019}, {&gCodageWinLatin1, 0x9C, 0x0153},
      {&gCodageWinLatin1, 0xE9, 0x00E9}, {&gCodageWinLatin1, 0x81, 0x0081}, {&gCodageWinLatin1, 0x8D, 0x008D},
      {&gCodageWinLatin1, 0x8F, 0x008F}, {&gCodageWinLatin1, 0x90, 0x0090}, {&gCodageWinLatin1, 0x9D, 0x009D},
      {&gCodageMacRoman, 0xD7, 0x25CA},  {&gCodageMacRoman, 0xDB, 0x20AC},  {&gCodageMacRoman, 0xF0, 0xF8FF},
      {&gCodageMacRoman, 0x8E, 0x00E9},  {&gCodageMacRoman, 0xCE, 0x0152},  {&gCodageDOS, 0x82, 0x00E9},
      {&gCodageDOS, 0x80, 0x00C7},       {&gCodageDOS, 0xD5, 0x0131},       {&gCodageDOS, 0xFF, 0x00A0},
      {&gCodageLatin9, 0xA4, 0x20AC},    {&gCodageLatin9, 0xBD, 0x0153},    {&gCodageLatin9, 0xA6, 0x0160},
      {&gCodageLatin9, 0x80, 0x0080},    {&gCodageLatin9, 0xE9, 0x00E9},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(c.codage->DonneUnite(static_cast<unsigned char>(c.octet)), c.unite) << std::hex << c.octet;
    EXPECT_EQ(c.codage->DonneOctet(c.unite), c.octet) << std::hex << c.unite;
  }
}

// The answer is -1 because 0 to 255 are valid bytes.
TEST(Codages, UnitsACodingLacks) {
  struct Cas {
    CodageUnOctet const* codage;
    unsigned short unite;
  };
  // ISO 8859-15 gives byte 0xA4 to the euro sign, so unit 0x00A4 has no byte left. The largest
  // unit, 0xFFFF, tests the upper end of the lookup.
  Cas const cas[] = {
      {&gCodageWinLatin1, 0x4E2D}, {&gCodageWinLatin1, 0x0080}, {&gCodageWinLatin1, 0x25CA}, {&gCodageLatin9, 0x00A4},
      {&gCodageLatin9, 0x00BD},    {&gCodageLatin9, 0x2019},    {&gCodageDOS, 0x20AC},       {&gCodageDOS, 0x0153},
      {&gCodageMacRoman, 0x00BD},  {&gCodageMacRoman, 0x0080},  {&gCodageMacRoman, 0xFFFF},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(c.codage->DonneOctet(c.unite), -1) << std::hex << c.unite;
  }
}

}  // namespace
