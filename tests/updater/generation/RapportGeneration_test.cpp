// The generator's report table: widths, grouping separators and compression rates.
#include <gtest/gtest.h>

#include "RapportGeneration.h"

namespace {

using Action = ControleurMiseAJour::Action;

// The kind is given as a plain number and cast unchecked; the tables expected below show 1 as
// DetruitFichier, 2 as DetruitRepertoire, 3 as Difference, 4 as CreeRepertoire and 5 as
// CreeFichier.
Action CreeAction(int type, QString const& nom, int initiale, int finale, int patch) {
  Action action;
  action.type = static_cast<Action::eActions>(type);
  action.nom = nom;
  action.tailleInitiale = initiale;
  action.tailleFinale = finale;
  action.taillePatch = patch;
  return action;
}

// A column is as wide as its longest text, plus one space on both sides. With no rows the titles
// decide: "Action" has 6 characters, hence 8 dashes.
QString const kSeparateur =
    QStringLiteral("+--------+---------+-----------------+-----------------+-----------------+-------------+");
QString const kBlanc =
    QStringLiteral("|        |         |                 |                 |                 |             |");
QString const kEntete =
    QStringLiteral("| Action | Fichier | Taille initiale | Taille finale   | Taille patch    | Compression |");

}  // namespace

// The separator that ends the header and the one that ends the table are both written even with
// nothing between them, hence two in a row.
TEST(GenerateurRapport, NoActionGivesHeaderBlockAndClosingSeparator) {
  EXPECT_EQ(RapportGeneration::DonneLignes({}),
            QStringList({kSeparateur, kBlanc, kEntete, kBlanc, kSeparateur, kSeparateur}));
}

// A separator is written where the kind changes, so the two Difference rows share one block. Rates
// are 1 - patch / final size: 25 for 100 gives 75 %, 40 for 10 gives -300 %. A final size of 0
// gives 0.00 % instead of a division by zero.
TEST(GenerateurRapport, RowsAreGroupedByKindAndAligned) {
  QStringList const lignes = RapportGeneration::DonneLignes({
      CreeAction(1, "a", 7, 0, 0),
      CreeAction(3, "b", 100, 100, 25),
      CreeAction(3, "c", 5, 10, 40),
      CreeAction(5, "d", 0, 3, 3),
  });
  QStringList const attendu = {
      "+----------------+---------+-----------------+-----------------+-----------------+-------------+",
      "|                |         |                 |                 |                 |             |",
      "| Action         | Fichier | Taille initiale | Taille finale   | Taille patch    | Compression |",
      "|                |         |                 |                 |                 |             |",
      "+----------------+---------+-----------------+-----------------+-----------------+-------------+",
      "+----------------+---------+-----------------+-----------------+-----------------+-------------+",
      "| DetruitFichier | a       |               7 |               0 |               0 |      0.00 % |",
      "+----------------+---------+-----------------+-----------------+-----------------+-------------+",
      "| Difference     | b       |             100 |             100 |              25 |     75.00 % |",
      "| Difference     | c       |               5 |              10 |              40 |   -300.00 % |",
      "+----------------+---------+-----------------+-----------------+-----------------+-------------+",
      "| CreeFichier    | d       |               0 |               3 |               3 |      0.00 % |",
      "+----------------+---------+-----------------+-----------------+-----------------+-------------+",
  };
  EXPECT_EQ(lignes, attendu);
}

TEST(GenerateurRapport, LongPathsAndNumbersWidenTheirColumns) {
  QString const nom(40, u'n');
  // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  QStringList const lignes =
      RapportGeneration::DonneLignes({CreeAction(2, nom, -2147483647 - 1, 0, 0), CreeAction(4, "x/", 0, 0, 0)});
  // Five header lines, then separator, row, separator, row, separator. The assertion stops the
  // test before the indexes below could run past the end.
  ASSERT_EQ(lignes.size(), 10);
  // "DetruitRepertoire" is 17 units, the path 40, the sizes stay 15 (11 with the sign).
  EXPECT_EQ(lignes[0], "+-" + QString(17, u'-') + "-+-" + QString(40, u'-') + "-+-" + QString(15, u'-') + "-+-" +
                           QString(15, u'-') + "-+-" + QString(15, u'-') + "-+-" + QString(11, u'-') + "-+");
  EXPECT_EQ(lignes[6],
            "| DetruitRepertoire | " + nom + " |     -2147483648 |               0 |               0 |      0.00 % |");
  EXPECT_EQ(lignes[8], "| CreeRepertoire    | " + QString("x/").leftJustified(40) +
                           " |               0 |               0 |               0 |      0.00 % |");
}

TEST(GenerateurRapport, CompressionRate) {
  // The rate keeps two decimals, and a final size of 0 or less gives 0.00 %.
  struct Cas {
    int patch, finale;
    char const* attendu;
  } const cas[] = {{25, 100, "75.00 %"},
                   {0, 0, "0.00 %"},
                   {5, -1, "0.00 %"},
                   {1, 3, "66.67 %"},
                   {200, 100, "-100.00 %"},
                   // Exact binary ties round to even.
                   {7, 32, "78.12 %"},
                   {27, 32, "15.62 %"},
                   {31, 32, "3.12 %"},
                   {29, 32, "9.38 %"},
                   {33, 32, "-3.12 %"}};
  for (Cas const& c : cas) {
    EXPECT_EQ(RapportGeneration::DonneTauxCompression(c.patch, c.finale), QString::fromLatin1(c.attendu));
  }
  EXPECT_EQ(RapportGeneration::DonneLigneProgression(3, 12), "GenerateurMiseAJour::PriseProgression( 3 / 12 )");
}
