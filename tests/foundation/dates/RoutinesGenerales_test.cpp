// Tests of the profiling marks and the foundation's small helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Profilage.h"
#include "RoutinesGenerales.h"

namespace {

// Checks that the profiling calls have no effect in this build, then runs the small helpers for
// memory sizes, conversion, tokens and paths on known values. Output buffers are filled with X
// before the call, so a missing terminator or an octet written too far shows up. In the token test
// the calls depend on each other, as a shared cursor carries the position from one to the next.
TEST(Profilage, JamaisActifDansCetteConstruction) {
  EXPECT_FALSE(DonneSiPeutProfiler());
  EXPECT_EQ(TermineTempsPourProfilage(3), -1);
  DebuteTempsPourProfilage(3);
  EXPECT_EQ(TermineTempsPourProfilage(3), -1);
  // The object is named so that it lives to the end of the test; its construction and its
  // destruction both run with profiling off.
  StJournal const marque("portee");
}

TEST(RoutinesGenerales, LangueEtMemoire) {
  EXPECT_EQ(QString(DonneLangueApplicationCourante()), QStringLiteral("fr"));
  // A negative count is read as unsigned 64-bit: -1 becomes 2^64 - 1, which rounds to 2^64 as a
  // double, and divided by 2^30 gives 2^34.
  EXPECT_EQ(DonneGoSelonOctets(-1), 17179869184.0);
  EXPECT_EQ(DonneGoSelonOctets(3LL << 30), 3.0);
  EXPECT_EQ(DonneGoSelonOctets(0), 0.0);
  EXPECT_GT(DonneMemCentraleEnGo(), 0.0);
}

TEST(RoutinesGenerales, ConversionDansUnTampon) {
  struct Cas {
    char const* nom;
    char const* source;
    int longueur;
    UniChaine::eCodage codageSource;
    int taille;
    UniChaine::eCodage codageDestination;
    std::string attendu;  // with its terminator; "" when nothing is written
  };
  // A length of -1 reads the source up to its zero. The size includes the terminator, so 4 leaves
  // room for "abc" and 1 for the terminator alone. The expected strings carry a count because
  // their last octet is that zero.
  Cas const cas[] = {
      {"utf-8 vers cp1252", "\xc3\xa9t\xc3\xa9", -1, UniChaine::kCodageUTF8, 16, UniChaine::kCodageWinLatin1,
       std::string("\xe9t\xe9\0", 4)},
      {"longueur donnee", "abcdef", 3, UniChaine::kCodageWinLatin1, 16, UniChaine::kCodageUTF8,
       std::string("abc\0", 4)},
      {"coupe a la taille", "abcdef", -1, UniChaine::kCodageWinLatin1, 4, UniChaine::kCodageUTF8,
       std::string("abc\0", 4)},
      {"un seul octet", "abcdef", -1, UniChaine::kCodageWinLatin1, 1, UniChaine::kCodageUTF8, std::string("\0", 1)},
      {"taille nulle", "abc", -1, UniChaine::kCodageWinLatin1, 0, UniChaine::kCodageUTF8, ""},
      {"taille negative", "abc", -1, UniChaine::kCodageWinLatin1, -5, UniChaine::kCodageUTF8, ""},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<char> tampon(32, 'X');
    ConvertionUniChaine(c.source, c.longueur, c.codageSource, tampon.data(), c.taille, c.codageDestination);
    EXPECT_EQ(std::string(tampon.data(), c.attendu.size()), c.attendu);
    // The octet after the terminator must be untouched. For a zero or negative size the expected
    // text is empty, so this line alone checks that nothing was written.
    EXPECT_EQ(tampon[c.attendu.size()], 'X');
  }
}

TEST(RoutinesGenerales, JetonsSuccessifs) {
  struct Cas {
    char const* texte;
    char separateur;
    char fin;
    std::vector<std::pair<std::string, bool>> jetons;
    std::size_t resteALaFin;  // where the cursor stops
  };
  // An empty token between two separators still returns true. The end character is not passed: in
  // "a,b;" the cursor stops on it at 3, and a further call gives an empty token and false without
  // moving.
  Cas const cas[] = {
      {"a,b;", ',', ';', {{"a", true}, {"b", true}, {"", false}}, 3},
      {"a,,b;x", ',', ';', {{"a", true}, {"", true}, {"b", true}, {"", false}}, 4},
      {";", ',', ';', {{"", false}}, 0},
      // Without the end character the text's zero byte ends it.
      {"a,b", ',', ';', {{"a", true}, {"b", true}, {"", false}, {"", false}}, 3},
      {"", ',', ';', {{"", false}}, 0},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.texte);
    char const* curseur = c.texte;
    for (auto const& [jeton, avance] : c.jetons) {
      // The function is given no size, so the buffer must be large enough for the longest token
      // and its terminator.
      char tampon[16];
      std::memset(tampon, 'X', sizeof tampon);
      EXPECT_EQ(DonneProchainJeton(&curseur, c.separateur, c.fin, tampon), avance);
      EXPECT_EQ(std::string(tampon), jeton);
    }
    EXPECT_EQ(static_cast<std::size_t>(curseur - c.texte), c.resteALaFin);
  }
}

TEST(RoutinesGenerales, CheminDansUnDossier) {
  struct Cas {
    char const* dossier;
    char const* nom;
    char const* chemin;
  };
  // A single separator is kept at the junction when both sides bring one, and none is put before
  // the name when the folder is empty.
  Cas const cas[] = {
      {"/opt/calvoria", "Programmes64", "/opt/calvoria/Programmes64"},
      {"/opt/calvoria/", "/Programmes64", "/opt/calvoria/Programmes64"},
      {"", "nom", "nom"},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(QString(RoutinesGenerales::DonneCheminPourTypRep(QString::fromLatin1(c.dossier),
                                                               UniChemin(QString::fromLatin1(c.nom)))),
              QString::fromLatin1(c.chemin));
  }
}

}  // namespace
