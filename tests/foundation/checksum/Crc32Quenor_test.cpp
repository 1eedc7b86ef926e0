// Tests of the CRC-32: check values, continuation across any cut, and the same answers as
// zlib's over buffers and files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Crc32Quenor.h"
#include "Crc32QuenorInterne.h"
#include "Crc32Zlib.h"
#include "OutilsFichiersTest.h"

namespace {

std::vector<unsigned char> OctetsAuHasard(std::size_t taille, unsigned graine) {
  std::mt19937 generateur(graine);
  std::vector<unsigned char> octets(taille);
  for (auto& octet : octets) {
    octet = static_cast<unsigned char>(generateur());
  }
  return octets;
}

unsigned long Crc(unsigned long crc, char const* texte) {
  return crc32(crc, reinterpret_cast<unsigned char const*>(texte), static_cast<unsigned int>(std::strlen(texte)));
}

// The bytes in a file of the folder; its path.
UniChaine EcritDans(QTemporaryDir const& dossier, char const* nom, std::vector<unsigned char> const& octets) {
  QString const chemin = dossier.filePath(QString::fromLatin1(nom));
  EcrisFichier(chemin, QByteArray(reinterpret_cast<char const*>(octets.data()), qsizetype(octets.size())));
  return UniChaine(chemin);
}

TEST(Crc32, ValeursDeControle) {
  EXPECT_EQ(Crc(0, "123456789"), 0xCBF43926ul);
  EXPECT_EQ(Crc(0, "abc"), 0x352441C2ul);
  EXPECT_EQ(Crc(0, ""), 0ul);
  EXPECT_EQ(Crc(0x12345678ul, ""), 0x12345678ul);
}

TEST(Crc32, TamponNulDonneZero) {
  EXPECT_EQ(crc32(0, nullptr, 0), 0ul);
  EXPECT_EQ(crc32(0xCBF43926ul, nullptr, 10), 0ul);
}

// Lengths around the sixteen-byte pass and the byte-by-byte tail, from several
// running values (one with stray high bits, which only the low 32 bits may use).
TEST(Crc32, EgalAZlib) {
  // Room for the longest length from the unaligned start too.
  std::vector<unsigned char> const octets = OctetsAuHasard(70000 + 3, 1);
  std::vector<unsigned int> longueurs;
  for (unsigned int n = 0; n <= 80; ++n) {
    longueurs.push_back(n);
  }
  for (unsigned int n : {255u, 256u, 1023u, 4097u, 65536u, 70000u}) {
    longueurs.push_back(n);
  }
  // Where long has 32 bits, the last start keeps only its low half.
  unsigned long const departs[] = {0ul, 1ul, 0xCBF43926ul, 0xFFFFFFFFul,
                                   static_cast<unsigned long>(0xABCD000012345678ull)};
  for (unsigned long depart : departs) {
    for (unsigned int n : longueurs) {
      SCOPED_TRACE(testing::Message() << "depart " << std::hex << depart << std::dec << ", longueur " << n);
      EXPECT_EQ(crc32(depart, octets.data(), n), Crc32Zlib(depart, octets.data(), n));
      // A start that is not aligned on a word.
      EXPECT_EQ(crc32(depart, octets.data() + 3, n), Crc32Zlib(depart, octets.data() + 3, n));
    }
  }
}

TEST(Crc32, ContinuationApresUneCoupureQuelconque) {
  std::vector<unsigned char> const octets = OctetsAuHasard(200, 2);
  unsigned long const entier = crc32(0, octets.data(), 200);
  for (unsigned int coupure = 0; coupure <= 200; ++coupure) {
    unsigned long const premier = crc32(0, octets.data(), coupure);
    EXPECT_EQ(crc32(premier, octets.data() + coupure, 200 - coupure), entier) << "coupure " << coupure;
  }
  // Three pieces, each shorter than one pass.
  unsigned long crc = 0;
  for (unsigned int debut = 0; debut < 200; debut += 7) {
    crc = crc32(crc, octets.data() + debut, std::min(7u, 200 - debut));
  }
  EXPECT_EQ(crc, entier);
}

// One of the unit's ways of adding bytes to the register.
struct Voie {
  char const* nom;
  std::uint32_t (*ajoute)(std::uint32_t registre, unsigned char const* octets, std::size_t nombre);
  bool disponible;
};

std::vector<Voie> Voies() {
  std::vector<Voie> voies = {{"Table", Crc32Quenor::AjouteOctetsTable, true}};
#if defined(__x86_64__)
  voies.push_back({"Repliement", Crc32Quenor::AjouteOctetsRepliement, Crc32Quenor::EstRepliementDisponible()});
#endif
  return voies;
}

class Crc32Voie : public testing::TestWithParam<Voie> {};

// Every length up to 4096 crosses the sixteen-byte passes, the groups of four
// blocks, the single blocks and the byte tail in all their mixes; the large ones run
// the main loops long; the offsets make every load unaligned; the start values
// enter the register with all, none and some bits set.
TEST_P(Crc32Voie, EgalAZlib) {
  Voie const& voie = GetParam();
  if (!voie.disponible) {
    GTEST_SKIP() << "the processor has no carry-less multiplication";
  }
  constexpr std::size_t kGrand = 1024 * 1024 + 13;
  std::vector<unsigned char> const octets = OctetsAuHasard(kGrand + 16, 4);
  std::vector<std::size_t> longueurs(4097);
  std::iota(longueurs.begin(), longueurs.end(), std::size_t(0));
  for (std::size_t n : {std::size_t(65536), std::size_t(65536 + 47), kGrand}) {
    longueurs.push_back(n);
  }
  for (std::uint32_t depart : {0u, 1u, 0xCBF43926u, 0xFFFFFFFFu}) {
    for (std::size_t decalage : {0, 1, 7, 15}) {
      for (std::size_t n : longueurs) {
        unsigned char const* debut = octets.data() + decalage;
        unsigned long const attendu = Crc32Zlib(depart, debut, static_cast<unsigned int>(n));
        ASSERT_EQ(~voie.ajoute(~depart, debut, n), attendu)
            << "depart " << std::hex << depart << std::dec << ", decalage " << decalage << ", longueur " << n;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Voies, Crc32Voie, testing::ValuesIn(Voies()),
                         [](testing::TestParamInfo<Voie> const& info) { return std::string(info.param.nom); });

// Five MiB are read as 2, 2 and 1 MiB; the sum must not depend on the chunks.
TEST(Crc32Fichier, EgalALaFormeTampon) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  std::vector<unsigned char> const octets = OctetsAuHasard(5 * 1024 * 1024 + 11, 3);
  UniChaine const chemin = EcritDans(dossier, "gros.bin", octets);
  unsigned int const taille = static_cast<unsigned int>(octets.size());
  EXPECT_EQ(crc32(0, chemin), crc32(0, octets.data(), taille));
  EXPECT_EQ(crc32(0, chemin), Crc32Zlib(0, octets.data(), taille));
  EXPECT_EQ(crc32(0x1234ul, chemin), crc32(0x1234ul, octets.data(), taille));
}

TEST(Crc32Fichier, VideOuAbsentDonneZero) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  UniChaine const vide = EcritDans(dossier, "vide", {});
  EXPECT_EQ(crc32(0, vide), 0ul);
  EXPECT_EQ(crc32(0xCBF43926ul, vide), 0ul);
  EXPECT_EQ(crc32(0xCBF43926ul, UniChaine(dossier.filePath(QStringLiteral("absent")))), 0ul);
}

TEST(Crc32Fichier, PetitFichier) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  std::vector<unsigned char> const chiffres = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(crc32(0, EcritDans(dossier, "chiffres", chiffres)), 0xCBF43926ul);
}

}  // namespace
