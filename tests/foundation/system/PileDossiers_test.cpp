// The pile of a walk's folders: paths relative to the top, a bounded number of descriptors
// whatever the depth, and a folder moved away during the walk noticed when the walk climbs
// back through "..".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

#include "Descripteur.h"
#include "OutilsDescripteursTest.h"
#include "OutilsFichiersTest.h"
#include "PileDossiers.h"
#include "RoutinesDescripteur.h"

namespace {

using outils_descripteurs::OuvreDossier;
using outils_descripteurs::Tmpfs;

constexpr int kProfondeur = PileDossiers::kNiveauxOuverts + 20;

int CompteDescripteurs() {
  QDir const fd(QStringLiteral("/proc/self/fd"));
  return int(fd.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

class PileDossiersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString chemin = tmpfs.Chemin("n");
    for (int i = 1; i < kProfondeur; ++i) {
      chemin += "/n";
    }
    EcrisFichier(chemin + "/fond", "");
    haut = OuvreDossier(tmpfs.Chemin());
    ASSERT_TRUE(haut.EstOuvert());
  }

  // Down to the deepest level, each folder listed on the way.
  void Descends(PileDossiers& pile) {
    int const dossiers[1] = {haut.Donne()};
    ASSERT_EQ(pile.Commence(dossiers), 0);
    for (int i = 0; i < kProfondeur; ++i) {
      Descripteur sous = RoutinesDescripteur::OuvreDans(pile.DonneDossier(0), "n", O_RDONLY | O_DIRECTORY);
      ASSERT_TRUE(sous.EstOuvert());
      ASSERT_EQ(pile.Ajoute("n", &sous), 0);
    }
  }

  Tmpfs tmpfs;
  Descripteur haut;
};

TEST_F(PileDossiersTest, NamesPathsFromTheTopAndHoldsFewDescriptors) {
  int const avant = CompteDescripteurs();
  PileDossiers pile(1);
  Descends(pile);
  ASSERT_EQ(pile.DonneProfondeur(), kProfondeur);
  EXPECT_LE(CompteDescripteurs() - avant, PileDossiers::kNiveauxOuverts + 1);
  QByteArray attendu = "n";
  for (int i = 1; i < kProfondeur; ++i) {
    attendu += "/n";
  }
  EXPECT_EQ(pile.DonneChemin(QByteArray()), attendu);
  EXPECT_EQ(pile.DonneChemin("fond"), attendu + "/fond");
  QByteArray nom;
  EXPECT_TRUE(pile.DonneProchainNom(nom));
  EXPECT_EQ(nom, "fond");
  EXPECT_FALSE(pile.DonneProchainNom(nom));

  // Climbing back: every level gets its own folder again.
  while (pile.DonneProfondeur() > 0) {
    ASSERT_EQ(pile.Enleve(), 0) << pile.DonneProfondeur();
    struct stat etat;
    ASSERT_EQ(::fstat(pile.DonneDossier(0), &etat), 0);
    EXPECT_EQ(etat.st_ino, pile.DonneEtat(0).st_ino);
  }
  EXPECT_EQ(pile.DonneChemin(QByteArray()), ".");
  EXPECT_EQ(CompteDescripteurs(), avant);
}

TEST_F(PileDossiersTest, AFolderMovedAwayMeanwhileEndsTheClimb) {
  PileDossiers pile(1);
  Descends(pile);
  // The third level moves out from under the second, whose descriptor is closed by now.
  ASSERT_EQ(::rename(tmpfs.Octets("n/n/n").constData(), tmpfs.Octets("ailleurs").constData()), 0);
  int erreur = 0;
  while (erreur == 0 && pile.DonneProfondeur() > 0) {
    erreur = pile.Enleve();
  }
  EXPECT_EQ(erreur, PileDossiers::kErreurDossierDeplace);
  EXPECT_EQ(pile.DonneProfondeur(), 2);
}

}  // namespace
