#include "Crc32Quenor.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kPolynomeReflechi = 0xEDB88320u;
constexpr int kOctetsParPassage = 16;
constexpr qint64 kTailleMorceauFichier = 2 * 1024 * 1024;

using TablesCrc = std::array<std::array<std::uint32_t, 256>, kOctetsParPassage>;

// Row 0 is the classic byte table; row k advances a byte that still has k bytes
// after it in the pass, so one pass folds sixteen bytes with sixteen look-ups.
constexpr TablesCrc CreeTablesCrc() {
  TablesCrc tables{};
  for (std::uint32_t octet = 0; octet < 256; ++octet) {
    std::uint32_t reste = octet;
    for (int bit = 0; bit < 8; ++bit)
      reste = (reste & 1) ? (reste >> 1) ^ kPolynomeReflechi : reste >> 1;
    tables[0][octet] = reste;
  }
  for (int rang = 1; rang < kOctetsParPassage; ++rang)
    for (std::uint32_t octet = 0; octet < 256; ++octet) {
      std::uint32_t const precedent = tables[rang - 1][octet];
      tables[rang][octet] = (precedent >> 8) ^ tables[0][precedent & 0xFF];
    }
  return tables;
}

constexpr TablesCrc kTablesCrc = CreeTablesCrc();
constexpr std::array<std::uint32_t, 256> const& crc_table = kTablesCrc[0];

static_assert(crc_table[1] == 0x77073096u && crc_table[255] == 0x2D02EF8Du);

// Adds the bytes to a register that is already inverted.
std::uint32_t AjouteOctets(std::uint32_t registre, unsigned char const* p, std::size_t n) {
  auto const& t = kTablesCrc;
  for (; n >= kOctetsParPassage; n -= kOctetsParPassage, p += kOctetsParPassage) {
    // The last twelve bytes do not depend on the register: their look-ups start
    // while the previous pass is still finishing.
    std::uint32_t const independants = t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^
                                       t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^
                                       t[1][p[14]] ^ t[0][p[15]];
    registre ^= std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                std::uint32_t(p[3]) << 24;
    registre = independants ^ t[15][registre & 0xFF] ^ t[14][(registre >> 8) & 0xFF] ^
               t[13][(registre >> 16) & 0xFF] ^ t[12][registre >> 24];
  }
  for (; n > 0; --n, ++p)
    registre = (registre >> 8) ^ crc_table[(registre ^ *p) & 0xFF];
  return registre;
}

}  // namespace

unsigned long crc32(unsigned long crc, unsigned char const* buf, unsigned int len) {
  if (buf == nullptr)
    return 0;
  return ~AjouteOctets(~std::uint32_t(crc), buf, len);
}

unsigned long crc32(unsigned long crc, UniChaine chemin) {
  QFile fichier(chemin);
  fichier.open(QIODevice::ReadOnly);
  qint64 const taille = fichier.size();
  if (taille <= 0)
    return 0;
  std::vector<unsigned char> morceau(std::min(taille, kTailleMorceauFichier));
  std::uint32_t registre = ~std::uint32_t(crc);
  for (qint64 position = 0; position < taille;) {
    qint64 const lus = fichier.read(reinterpret_cast<char*>(morceau.data()),
                                    std::min(taille - position, kTailleMorceauFichier));
    // A read that gives nothing (unreadable, or shrunk meanwhile) ends the sum
    // with the bytes seen so far.
    if (lus <= 0)
      break;
    registre = AjouteOctets(registre, morceau.data(), std::size_t(lus));
    position += lus;
  }
  return ~registre;
}
