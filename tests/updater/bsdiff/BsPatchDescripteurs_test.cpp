// The patch applier on descriptors: the same bytes as on paths, the old contents taken from
// the descriptor given, and the path form's codes for each failure (how the new file is
// written, and whose owner and mode it takes: BsPatchEcriture_test).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>

#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsDiffOutils_test.h"
#include "BsPatch.h"
#include "Descripteur.h"
#include "FichierAnonyme.h"
#include "RoutinesDescripteur.h"

namespace {

QByteArray const kNouveau = "le contenu que le patch construit";

// Does not check the result: a failed open passes -1 on, and it is for the caller to test
// EstOuvert.
Descripteur Ouvre(QString const& chemin, int drapeaux) {
  return Descripteur(::open(QFile::encodeName(chemin).constData(), drapeaux | O_CLOEXEC));
}

// A patch held by an unnamed file, as the worker holds it.
Descripteur PatchAnonyme(QByteArray const& octets) {
  Descripteur patch = RoutinesDescripteur::CreeFichierAnonyme();
  EXPECT_TRUE(patch.EstOuvert());
  EXPECT_TRUE(RoutinesDescripteur::EcrisTout(patch.Donne(), octets.constData(), octets.size()));
  return patch;
}

class BsPatchDescripteurs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier.isValid() && dehors.isValid());
    // O_PATH gives a descriptor that only designates the folder: enough to name files relative to
    // it, not to read it.
    ouvert = Ouvre(dossier.path(), O_PATH | O_DIRECTORY);
    ASSERT_TRUE(ouvert.EstOuvert());
    // Built from an empty old file: every byte from the extra block.
    cree = CreePatch(kNouveau.size(), EncodeTriplets({{0, kNouveau.size(), 0}}), "", kNouveau);
  }

  // The new file is given as a name inside the opened folder, not as a path. The cancel flag stays
  // false and progress is ignored.
  eResultatBsPatch Applique(int ancien, char const* nom, int patch) {
    return AppliqueBsPatchDescripteurs(ancien, ouvert.Donne(), nom, patch, sansAnnulation, [](qint64) {});
  }

  struct stat Etat(QString const& chemin) {
    return EtatSansSuivre(chemin);
  }
  // The leading :: is needed: inside the class, the plain name finds this member, which takes one
  // argument, and hides the free function.
  void AttendsSeulement(QStringList const& noms) { ::AttendsSeulement(dossier.path(), noms); }

  QTemporaryDir dossier;
  QTemporaryDir dehors;
  // Declared after the folders, so it is closed before they are removed.
  Descripteur ouvert;
  QByteArray cree;
  std::atomic<bool> const sansAnnulation = false;
};

TEST_F(BsPatchDescripteurs, GivesTheSameBytesAsThePathForm) {
  GenerateurContenus g(20250102);
  QByteArray const binaire = g.Binaire(128 << 10);
  struct Paire {
    char const* quoi;
    QByteArray ancien;
    QByteArray nouveau;
  } const paires[] = {
      {"scattered edits", binaire, g.ModifieCaParLa(binaire, 1000)},
      {"inserted blocks", binaire, g.InsereBlocs(binaire, 5, [&g] { return g.Aleatoire(g.Entre(100, 4000)); })},
      {"unrelated", g.Aleatoire(20000), g.Aleatoire(30000)},
      {"empty new file", binaire.left(3000), ""},
  };
  QString const ancien = dossier.filePath("ancien");
  QString const nouveau = dossier.filePath("nouveau");
  QString const patch = dossier.filePath("patch");
  for (Paire const& paire : paires) {
    SCOPED_TRACE(paire.quoi);
    EcrisFichier(ancien, paire.ancien);
    EcrisFichier(nouveau, paire.nouveau);
    Arguments arguments{"bsdiff", ancien, nouveau, patch};
    ASSERT_EQ(bsdiff_main(arguments.argc(), arguments.argv()), 0);
    // The path form's result, kept as the reference for the descriptor form below.
    ASSERT_EQ(AppliquePatch(ancien, dossier.filePath("par-chemin"), patch), kBsPatchReussi);

    // Both descriptors anywhere but at their start: the old one at its end, as after a check.
    Descripteur const vieux = Ouvre(ancien, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    ASSERT_EQ(::lseek(vieux.Donne(), 0, SEEK_END), paire.ancien.size());
    // Another file put at the old name meanwhile: the bytes patched are those opened.
    EcrisFichier(dehors.filePath("autre"), "autre chose");
    // A rename puts another file at the name and leaves the opened one intact, where writing over
    // it could change the very bytes being read. It needs both folders on one file system.
    ASSERT_EQ(::rename(QFile::encodeName(dehors.filePath("autre")).constData(), QFile::encodeName(ancien).constData()),
              0);
    Descripteur const patchOuvert = PatchAnonyme(LisFichier(patch));
    ASSERT_EQ(::lseek(patchOuvert.Donne(), 5, SEEK_SET), 5);
    // From the second pair on, the name already holds the previous result, which must be replaced.
    EXPECT_EQ(Applique(vieux.Donne(), "par-descripteurs", patchOuvert.Donne()), kBsPatchReussi);
    // The caller's position in the patch is still 5: applying it leaves no trace on the shared
    // offset.
    EXPECT_EQ(::lseek(patchOuvert.Donne(), 0, SEEK_CUR), 5);
    EXPECT_EQ(LisFichier(dossier.filePath("par-descripteurs")), LisFichier(dossier.filePath("par-chemin")));
    EXPECT_EQ(LisFichier(dossier.filePath("par-descripteurs")), paire.nouveau);
  }
  // In place, from an empty old file, as the worker creates and patches files.
  Descripteur const patchCree = PatchAnonyme(cree);
  EXPECT_EQ(Applique(kDescripteurAncienVide, "cree", patchCree.Donne()), kBsPatchReussi);
  EXPECT_EQ(LisFichier(dossier.filePath("cree")), kNouveau);
  // No working file may be left beside the results.
  AttendsSeulement({"ancien", "nouveau", "patch", "par-chemin", "par-descripteurs", "cree"});
}

TEST_F(BsPatchDescripteurs, EachFailureGivesThePathFormsCode) {
  // Made in the other folder, so that the one under test holds nothing but "dossier".
  QByteArray const coupe = DonnePatchCoupeDansSupplement(dehors.path());
  EcrisFichier(dehors.filePath("ancien"), "l'ancien contenu");
  ASSERT_TRUE(QDir().mkdir(dossier.filePath("dossier")));
  Descripteur const lisible = Ouvre(dehors.filePath("ancien"), O_RDONLY);
  Descripteur const enEcriture = Ouvre(dehors.filePath("ancien"), O_WRONLY);
  int tube[2];
  // Nothing is ever written to the pipe. Its write end stays open, so a blocking read would wait
  // forever; with O_NONBLOCK it fails at once.
  ASSERT_EQ(::pipe2(tube, O_CLOEXEC | O_NONBLOCK), 0);
  Descripteur const tubeLu(tube[0]);
  Descripteur const tubeEcrit(tube[1]);

  // The defaults describe a creation that would succeed, so each row states only what it changes.
  // Rows with designated names must keep the order of these fields.
  struct Cas {
    eResultatBsPatch code;
    char const* quoi;
    QByteArray patch;
    int ancien = kDescripteurAncienVide;
    char const* nom = "neuf";
    bool sansPatch = false;
  };
  // The header takes 32 bytes, so 31 is the longest one cut short. The successful row stays last
  // because it creates "neuf", which the check after a failing row would not accept. Its old
  // file's text does not matter: the patch takes every byte from the extra block.
  Cas const cas[] = {
      {.code = kBsPatchOuvertureEntete, .quoi = "no patch descriptor", .patch = {}, .sansPatch = true},
      {kBsPatchEnteteTronque, "patch shorter than its header", cree.left(31)},
      {kBsPatchMagie, "wrong magic", "BSDIFF41" + cree.mid(8)},
      {kBsPatchLectureSupplement, "patch cut short in its extra block", coupe},
      {.code = kBsPatchLectureAncien,
       .quoi = "old file open for writing only",
       .patch = cree,
       .ancien = enEcriture.Donne()},
      {.code = kBsPatchLectureAncien, .quoi = "old file a pipe", .patch = cree, .ancien = tubeLu.Donne()},
      {.code = kBsPatchEcritureNouveau, .quoi = "a folder at the name", .patch = cree, .nom = "dossier"},
      {.code = kBsPatchEcritureNouveau, .quoi = "a name with a folder", .patch = cree, .nom = "dossier/neuf"},
      {.code = kBsPatchEcritureNouveau, .quoi = "the parent", .patch = cree, .nom = ".."},
      {.code = kBsPatchEcritureNouveau, .quoi = "no name", .patch = cree, .nom = ""},
      {kBsPatchReussi, "a readable old file", cree, lisible.Donne()},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    // Held in a variable so that the descriptor stays open during the call; the default one stands
    // for no patch at all, unlike an empty patch.
    Descripteur const patch = un.sansPatch ? Descripteur() : PatchAnonyme(un.patch);
    EXPECT_EQ(Applique(un.ancien, un.nom, patch.Donne()), un.code);
    AttendsSeulement(un.code == kBsPatchReussi ? QStringList{"dossier", "neuf"} : QStringList{"dossier"});
    // Looks where "dossier/neuf" would have landed: a name with a separator must not create
    // anything in the subfolder.
    EXPECT_TRUE(QDir(dossier.filePath("dossier")).isEmpty());
  }
}

}  // namespace
