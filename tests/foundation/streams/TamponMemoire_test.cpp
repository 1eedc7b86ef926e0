// Tests of the memory buffer: growth, positions beyond the end, lent storage, reads that
// stop at the end of the data.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "OutilsFichiersTest.h"
#include "TamponMemoire.h"
#include "UniChemin.h"

using ulx::TamponMemoire;

namespace {

// The tests follow three numbers of a TamponMemoire: its capacity, the size of its data and its
// current position. Writes and moves of the position may enlarge the storage, and a write also
// sets the size to its own end, while reads stop at that size. The storage may be the buffer's
// own, lent by the caller or shared with another buffer, and the tests compare raw pointers to see
// when it is replaced. A pointer taken from the buffer is therefore good only until the next
// growth.
std::string Donnees(TamponMemoire const& tampon) {
  return std::string(reinterpret_cast<char const*>(tampon.PreteDonneesBrutes()), tampon.DonneTaille());
}

TEST(TamponMemoire, CroitParDoublementAuDelaDeLaFinEcrite) {
  struct Cas {
    char const* nom;
    unsigned long capaciteInitiale;
    std::function<void(TamponMemoire&)> ecris;
    std::int64_t capacite;
    std::uint64_t taille;
  };
  // Writes n bytes in a single call, whereas unParUn below makes n calls; both must follow the
  // same growth rule.
  auto const octets = [](unsigned long n) { return [n](TamponMemoire& t) { t.Mets(std::string(n, 'x').c_str(), n); }; };
  auto const unParUn = [](int n) {
    return [n](TamponMemoire& t) {
      for (int i = 0; i < n; ++i) {
        t.Mets(static_cast<unsigned char>('a' + i));
      }
    };
  };
  // The capacity doubles until it is greater than the written end, not just equal: with 4, three
  // bytes stay at 4, the fourth leads to 8, and eight at once lead to 16. This keeps a byte free
  // behind the data. A capacity of 0 counts as 1, hence 2 for one byte and 4 for three.
  Cas const cas[] = {
      {"trois octets seuls", 4, unParUn(3), 4, 3},   {"le quatrième octet seul", 4, unParUn(4), 8, 4},
      {"cinq octets d'un coup", 4, octets(5), 8, 5}, {"huit octets d'un coup", 4, octets(8), 16, 8},
      {"capacité 0, un octet", 0, unParUn(1), 2, 1}, {"capacité 0, trois octets d'un coup", 0, octets(3), 4, 3},
      {"capacité 0, rien", 0, octets(0), 1, 0},
  };
  for (auto const& c : cas) {
    TamponMemoire tampon(c.capaciteInitiale);
    c.ecris(tampon);
    EXPECT_EQ(tampon.DonneCapacite(), c.capacite) << c.nom;
    EXPECT_EQ(tampon.DonneTaille(), c.taille) << c.nom;
    EXPECT_EQ(tampon.DonnePosition(), c.taille) << c.nom;
  }
}

TEST(TamponMemoire, PositionnerAuDelaDuStockageLeFaitCroitreSansChangerLaTaille) {
  TamponMemoire tampon(8);
  tampon.Mets("abc", 3);
  tampon.Positionne(10);
  // A position beyond the storage asks for 1.3 times itself, 10 * 1.3 = 13, instead of doubling.
  // The size stays 3 because nothing was written there.
  EXPECT_EQ(tampon.DonneCapacite(), 13);
  EXPECT_EQ(tampon.DonneTaille(), 3u);
  EXPECT_EQ(tampon.DonnePosition(), 10u);
  // 1.3 times a small position is the position itself: the storage still reaches past it.
  for (unsigned long position : {0ul, 1ul, 2ul, 3ul}) {
    TamponMemoire vide(0);
    vide.Positionne(position);
    EXPECT_GT(vide.DonneCapacite(), static_cast<std::int64_t>(position)) << position;
    EXPECT_STREQ(vide.PreteOctets() + position, "");
  }
}

// A position or a write end that no storage can reach fails as the allocation would, before
// the buffer changes; the buffer then goes on as before.
TEST(TamponMemoire, UneFinHorsDePorteeEchoueSansRienChanger) {
  struct Cas {
    char const* nom;
    std::function<void(TamponMemoire&)> action;
  };
  auto const positionne = [](unsigned long position) {
    return [position](TamponMemoire& t) { t.Positionne(position); };
  };
  // Each case overflows at another step. ULONG_MAX / 10 * 8 is itself in range, but 1.3 times it
  // is about 1.04 times the maximum. In the last case the end 3 + ULONG_MAX - 1 wraps round to 1,
  // which would seem to fit in 8 bytes; the check must come before any copy, as "x" has nowhere
  // near that many bytes.
  Cas const cas[] = {
      {"la dernière position", positionne(ULONG_MAX)},
      {"l'avant-dernière position", positionne(ULONG_MAX - 1)},
      {"une position dont la croissance déborde", positionne(ULONG_MAX / 10 * 8)},
      {"une écriture dont la fin déborde", [](TamponMemoire& t) { t.Mets("x", ULONG_MAX - 1); }},
  };
  for (auto const& c : cas) {
    TamponMemoire tampon(8);
    tampon.Mets("abc", 3);
    unsigned char* const stockage = tampon.PreteDonneesBrutes();
    EXPECT_THROW(c.action(tampon), std::bad_alloc) << c.nom;
    EXPECT_EQ(tampon.DonnePosition(), 3u) << c.nom;
    EXPECT_EQ(tampon.DonneTaille(), 3u) << c.nom;
    EXPECT_EQ(tampon.DonneCapacite(), 8) << c.nom;
    EXPECT_EQ(tampon.PreteDonneesBrutes(), stockage) << c.nom;
    tampon.Mets(static_cast<unsigned char>('d'));
    EXPECT_EQ(Donnees(tampon), "abcd") << c.nom;
  }
}

TEST(TamponMemoire, UneEcritureFinitLesDonneesASaPropreFin) {
  TamponMemoire tampon(16);
  tampon.Mets("abcde", 5);
  // The write covers positions 1 and 2, so the data ends at 3 and the old "de" is dropped.
  tampon.Positionne(1);
  tampon.Mets("XY", 2);
  EXPECT_EQ(tampon.DonneTaille(), 3u);
  EXPECT_EQ(Donnees(tampon), "aXY");
}

TEST(TamponMemoire, UnStockagePreteEstQuitteAuPremierAgrandissement) {
  char preteur[4] = {'0', '0', '0', '0'};
  {
    // A lent block of length 0 has no room at all: the first write must already move to storage of
    // the buffer's own, leaving the lender's zeros alone.
    TamponMemoire tampon(preteur, 0);
    tampon.Vide();
    tampon.Mets(static_cast<unsigned char>('a'));
    tampon.Mets(static_cast<unsigned char>('b'));
    tampon.Mets(static_cast<unsigned char>('c'));
    EXPECT_EQ(std::string(preteur, 4), "0000");
  }
  TamponMemoire tampon(preteur, 4);
  // A lent block starts with its whole length as data; going back to the start makes the writes
  // land in the lender's bytes.
  tampon.PositionneAuDebut();
  tampon.Mets(static_cast<unsigned char>('a'));
  tampon.Mets(static_cast<unsigned char>('b'));
  tampon.Mets(static_cast<unsigned char>('c'));
  EXPECT_EQ(std::string(preteur, 4), "abc0");
  EXPECT_EQ(reinterpret_cast<char*>(tampon.PreteDonneesBrutes()), preteur);
  // The fourth byte makes the end reach the capacity of 4, so "abc" is copied to new storage of 8
  // first and "d" goes only there. From then on the lender no longer sees any change.
  tampon.Mets(static_cast<unsigned char>('d'));
  EXPECT_EQ(tampon.DonneCapacite(), 8);
  EXPECT_NE(reinterpret_cast<char*>(tampon.PreteDonneesBrutes()), preteur);
  EXPECT_EQ(std::string(preteur, 4), "abc0");
  EXPECT_EQ(Donnees(tampon), "abcd");
}

TEST(TamponMemoire, LeTestePreteEstToujoursTermine) {
  TamponMemoire tampon(16);
  tampon.Mets("abc", 3);
  EXPECT_STREQ(tampon.PreteOctets(), "abc");

  // A lent block read to its end has no spare byte for the zero.
  char preteur[3] = {'x', 'y', 'z'};
  TamponMemoire prete(preteur, 3);
  unsigned char lus[3];
  EXPECT_EQ(prete.Donne(3, lus), 3u);
  // The zero cannot be put at preteur[3], which is outside the array, so the terminated text has
  // to come from elsewhere while the lent bytes stay as they were.
  EXPECT_STREQ(prete.PreteOctets(), "xyz");
  EXPECT_EQ(std::string(preteur, 3), "xyz");

  TamponMemoire copie(prete);
  copie.PositionneALaFin();
  EXPECT_STREQ(copie.PreteOctets(), "xyz");
}

TEST(TamponMemoire, LaLectureNeDepassePasLaFinDesDonnees) {
  TamponMemoire tampon(16);
  tampon.Mets("ab", 2);
  tampon.PositionneAuDebut();
  EXPECT_EQ(tampon.Donne(), 'a');
  EXPECT_FALSE(tampon.EstALaFin());
  EXPECT_EQ(tampon.Donne(), 'b');
  EXPECT_TRUE(tampon.EstALaFin());
  // Past the end Donne gives 0 and does not move. A zero byte in the data reads the same, so
  // EstALaFin is needed to tell them apart.
  EXPECT_EQ(tampon.Donne(), 0);
  EXPECT_EQ(tampon.DonnePosition(), 2u);

  unsigned char lus[8] = {};
  tampon.PositionneAuDebut();
  EXPECT_EQ(tampon.Donne(8, lus), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(lus), 2), "ab");

  tampon.PositionneAuDebut();
  // Gives the address of the bytes in the storage itself, without a copy, and moves past them. If
  // fewer bytes are left than asked, it gives null and the position stays.
  unsigned char const* enPlace = tampon.PtrEtAvance(2);
  ASSERT_NE(enPlace, nullptr);
  EXPECT_EQ(enPlace, tampon.PreteDonneesBrutes());
  EXPECT_EQ(tampon.DonnePosition(), 2u);
  EXPECT_EQ(tampon.PtrEtAvance(1), nullptr);
  EXPECT_EQ(tampon.DonnePosition(), 2u);
}

TEST(TamponMemoire, ViderGardeLeStockage) {
  TamponMemoire tampon(4);
  tampon.Mets("abc", 3);
  unsigned char* const stockage = tampon.PreteDonneesBrutes();
  tampon.Vide();
  tampon.Mets(static_cast<unsigned char>('z'));
  EXPECT_EQ(tampon.DonneTaille(), 1u);
  EXPECT_EQ(tampon.PreteDonneesBrutes(), stockage);
}

TEST(TamponMemoire, EcrireSesPropresOctetsEnGrandissant) {
  TamponMemoire tampon(4);
  tampon.Mets("abc", 3);
  // The source lies in the storage that this write outgrows (an end of 6 for a capacity of 4). The
  // old storage must stay alive until its bytes have been copied.
  tampon.Mets(reinterpret_cast<char const*>(tampon.PreteDonneesBrutes()), 3);
  EXPECT_EQ(Donnees(tampon), "abcabc");
}

TEST(TamponMemoire, CopiesProfondesEtPartagees) {
  TamponMemoire tampon(8);
  tampon.Mets("abc", 3);
  TamponMemoire copie(tampon);
  copie.PositionneAuDebut();
  copie.Mets(static_cast<unsigned char>('X'));
  EXPECT_EQ(Donnees(tampon), "abc");
  EXPECT_EQ(copie.DonneCapacite(), 8);

  // Shares the storage but has its own position, starting at 0. The write of "Y" fits in the
  // capacity of 8, so it stays in the shared bytes and tampon sees it.
  auto partage = tampon.CopieEnPartageantDonnees();
  EXPECT_EQ(partage->DonneTaille(), 3u);
  EXPECT_EQ(partage->DonnePosition(), 0u);
  EXPECT_EQ(partage->DonneCapacite(), 8);
  partage->Mets(static_cast<unsigned char>('Y'));
  EXPECT_EQ(tampon.PreteDonneesBrutes()[0], 'Y');
}

TEST(TamponMemoire, UnFichierEntierSuiviDUnZero) {
  QTemporaryDir dossier;
  QString const chemin = dossier.filePath("f.bin");
  QByteArray const contenu("a\0b\xff", 4);
  EcrisFichier(chemin, contenu);
  // The braces are needed: with parentheses this line would declare a function taking a UniChemin
  // named chemin.
  TamponMemoire tampon{UniChemin(chemin)};
  EXPECT_EQ(tampon.DonneTaille(), 4u);
  EXPECT_EQ(tampon.DonnePosition(), 0u);
  // Compares one byte beyond the size, the zero placed after the file's content.
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(tampon.PreteDonneesBrutes()), 5), contenu + '\0');

  EcrisFichier(dossier.filePath("vide"), QByteArray());
  // A folder reads as no file, whatever size its end gives.
  ASSERT_TRUE(QDir(dossier.path()).mkdir("dossier"));
  // The three cases give the same empty buffer and no exception, so a caller who must tell a
  // missing file from an empty one has to test for it separately.
  for (QString const& nom : {QString("vide"), QString("absent"), QString("dossier")}) {
    TamponMemoire lu{UniChemin(dossier.filePath(nom))};
    EXPECT_EQ(lu.DonneTaille(), 0u) << nom.toStdString();
    EXPECT_STREQ(lu.PreteOctets(), "") << nom.toStdString();
  }
}

}  // namespace
