// Tests of ChaineN's texts through the byte streams, in memory and through a real file, in
// each coding.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "ChaineN.h"
#include "ConvertisseurChaineN.h"
#include "Fichier.h"
#include "OutilsChaineNTest.h"
#include "TamponMemoire.h"
#include "ULXExceptions.h"

namespace {

using ulx::ChaineN;
using ulx::ConvertisseurPourCodage;

// Texts are written with Ecris and read back with Lis or a converter's DeConv, first in a
// TamponMemoire, then in a real Fichier. Each written text ends with a zero in its coding, so
// several can follow one another in a stream and are read back in the same order. A read that
// meets the end of the data before that zero throws OperationInvalide.
std::string Octets(ulx::TamponMemoire const& tampon) {
  return std::string(reinterpret_cast<char const*>(tampon.PreteDonneesBrutes()), tampon.DonneTaille());
}

TEST(ChaineNOctets, StreamsInEachCoding) {
  ulx::TamponMemoire vide(0);
  // Ecris returns where the text starts in the stream: 0 here, 1 below after the byte "x".
  EXPECT_EQ(N(u"ab").Ecris(vide), 0u);
  EXPECT_EQ(Octets(vide), std::string("ab\0", 3));

  ChaineN const texte = N(u"é€a");
  for (auto codage : {ChaineN::kCodageMacRoman, ChaineN::kCodageLatin9, ChaineN::kCodageWinLatin1, ChaineN::kCodageDOS,
                      ChaineN::kCodageUTF8, ChaineN::kCodageUTF16LE, ChaineN::kCodageUTF16BE}) {
    ulx::TamponMemoire tampon(4);
    tampon.Mets("x", 1);
    EXPECT_EQ(texte.Ecris(tampon, codage), 1u) << codage;
    texte.Ecris(tampon, codage);
    tampon.Positionne(1);
    // The old content shows that Lis replaces the text, whereas DeConv adds to it.
    ChaineN premier = N(u"ancien");
    premier.Lis(tampon, codage);
    ChaineN second;
    second.Lis(tampon, codage);
    // The DOS coding has no euro sign, so it is written as "?" and stays lost on reading.
    std::u16string const attendu = codage == ChaineN::kCodageDOS ? u"é?a" : u"é€a";
    EXPECT_EQ(U(premier), attendu) << codage;
    EXPECT_EQ(U(second), attendu) << codage;
    EXPECT_TRUE(tampon.EstALaFin()) << codage;
    // second still holds a text at this point; a Lis that fails leaves it empty.
    EXPECT_THROW(second.Lis(tampon, codage), ulx::exceptions::OperationInvalide) << codage;
    EXPECT_TRUE(second.EstVide());
  }
}

TEST(ConvertisseurChaineN, ReadingFromStreams) {
  struct Cas {
    std::string octets;
    ChaineN::eCodage codage;
    char16_t const* texte;  // null: OperationInvalide
  };
  // The terminator is a whole unit: in UTF-16 the two zero bytes after 00 41 end "A", while 41 00
  // 00 holds half of one and throws.
  Cas const cas[] = {
      {std::string("ab\0", 3), ChaineN::kCodageUTF8, u"ab"},
      {"ab", ChaineN::kCodageUTF8, nullptr},
      {"", ChaineN::kCodageUTF8, nullptr},
      {std::string("\xC3\xA9\0", 3), ChaineN::kCodageUTF8, u"é"},
      // A sequence cut short by the end of the data.
      {"a\xE2", ChaineN::kCodageUTF8, nullptr},
      {"a\xE2\x82", ChaineN::kCodageUTF8, nullptr},
      {std::string("\x00\x41\x00\x00", 4), ChaineN::kCodageUTF16BE, u"A"},
      {std::string("\x41\x00\x00", 3), ChaineN::kCodageUTF16LE, nullptr},
      {std::string("\xE9\0", 2), ChaineN::kCodageWinLatin1, u"é"},
  };
  for (auto const& c : cas) {
    // The buffer lends exactly the bytes of the case, so a read past them is seen.
    auto copie = std::make_unique<char[]>(c.octets.size() + 1);
    // make_unique fills the array with zeros, so reading one byte too many would find a terminator
    // and turn an expected failure into a success.
    std::copy(c.octets.begin(), c.octets.end(), copie.get());
    ulx::TamponMemoire flux(copie.get(), static_cast<long>(c.octets.size()));
    ChaineN chaine("x", ChaineN::kCodageUTF8);
    if (c.texte) {
      ConvertisseurPourCodage(c.codage).DeConv(chaine, flux);
      EXPECT_EQ(U(chaine), std::u16string(u"x") + c.texte);
    } else {
      EXPECT_THROW(ConvertisseurPourCodage(c.codage).DeConv(chaine, flux), ulx::exceptions::OperationInvalide);
      EXPECT_EQ(U(chaine), u"x") << "the string keeps its text";
    }
  }
}

}  // namespace

namespace {

TEST(ChaineNFlux, TextsThroughARealFile) {
  QTemporaryDir dossier;
  UniChemin const chemin(dossier.filePath("textes"));
  for (auto codage : {ulx::ChaineN::kCodageUTF8, ulx::ChaineN::kCodageUTF16BE, ulx::ChaineN::kCodageWinLatin1}) {
    {
      // The inner block closes the file, so its bytes are written out before it is opened for
      // reading.
      ulx::Fichier fichier(chemin, ulx::Fichier::kEcriture, codage);
      EXPECT_EQ(N(u"été").Ecris(fichier, codage), 0u);
      // The exact offset depends on the coding: "été" and its zero take 6 bytes in UTF-8, 8 in
      // UTF-16BE and 4 in WinLatin1.
      EXPECT_GT(N(u"€").Ecris(fichier, codage), 0u);
    }
    ulx::Fichier fichier(chemin, ulx::Fichier::kLecture, codage, true);
    ChaineN premier;
    ChaineN second;
    premier.Lis(fichier, codage);
    second.Lis(fichier, codage);
    EXPECT_EQ(U(premier), u"été") << codage;
    EXPECT_EQ(U(second), u"€") << codage;
    EXPECT_THROW(second.Lis(fichier, codage), ulx::exceptions::OperationInvalide) << codage;
  }
}

}  // namespace
