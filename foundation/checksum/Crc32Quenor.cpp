// Crc32Quenor: the CRC-32 by slicing tables, over a buffer and over a whole file.
#include "Crc32Quenor.h"

#include "Crc32QuenorInterne.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
    for (int bit = 0; bit < 8; ++bit) {
      reste = (reste & 1) ? (reste >> 1) ^ kPolynomeReflechi : reste >> 1;
    }
    tables[0][octet] = reste;
  }
  for (int rang = 1; rang < kOctetsParPassage; ++rang) {
    for (std::uint32_t octet = 0; octet < 256; ++octet) {
      std::uint32_t const precedent = tables[rang - 1][octet];
      tables[rang][octet] = (precedent >> 8) ^ tables[0][precedent & 0xFF];
    }
  }
  return tables;
}

constexpr TablesCrc kTablesCrc = CreeTablesCrc();
constexpr std::array<std::uint32_t, 256> const& crc_table = kTablesCrc[0];

static_assert(crc_table[1] == 0x77073096u && crc_table[255] == 0x2D02EF8Du);

#if defined(__x86_64__)

// Folding, worked out from the polynomial itself.
//
// Sixteen bytes loaded little-endian put bit j of the message at bit j of the
// vector, and the reflected message runs from its highest degree down, so bit j
// holds the coefficient of x^(127-j): a block is X = H.x^64 + L, H in the low
// quadword, L in the high one, each with bit j of its quadword for x^(63-j).
//
// Only the remainder under P matters. X followed by F more bits weighs X.x^F, and
//   X.x^F = H.x^(F+64) + L.x^F == H.(x^(F+64) mod P) + L.(x^F mod P)   (mod P),
// two products of at most 64 + 32 bits, so X can be replaced by their sum added to
// the block that begins F bits further on.
//
// PCLMULQDQ multiplies as if bit j were x^j. For a and b read the reflected way
// (bit j for x^(63-j)), bit k of the product holds the sum of a_i.b_j over
// i + j = k, the coefficient of x^(126-k) in a.b; read with bit k for x^(127-k),
// the 128-bit product is x.a.b. Each constant is therefore taken one degree lower,
// x^(F+63) mod P for H and x^(F-1) mod P for L, and a remainder of degree below 32
// sits in the high half of its quadword.

// x^n mod P in the register's order (bit j for x^(31-j)): x^0 is the top bit, and a
// multiplication by x shifts right, reducing by P when x^32 comes out.
constexpr std::uint32_t DonneResteXPuissance(int n) {
  std::uint32_t reste = 0x80000000u;
  for (int i = 0; i < n; ++i) {
    reste = (reste & 1) ? (reste >> 1) ^ kPolynomeReflechi : reste >> 1;
  }
  return reste;
}

// The byte 0x01 is x^7 and the table adds x^32 to it.
static_assert(DonneResteXPuissance(39) == crc_table[1]);

struct ConstantesRepli {
  std::uint64_t pourHaut;  // multiplies H, the low quadword
  std::uint64_t pourBas;   // multiplies L, the high quadword
};

constexpr ConstantesRepli DonneConstantesRepli(int bitsSautes) {
  return {std::uint64_t(DonneResteXPuissance(bitsSautes + 63)) << 32,
          std::uint64_t(DonneResteXPuissance(bitsSautes - 1)) << 32};
}

constexpr int kOctetsParBloc = 16;
// Four running blocks, independent of each other, keep the multiplier busy while
// each product waits.
constexpr std::size_t kOctetsParGroupe = 4 * kOctetsParBloc;

// Below this, folding saves nothing over the table.
constexpr std::size_t kMinimumRepliement = 3 * kOctetsParBloc;

constexpr ConstantesRepli kSautGroupe = DonneConstantesRepli(8 * kOctetsParGroupe);
constexpr ConstantesRepli kSautBloc = DonneConstantesRepli(8 * kOctetsParBloc);

#define CIBLE_REPLIEMENT __attribute__((target("pclmul,sse4.1")))

CIBLE_REPLIEMENT inline __m128i ChargeConstantes(ConstantesRepli constantes) {
  return _mm_set_epi64x(static_cast<long long>(constantes.pourBas), static_cast<long long>(constantes.pourHaut));
}

CIBLE_REPLIEMENT inline __m128i LisBloc(unsigned char const* octets) {
  return _mm_loadu_si128(reinterpret_cast<__m128i const*>(octets));
}

// The block carried past the bits it weighs, added to the block found there.
CIBLE_REPLIEMENT inline __m128i Replie(__m128i bloc, __m128i constantes, __m128i suivant) {
  __m128i const parHaut = _mm_clmulepi64_si128(bloc, constantes, 0x00);
  __m128i const parBas = _mm_clmulepi64_si128(bloc, constantes, 0x11);
  return _mm_xor_si128(_mm_xor_si128(parHaut, parBas), suivant);
}

CIBLE_REPLIEMENT std::uint32_t ReplieTampon(std::uint32_t registre, unsigned char const* p, std::size_t n) {
  // The register enters as the first 32 bits of the message.
  __m128i bloc = _mm_xor_si128(LisBloc(p), _mm_cvtsi32_si128(static_cast<int>(registre)));
  __m128i const sautBloc = ChargeConstantes(kSautBloc);
  if (n >= kOctetsParGroupe) {
    __m128i voie1 = LisBloc(p + kOctetsParBloc);
    __m128i voie2 = LisBloc(p + 2 * kOctetsParBloc);
    __m128i voie3 = LisBloc(p + 3 * kOctetsParBloc);
    p += kOctetsParGroupe;
    n -= kOctetsParGroupe;
    __m128i const sautGroupe = ChargeConstantes(kSautGroupe);
    for (; n >= kOctetsParGroupe; n -= kOctetsParGroupe, p += kOctetsParGroupe) {
      bloc = Replie(bloc, sautGroupe, LisBloc(p));
      voie1 = Replie(voie1, sautGroupe, LisBloc(p + kOctetsParBloc));
      voie2 = Replie(voie2, sautGroupe, LisBloc(p + 2 * kOctetsParBloc));
      voie3 = Replie(voie3, sautGroupe, LisBloc(p + 3 * kOctetsParBloc));
    }
    bloc = Replie(Replie(Replie(bloc, sautBloc, voie1), sautBloc, voie2), sautBloc, voie3);
  } else {
    p += kOctetsParBloc;
    n -= kOctetsParBloc;
  }
  for (; n >= kOctetsParBloc; n -= kOctetsParBloc, p += kOctetsParBloc) {
    bloc = Replie(bloc, sautBloc, LisBloc(p));
  }

  // What is left is a block with the remainder of all bytes so far; the register
  // it stands for is that remainder times x^32, which the table loop gives from 0.
  alignas(16) unsigned char octets[kOctetsParBloc];
  _mm_store_si128(reinterpret_cast<__m128i*>(octets), bloc);
  registre = Crc32Quenor::AjouteOctetsTable(0, octets, kOctetsParBloc);
  return Crc32Quenor::AjouteOctetsTable(registre, p, n);
}

#undef CIBLE_REPLIEMENT

#endif

using AjoutOctets = std::uint32_t (*)(std::uint32_t, unsigned char const*, std::size_t);

AjoutOctets DonneAjoutDeLaMachine() {
#if defined(__x86_64__)
  if (Crc32Quenor::EstRepliementDisponible()) {
    return Crc32Quenor::AjouteOctetsRepliement;
  }
#endif
  return Crc32Quenor::AjouteOctetsTable;
}

// The way is chosen once, on first use.
std::uint32_t AjouteOctets(std::uint32_t registre, unsigned char const* p, std::size_t n) {
  static AjoutOctets const gAjoutOctets = DonneAjoutDeLaMachine();
  return gAjoutOctets(registre, p, n);
}

}  // namespace

namespace Crc32Quenor {

std::uint32_t AjouteOctetsTable(std::uint32_t registre, unsigned char const* p, std::size_t n) {
  auto const& t = kTablesCrc;
  for (; n >= kOctetsParPassage; n -= kOctetsParPassage, p += kOctetsParPassage) {
    // The last twelve bytes do not depend on the register: their look-ups start
    // while the previous pass is still finishing.
    std::uint32_t const independants = t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^
                                       t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^
                                       t[0][p[15]];
    registre ^= std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    registre = independants ^ t[15][registre & 0xFF] ^ t[14][(registre >> 8) & 0xFF] ^ t[13][(registre >> 16) & 0xFF] ^
               t[12][registre >> 24];
  }
  for (; n > 0; --n, ++p) {
    registre = (registre >> 8) ^ crc_table[(registre ^ *p) & 0xFF];
  }
  return registre;
}

#if defined(__x86_64__)

bool EstRepliementDisponible() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

std::uint32_t AjouteOctetsRepliement(std::uint32_t registre, unsigned char const* p, std::size_t n) {
  if (n < kMinimumRepliement) {
    return AjouteOctetsTable(registre, p, n);
  }
  return ReplieTampon(registre, p, n);
}

#endif

}  // namespace Crc32Quenor

unsigned long crc32(unsigned long crc, unsigned char const* buf, unsigned int len) {
  if (buf == nullptr) {
    return 0;
  }
  return ~AjouteOctets(~std::uint32_t(crc), buf, len);
}

unsigned long crc32(unsigned long crc, UniChaine chemin) {
  QFile fichier(chemin);
  fichier.open(QIODevice::ReadOnly);
  qint64 const taille = fichier.size();
  if (taille <= 0) {
    return 0;
  }
  std::vector<unsigned char> morceau(std::min(taille, kTailleMorceauFichier));
  std::uint32_t registre = ~std::uint32_t(crc);
  for (qint64 position = 0; position < taille;) {
    qint64 const lus =
        fichier.read(reinterpret_cast<char*>(morceau.data()), std::min(taille - position, kTailleMorceauFichier));
    // A read that gives nothing (unreadable, or shrunk meanwhile) ends the sum
    // with the bytes seen so far.
    if (lus <= 0) {
      break;
    }
    registre = AjouteOctets(registre, morceau.data(), std::size_t(lus));
    position += lus;
  }
  return ~registre;
}
