// How the patch applier writes its new file, on paths and on descriptors alike: beside the
// target, renamed over it, never through a link standing there, keeping what a replaced
// regular file had (on descriptors, the old file that was opened).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include "BsDiffOutils_test.h"
#include "BsPatch.h"
#include "Descripteur.h"
#include "FichierEntier.h"

namespace {

QByteArray const kNouveau = "le contenu que le patch construit";

// The applier's entries: paths; the folder's and the patch's descriptors from an empty old
// file; the same with the old file's descriptor, opened before another file takes its name.
enum class eForme { kChemins, kDescripteurs, kAncienOuvert };

char const* NomForme(eForme forme) {
  switch (forme) {
    case eForme::kChemins:
      return "Chemins";
    case eForme::kDescripteurs:
      return "Descripteurs";
    case eForme::kAncienOuvert:
      return "AncienOuvert";
  }
  return "";
}

void PrintTo(eForme forme, std::ostream* sortie) {
  *sortie << NomForme(forme);
}

class BsPatchEcriture : public ::testing::TestWithParam<eForme> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier.isValid() && dehors.isValid());
    patch = dossier.filePath("patch");
    // Built from an empty old file: every byte from the extra block.
    EcrisFichier(patch, CreePatch(kNouveau.size(), EncodeTriplets({{0, kNouveau.size(), 0}}), "", kNouveau));
  }

  struct stat Etat(QString const& chemin) {
    return EtatSansSuivre(chemin);
  }
  void AttendsSeulement(QStringList const& noms) { ::AttendsSeulement(dossier.path(), noms); }

  // The new file at cible, from an empty old file, or in the last form from the regular file
  // found there (the patch adds no old byte), which another file then replaces.
  eResultatBsPatch Ecris(QString const& cible) {
    if (GetParam() == eForme::kChemins) {
      return AppliquePatch(kCheminFichierVide, cible, patch);
    }
    Descripteur ancien;
    struct stat etat;
    if (GetParam() == eForme::kAncienOuvert) {
      ancien =
          Descripteur(::open(QFile::encodeName(cible).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (ancien.EstOuvert() && (::fstat(ancien.Donne(), &etat) != 0 || !S_ISREG(etat.st_mode))) {
        ancien = Descripteur();
      }
      if (ancien.EstOuvert()) {
        EcrisFichier(dehors.filePath("remplacant"), "remplaçant");
        EXPECT_EQ(::rename(QFile::encodeName(dehors.filePath("remplacant")).constData(),
                           QFile::encodeName(cible).constData()),
                  0);
      }
    }
    Descripteur const dossierOuvert(
        ::open(QFile::encodeName(dossier.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    Descripteur const patchOuvert(::open(QFile::encodeName(patch).constData(), O_RDONLY | O_CLOEXEC));
    std::atomic<bool> const sansAnnulation = false;
    return AppliqueBsPatchDescripteurs(ancien.EstOuvert() ? ancien.Donne() : kDescripteurAncienVide,
                                       dossierOuvert.Donne(),
                                       QFile::encodeName(QDir(dossier.path()).relativeFilePath(cible)).constData(),
                                       patchOuvert.Donne(), sansAnnulation, [](qint64) {});
  }

  QTemporaryDir dossier;
  QTemporaryDir dehors;
  QString patch;
};

TEST_P(BsPatchEcriture, ALinkAtTheTargetIsReplacedAndItsTargetNeverWritten) {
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
    EXPECT_EQ(Ecris(cible), kBsPatchReussi) << lien.nom;
    EXPECT_TRUE(S_ISREG(Etat(cible).st_mode)) << lien.nom;
    EXPECT_EQ(LisFichier(cible), kNouveau) << lien.nom;
    EXPECT_EQ(LisFichier(lien.cible), "à garder") << lien.nom;
  }
  AttendsSeulement({"patch", "voisin", "dedans", "dehors"});
}

TEST_P(BsPatchEcriture, AReplacedRegularFileKeepsItsModeOwnerAndGroup) {
  QString const cible = dossier.filePath("programme");
  EcrisFichier(cible, "ancien");
  ASSERT_EQ(::chown(QFile::encodeName(cible).constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(cible).constData(), 02751), 0);
  // A second name of the old file shows that the new one is another file, not rewritten.
  ASSERT_EQ(::link(QFile::encodeName(cible).constData(), QFile::encodeName(dossier.filePath("autre-nom")).constData()),
            0);
  struct stat const avant = Etat(cible);

  EXPECT_EQ(Ecris(cible), kBsPatchReussi);
  struct stat const apres = Etat(cible);
  EXPECT_EQ(apres.st_mode, avant.st_mode);
  EXPECT_EQ(apres.st_uid, avant.st_uid);
  EXPECT_EQ(apres.st_gid, avant.st_gid);
  EXPECT_NE(apres.st_ino, avant.st_ino);
  EXPECT_EQ(LisFichier(cible), kNouveau);
  EXPECT_EQ(LisFichier(dossier.filePath("autre-nom")), "ancien");
  AttendsSeulement({"patch", "programme", "autre-nom"});
}

TEST_P(BsPatchEcriture, ANewFileTakesTheUsualPermissions) {
  mode_t const masque = ::umask(022);
  QString const cible = dossier.filePath("neuf");
  EXPECT_EQ(Ecris(cible), kBsPatchReussi);
  ::umask(masque);
  EXPECT_EQ(Etat(cible).st_mode & 07777, mode_t(0644));
  EXPECT_EQ(LisFichier(cible), kNouveau);
}

TEST_P(BsPatchEcriture, AFailedWriteLeavesNothingBeside) {
  // A folder cannot be replaced by a file.
  QString const cible = dossier.filePath("dossier");
  ASSERT_TRUE(QDir().mkdir(cible));
  EXPECT_EQ(Ecris(cible), kBsPatchEcritureNouveau);
  EXPECT_TRUE(QFileInfo(cible).isDir());
  // A target in a missing folder.
  EXPECT_EQ(Ecris(dossier.filePath("absent/neuf")), kBsPatchEcritureNouveau);
  AttendsSeulement({"patch", "dossier"});
}

INSTANTIATE_TEST_SUITE_P(Formes, BsPatchEcriture,
                         ::testing::Values(eForme::kChemins, eForme::kDescripteurs, eForme::kAncienOuvert),
                         [](::testing::TestParamInfo<eForme> const& forme) {
                           return std::string(NomForme(forme.param));
                         });

}  // namespace
