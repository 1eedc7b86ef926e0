// Tests of the black box: inactive, without a file, always the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "BoiteNoire.h"

namespace {

// The process first moves into an empty temporary folder, so a file created under a relative name
// would show up in the last check.
TEST(BoiteNoire, InactiveSansFichierEtToujoursLaMeme) {
  QTemporaryDir dossier;
  QString const ancien = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dossier.path()));
  JournalAbs* const boite = PreteBoiteNoire();
  ASSERT_NE(boite, nullptr);
  EXPECT_EQ(PreteBoiteNoire(), boite);
  EXPECT_FALSE(boite->journaliseDialogues);
  EXPECT_FALSE(boite->AjouteEntree(UniChaine(QStringLiteral("PaletteCtrlQt::DonneTexteurCourant()")), true, true));
  // A box can be borrowed again after it was destroyed; the second destruction leaves none behind
  // for later tests.
  DetruitBoiteNoire();
  EXPECT_NE(PreteBoiteNoire(), nullptr);
  DetruitBoiteNoire();
  EXPECT_TRUE(QDir(dossier.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  // The working directory belongs to the whole process, so it is restored before the temporary
  // folder goes away.
  QDir::setCurrent(ancien);
}

TEST(BoiteNoire, InitialisationsSansEffet) {
  UniChemin const chemin(QStringLiteral("boite.txt"));
  EXPECT_FALSE(InitBoiteNoireAvecContournement(chemin, kUniChaineNulle));
  EXPECT_FALSE(InitBoiteNoireAvecContournementSurBureau(chemin, kUniChaineNulle));
  EXPECT_FALSE(InitBoiteNoireEnForcant(chemin, true));
  EXPECT_FALSE(InitBoiteNoireEnForcant(chemin));
  // Of these six calls only this one, with true as its last argument, answers true.
  EXPECT_TRUE(InitBoiteNoireAvecChemin(chemin, kUniChaineNulle, true));
  EXPECT_FALSE(InitBoiteNoireAvecChemin(chemin, kUniChaineNulle, false));
}

}  // namespace
