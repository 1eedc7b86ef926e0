// Tests of ChaineN's converters: each coding's bytes as UniChaine decodes them, UTF-8 never
// read past its bytes, converters made again.
#include "ConvertisseurChaineN.h"

#include <gtest/gtest.h>

#include <string>

#include "OutilsChaineNTest.h"
#include "ULXExceptions.h"

namespace {

using ulx::ChaineN;
using ulx::ConvertisseurPourCodage;

// Converts unit by unit, so a surrogate is encoded alone and not joined to its pair: 0xD83D gives
// ED A0 BD in UTF-8. Along the way it checks that the size announced for a unit is the number of
// bytes written for it.
std::string Encode(std::u16string const& texte, ChaineN::eCodage codage) {
  std::string octets;
  for (char16_t unite : texte) {
    // Three bytes are the most one 16-bit unit takes in UTF-8; UTF-16 takes two.
    char tampon[3];
    auto const n = ConvertisseurPourCodage(codage).ConvertiUniCar(unite, tampon);
    EXPECT_EQ(n, ConvertisseurPourCodage(codage).TailleUniCarConverti(unite));
    // Appended by count, since a converted unit may hold a zero byte: é in UTF-16BE is 00 E9.
    octets.append(tampon, n);
  }
  return octets;
}

// Both strings read every byte of every single-byte coding as the same unit.
TEST(ConvertisseurChaineN, EveryByteDecodesAsUniChaineDecodesIt) {
  // Pairs the two classes' own constants for one coding, as their enums are distinct types.
  struct Cas {
    ChaineN::eCodage n;
    UniChaine::eCodage uni;
  };
  Cas const cas[] = {{ChaineN::kCodageMacRoman, UniChaine::kCodageMacRoman},
                     {ChaineN::kCodageLatin9, UniChaine::kCodageLatin9},
                     {ChaineN::kCodageWinLatin1, UniChaine::kCodageWinLatin1},
                     {ChaineN::kCodageDOS, UniChaine::kCodageDOS}};
  for (auto const& c : cas) {
    std::string tous(256, '\0');
    for (int octet = 0; octet < 256; ++octet) {
      tous[octet] = static_cast<char>(octet);
    }
    // The length is passed because byte 0 of the data is itself a zero.
    ChaineN const n(tous.data(), c.n, tous.size());
    UniChaine const uni(tous.data(), c.uni, static_cast<int>(tous.size()));
    // Asserted before the loop, which indexes both strings up to 255.
    ASSERT_EQ(n.Longueur(), 256u) << c.n;
    ASSERT_EQ(uni.Longueur(), 256u) << c.n;
    for (unsigned int octet = 0; octet < 256; ++octet) {
      EXPECT_EQ(n[octet], uni[octet]) << "coding " << c.n << ", byte " << octet;
    }
    // And each unit encodes back to its own byte.
    EXPECT_EQ(std::string(n.PreteCString(c.n), 256), tous) << c.n;
  }
}

// The UTF-8 rows include the units on both sides of a length change: 0x7F takes one byte, 0x80 and
// 0x7FF two, 0x800 three. A unit that the coding lacks becomes "?", as € does in DOS. The UTF-16
// rows build their string with a length, or the literal would end at its zero byte.
TEST(ConvertisseurChaineN, KnownUnitsAndBytes) {
  struct Cas {
    std::u16string texte;
    ChaineN::eCodage codage;
    std::string octets;
  };
  Cas const cas[] = {
      {u"é", ChaineN::kCodageUTF8, "\xC3\xA9"},
      {u"€", ChaineN::kCodageUTF8, "\xE2\x82\xAC"},
      {u"\xD83D", ChaineN::kCodageUTF8, "\xED\xA0\xBD"},
      {u"\x7F\x80\x7FF\x800", ChaineN::kCodageUTF8, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
      {u"€", ChaineN::kCodageLatin9, "\xA4"},
      {u"€", ChaineN::kCodageWinLatin1, "\x80"},
      {u"€", ChaineN::kCodageMacRoman, "\xDB"},
      {u"€", ChaineN::kCodageDOS, "?"},
      {u"?", ChaineN::kCodageWinLatin1, "?"},
      {u"\x81", ChaineN::kCodageWinLatin1, "\x81"},
      {u"\xF8FF", ChaineN::kCodageMacRoman, "\xF0"},
      {u"é", ChaineN::kCodageUTF16BE, std::string("\x00\xE9", 2)},
      {u"é", ChaineN::kCodageUTF16LE, std::string("\xE9\x00", 2)},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(Encode(c.texte, c.codage), c.octets) << c.codage;
  }
}

// A byte that starts no complete sequence becomes the unit of the same value, so A9 alone gives
// 0x00A9.
TEST(ConvertisseurChaineN, Utf8DecodingNeverFailsNorReadsPastTheBytes) {
  struct Cas {
    std::string octets;
    std::u16string unites;
  };
  Cas const cas[] = {
      {"\xC3\xA9", u"é"},
      {"\xA9", u"\xA9"},
      {"\xF0\x9F\x98\x80", u"\x07D8\x0080"},
      {"a\xC3\xA9\xE2\x82\xAC", u"aé€"},
      // A sequence cut short by the end: its lead byte stands alone.
      {"a\xE2\x82", u"a\xE2\x82"},
      {"\xC3", u"\xC3"},
      {"\xE2", u"\xE2"},
  };
  for (auto const& c : cas) {
    auto const& utf8 = ConvertisseurPourCodage(ChaineN::kCodageUTF8);
    // The size announced before decoding must match the number of units really decoded below.
    EXPECT_EQ(utf8.TailleChaineDeConvertie(c.octets.data(), c.octets.size()), c.unites.size());
    // Exactly the bytes given, on the heap, so that a read past them is seen.
    auto const copie = std::make_unique<char[]>(c.octets.size());
    std::copy(c.octets.begin(), c.octets.end(), copie.get());
    // The copy has no terminating zero, so the length alone bounds the read.
    EXPECT_EQ(U(ChaineN(copie.get(), ChaineN::kCodageUTF8, c.octets.size())), c.unites);
  }
  EXPECT_EQ(ConvertisseurPourCodage(ChaineN::kCodageUTF8).TailleChaineDeConvertie("a\xC3\xA9\xE2\x82\xAC", 6), 3u);
}

TEST(ConvertisseurChaineN, ReleasedConvertersComeBack) {
  // Decoded before the release and read after it, so its text must not depend on the converter
  // that made it.
  ChaineN const avant("\xC3\xA9", ChaineN::kCodageUTF8);
  ChaineN::LibereConvertisseurPourCodage();
  // A second release in a row finds nothing made since the first and must do no harm.
  ChaineN::LibereConvertisseurPourCodage();
  ChaineN const apres("\xC3\xA9", ChaineN::kCodageUTF8);
  EXPECT_EQ(U(apres), U(avant));
  // Two requests give the same object, not a new converter per call.
  EXPECT_EQ(&ConvertisseurPourCodage(ChaineN::kCodageUTF8), &ConvertisseurPourCodage(ChaineN::kCodageUTF8));
  // A value outside the known codings falls back to the MacRoman converter.
  EXPECT_EQ(&ConvertisseurPourCodage(static_cast<ChaineN::eCodage>(99)),
            &ConvertisseurPourCodage(ChaineN::kCodageMacRoman));
  // Compares addresses: the class refers to the one shared table and holds no copy.
  EXPECT_EQ(&ulx::ConvertisseurChaineNWinLatin1::kCorrWinLatin1AUnicode[0], &kCorrWinLatin1AUnicode[0]);
}

}  // namespace
