// The four single-byte codings of the foundation library (Apple Roman, ISO 8859-15,
// Windows-1252 and code page 850): byte-to-unit tables and the way back.
#pragma once

#include <algorithm>
#include <array>
#include <utility>

// Entry b is the UTF-16 unit of byte b. Apple Roman is the current form (0xDB is the euro
// sign, 0xF0 U+F8FF); the five bytes that Windows-1252 leaves undefined stand for the
// control of the same value.
extern const unsigned short kCorrMacRomanAUnicode[256];
extern const unsigned short kCorrLatin9AUnicode[256];
extern const unsigned short kCorrWinLatin1AUnicode[256];
extern const unsigned short kCorrDOSAUnicode[256];

// One single-byte coding: decoding reads its table, encoding searches an index of the
// table sorted by unit, built at compile time.
class CodageUnOctet {
 public:
  constexpr explicit CodageUnOctet(unsigned short const (&versUnite)[256]) : versUnite(versUnite) {
    for (int octet = 0; octet < 256; ++octet) {
      versOctet[octet] = {versUnite[octet], static_cast<unsigned char>(octet)};
    }
    std::sort(versOctet.begin(), versOctet.end());
  }

  unsigned short DonneUnite(unsigned char octet) const { return versUnite[octet]; }

  // The byte of the unit, or -1 when the coding cannot represent it.
  int DonneOctet(unsigned short unite) const {
    auto const trouve =
        std::lower_bound(versOctet.begin(), versOctet.end(), std::pair{unite, static_cast<unsigned char>(0)});
    return trouve != versOctet.end() && trouve->first == unite ? trouve->second : -1;
  }

 private:
  unsigned short const* versUnite;
  std::array<std::pair<unsigned short, unsigned char>, 256> versOctet{};
};

extern const CodageUnOctet gCodageMacRoman;
extern const CodageUnOctet gCodageLatin9;
extern const CodageUnOctet gCodageWinLatin1;
extern const CodageUnOctet gCodageDOS;
