// How the patch applier writes its new file: beside the target, renamed over it, never
// through a link standing there, keeping what a replaced regular file had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BsDiff.h"
#include "BsDiffOutils_test.h"
#include "BsPatch.h"

namespace {

QByteArray const kNouveau = "le contenu que le patch construit";

class BsPatchEcriture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier.isValid() && dehors.isValid());
    patch = dossier.filePath("patch");
    // Built from an empty old file: every byte from the extra block.
    EcrisFichier(patch, CreePatch(kNouveau.size(), EncodeTriplets({{0, kNouveau.size(), 0}}), "", kNouveau));
  }

  struct stat Etat(QString const& chemin) {
    struct stat etat {};
    EXPECT_EQ(::lstat(QFile::encodeName(chemin).constData(), &etat), 0) << chemin.toStdString();
    return etat;
  }

  // The folder holds only these names: nothing was left beside the target.
  void AttendsSeulement(QStringList noms) {
    QStringList presents =
        QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    presents.sort();
    noms.sort();
    EXPECT_EQ(presents, noms);
  }

  QTemporaryDir dossier;
  QTemporaryDir dehors;
  QString patch;
};

TEST_F(BsPatchEcriture, ALinkAtTheTargetIsReplacedAndItsTargetNeverWritten) {
  struct Lien {
    char const* nom;
    QString cible;
  } const liens[] = {
      {"dedans", dossier.filePath("voisin")},
      {"dehors", dehors.filePath("voisin")},
  };
  for (Lien const& lien : liens) {
    EcrisFichier(lien.cible, "à garder");
    QString const cible = dossier.filePath(lien.nom);
    ASSERT_TRUE(QFile::link(lien.cible, cible));
    EXPECT_EQ(AppliquePatch(kCheminFichierVide, cible, patch), kBsPatchReussi) << lien.nom;
    EXPECT_TRUE(S_ISREG(Etat(cible).st_mode)) << lien.nom;
    EXPECT_EQ(LisFichier(cible), kNouveau) << lien.nom;
    EXPECT_EQ(LisFichier(lien.cible), "à garder") << lien.nom;
  }
  AttendsSeulement({"patch", "voisin", "dedans", "dehors"});
}

TEST_F(BsPatchEcriture, AReplacedRegularFileKeepsItsModeOwnerAndGroup) {
  QString const cible = dossier.filePath("programme");
  EcrisFichier(cible, "ancien");
  ASSERT_EQ(::chown(QFile::encodeName(cible).constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(cible).constData(), 02751), 0);
  // A second name of the old file shows that the new one is another file, not rewritten.
  ASSERT_EQ(::link(QFile::encodeName(cible).constData(), QFile::encodeName(dossier.filePath("autre-nom")).constData()),
            0);
  struct stat const avant = Etat(cible);

  EXPECT_EQ(AppliquePatch(kCheminFichierVide, cible, patch), kBsPatchReussi);
  struct stat const apres = Etat(cible);
  EXPECT_EQ(apres.st_mode, avant.st_mode);
  EXPECT_EQ(apres.st_uid, avant.st_uid);
  EXPECT_EQ(apres.st_gid, avant.st_gid);
  EXPECT_NE(apres.st_ino, avant.st_ino);
  EXPECT_EQ(LisFichier(cible), kNouveau);
  EXPECT_EQ(LisFichier(dossier.filePath("autre-nom")), "ancien");
  AttendsSeulement({"patch", "programme", "autre-nom"});
}

TEST_F(BsPatchEcriture, ANewFileTakesTheUsualPermissions) {
  mode_t const masque = ::umask(022);
  QString const cible = dossier.filePath("neuf");
  EXPECT_EQ(AppliquePatch(kCheminFichierVide, cible, patch), kBsPatchReussi);
  ::umask(masque);
  EXPECT_EQ(Etat(cible).st_mode & 07777, mode_t(0644));
  EXPECT_EQ(LisFichier(cible), kNouveau);
}

TEST_F(BsPatchEcriture, AFailedWriteLeavesNothingBeside) {
  // A folder cannot be replaced by a file.
  QString const cible = dossier.filePath("dossier");
  ASSERT_TRUE(QDir().mkdir(cible));
  EXPECT_EQ(AppliquePatch(kCheminFichierVide, cible, patch), kBsPatchEcritureNouveau);
  EXPECT_TRUE(QFileInfo(cible).isDir());
  // A target in a missing folder.
  EXPECT_EQ(AppliquePatch(kCheminFichierVide, dossier.filePath("absent/neuf"), patch), kBsPatchEcritureNouveau);
  AttendsSeulement({"patch", "dossier"});
}

}  // namespace
