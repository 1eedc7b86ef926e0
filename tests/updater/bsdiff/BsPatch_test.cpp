// Tests of the patch applier's engine: the code of each failure, the old bytes it adds, a new
// size beyond memory and a patch applied in place (the worker's own entry: its tests).
#include "BsPatch.h"
#include "BsDiff.h"
#include "BsDiffOutils_test.h"
#include "FichierEntier.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Builds a 32-byte header: 8 bytes of magic, then three integers of 8 bytes each. Rows put it in
// front of valide.mid(32), so the blocks of a good patch stay as they are and just the announced
// lengths are wrong.
QByteArray Entete(qint64 longueurControle, qint64 longueurDifference, qint64 tailleNouveau) {
  return "BSDIFF40" + EncodeEntier(longueurControle) + EncodeEntier(longueurDifference) + EncodeEntier(tailleNouveau);
}

class BsPatchFichiers : public FichiersMoteurTest {
 protected:
  // Rewrites the patch file before each application, so one test can run several patches against
  // the same old file; the result goes to nouveau.
  int Applique(QByteArray const& contenuPatch, QString const& cheminAncien) {
    EcrisFichier(patch, contenuPatch);
    return AppliquePatch(cheminAncien, nouveau, patch);
  }
};

TEST_F(BsPatchFichiers, ChaqueEchecDonneSonCode) {
  QByteArray const contenu = "le nouveau contenu";
  QByteArray const valide = CreePatch(contenu.size(), EncodeTriplets({{0, contenu.size(), 0}}), "", contenu);
  auto const n = qint64(contenu.size());
  // Four bytes from the difference block, then four from the extra block, for a new size of 8.
  // With "abc" the difference block is one byte short, and with "efg" the extra block is.
  QByteArray const triplets = EncodeTriplets({{4, 0, 0}, {0, 4, 0}});
  QByteArray const coupe = DonnePatchCoupeDansSupplement(dossier.path());
  // A pipe can be opened and read but not positioned. It holds exactly the 32 header bytes, so the
  // header passes and the move to the control block fails. Its write end stays open until the loop
  // is over, since opening a pipe for reading waits for a writer.
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  ASSERT_EQ(write(tube[1], valide.constData(), 32), 32);
  QString const tubeLu = QString("/proc/self/fd/%1").arg(tube[0]);

  // A row gives either broken patch bytes or a call that is made to fail: rang is the number of
  // that call among those of its kind, from 1. An empty path stands for the fixture's own file.
  struct Cas {
    eResultatBsPatch code;
    char const* quoi;
    QByteArray patch;
    eAppelPanne panne = eAppelPanne::kAucun;
    int rang = 0;
    QString cheminPatch = {};
    QString cheminAncien = {};
    QString cheminNouveau = {};
  };
  // The rows rely on the order of the applier's calls: fopen for the header, then for the control,
  // difference and extra blocks, so rang 2 hits the control block; fclose 3 is the difference
  // block's. Lengths of kMax check that sums do not wrap: after 4 bytes, an x of kMax would
  // overflow 4 + x, yet must be refused as too long. A new size of 2^31 is refused with the
  // header, while 2^31 - 1 gets past it.
  Cas const cas[] = {
      {.code = kBsPatchOuvertureEntete,
       .quoi = "missing patch",
       .patch = {},
       .cheminPatch = dossier.filePath("absent")},
      {kBsPatchEnteteTronque, "patch shorter than its header", valide.left(31)},
      {.code = kBsPatchLectureEntete, .quoi = "patch that cannot be read", .patch = {}, .cheminPatch = dossier.path()},
      {kBsPatchMagie, "wrong magic", "BSDIFF41" + valide.mid(8)},
      {kBsPatchEnteteHorsLimites, "negative control length", Entete(-1, 14, n) + valide.mid(32)},
      {kBsPatchEnteteHorsLimites, "negative difference length", Entete(14, -1, n) + valide.mid(32)},
      {kBsPatchEnteteHorsLimites, "negative new size", Entete(14, 14, -1) + valide.mid(32)},
      {kBsPatchFermetureEntete, "closing the patch after its header fails", valide, eAppelPanne::kFclose, 1},
      {kBsPatchOuvertureControle, "patch cannot be opened again for the control block", valide, eAppelPanne::kFopen, 2},
      {.code = kBsPatchPositionControle,
       .quoi = "patch cannot be positioned at its control block",
       .patch = {},
       .cheminPatch = tubeLu},
      {kBsPatchDecompresseurControle, "control decompressor refused", valide, eAppelPanne::kBzReadOpen, 1},
      {kBsPatchOuvertureDifference, "patch cannot be opened for the difference block", valide, eAppelPanne::kFopen, 3},
      {kBsPatchPositionDifference, "difference block beyond any file position", Entete(kMax, 0, n) + valide.mid(32)},
      {kBsPatchDecompresseurDifference, "difference decompressor refused", valide, eAppelPanne::kBzReadOpen, 2},
      {kBsPatchOuvertureSupplement, "patch cannot be opened for the extra block", valide, eAppelPanne::kFopen, 4},
      {kBsPatchPositionSupplement, "extra block beyond any file position", Entete(0, kMax, n) + valide.mid(32)},
      {kBsPatchDecompresseurSupplement, "extra decompressor refused", valide, eAppelPanne::kBzReadOpen, 3},
      {.code = kBsPatchLectureAncien,
       .quoi = "missing old file",
       .patch = valide,
       .cheminAncien = dossier.filePath("absent")},
      {kBsPatchEnteteHorsLimites, "new size of 2 GiB", CreePatch(qint64(1) << 31, "", "", "")},
      {kBsPatchEnteteHorsLimites, "new size far beyond memory", CreePatch(qint64(1) << 62, "", "", "")},
      {kBsPatchLectureControle, "control block without a triple", CreePatch(n, "", "", "")},
      // Where pointers have 32 bits, no allocation reaches 2 GiB.
      {sizeof(void*) == 8 ? kBsPatchLectureControle : kBsPatchMemoireNouveau, "new size just below 2 GiB",
       CreePatch((qint64(1) << 31) - 1, "", "", "")},
      {kBsPatchLectureControle, "control block ending inside a triple",
       CreePatch(n, EncodeTriplets({{0, n, 0}}).left(20), "", contenu)},
      {kBsPatchLongueurDifference, "x beyond the new size", CreePatch(4, EncodeTriplets({{5, 0, 0}}), "abcde", "")},
      {kBsPatchLongueurDifference, "negative x", CreePatch(4, EncodeTriplets({{-1, 5, 0}}), "", "abcde")},
      {kBsPatchLongueurDifference, "largest x", CreePatch(8, EncodeTriplets({{4, 0, 0}, {kMax, 0, 0}}), "abcd", "")},
      {kBsPatchLectureDifference, "difference block shorter than x", CreePatch(8, triplets, "abc", "efgh")},
      {kBsPatchLongueurSupplement, "y beyond the new size", CreePatch(4, EncodeTriplets({{1, 4, 0}}), "a", "bcde")},
      {kBsPatchLongueurSupplement, "negative y", CreePatch(4, EncodeTriplets({{1, -1, 0}}), "a", "")},
      {kBsPatchLongueurSupplement, "largest y", CreePatch(4, EncodeTriplets({{1, kMax, 0}}), "a", "")},
      {kBsPatchLectureSupplement, "extra block shorter than y", CreePatch(8, triplets, "abcd", "efg")},
      {kBsPatchLectureSupplement, "patch file cut inside its extra block", coupe},
      {kBsPatchFermetureBlocs, "closing the difference block's handle fails", valide, eAppelPanne::kFclose, 3},
      {.code = kBsPatchEcritureNouveau,
       .quoi = "new file cannot be created",
       .patch = valide,
       .cheminNouveau = dossier.filePath("absent/nouveau")},
  };
  EcrisFichier(ancien, "l'ancien contenu");
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    EcrisFichier(patch, un.patch);
    // Armed after the patch is written and disarmed right after the application, so that the count
    // covers the applier's calls and the checks below run normally.
    MetsPanne(un.panne, un.rang);
    int const code = AppliquePatch(un.cheminAncien.isEmpty() ? ancien : un.cheminAncien,
                                   un.cheminNouveau.isEmpty() ? nouveau : un.cheminNouveau,
                                   un.cheminPatch.isEmpty() ? patch : un.cheminPatch);
    MetsPanne(eAppelPanne::kAucun, 0);
    EXPECT_EQ(code, un.code);
    // The rows share this path: a file left by one failure would show here.
    EXPECT_FALSE(QFile::exists(nouveau));
  }
  close(tube[0]);
  close(tube[1]);
  // The same patch without a failing call succeeds, so the rows built on it fail for their own
  // reason. The old file has also come through all of them unchanged.
  EcrisFichier(patch, valide);
  EXPECT_EQ(AppliquePatch(ancien, nouveau, patch), kBsPatchReussi);
  EXPECT_EQ(LisFichier(nouveau), contenu);
  EXPECT_EQ(LisFichier(ancien), "l'ancien contenu");
}

// Old bytes are added only where the old position lies inside the old contents, however far
// the control values move it.
TEST_F(BsPatchFichiers, AjouteLesOctetsAnciensSeulementDansLAncienContenu) {
  EcrisFichier(ancien, "ABCDEFGH");
  // With difference bytes of 1, a new byte is the old byte plus one where an old byte was added,
  // and 1 elsewhere.
  QByteArray const uns(8, '\1');
  struct Cas {
    char const* quoi;
    QList<Triplet> triplets;
    QByteArray attendu;
  };
  // For {4, 0, -6}: old bytes 0 to 3 give BCDE, the position goes to 4 - 6 = -2, so the next four
  // bytes are 1, 1, then B and C from positions 0 and 1. In the row held at the end, the position
  // stays at kMax even after the four bytes read there, so that -kMax brings it back to exactly 0.
  Cas const cas[] = {
      {"inside", {{4, 0, 0}, {4, 0, 0}}, "BCDEFGHI"},
      {"reaching before the start", {{4, 0, -6}, {4, 0, 0}}, "BCDE\1\1BC"},
      {"reaching past the end", {{4, 0, 2}, {4, 0, 0}}, "BCDEHI\1\1"},
      {"wholly before the start", {{0, 0, -100}, {4, 0, 0}, {4, 0, 0}}, "\1\1\1\1\1\1\1\1"},
      {"held at the end of the range, then moved back",
       {{0, 0, kMax}, {0, 0, kMax}, {4, 0, -kMax}, {4, 0, 0}},
       "\1\1\1\1BCDE"},
      {"moved below the range", {{0, 0, -kMax}, {0, 0, -kMax}, {4, 0, 0}, {4, 0, 0}}, "\1\1\1\1\1\1\1\1"},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    QFile::remove(nouveau);
    EXPECT_EQ(Applique(CreePatch(8, EncodeTriplets(un.triplets), uns, ""), ancien), kBsPatchReussi);
    EXPECT_EQ(LisFichier(nouveau), un.attendu);
  }
  // "/dev/null" is an empty old file: the difference bytes are taken as they are.
  EXPECT_EQ(Applique(CreePatch(8, EncodeTriplets({{8, 0, 0}}), "ABCDEFGH", ""), kCheminFichierVide), kBsPatchReussi);
  EXPECT_EQ(LisFichier(nouveau), "ABCDEFGH");
}

// An allocation that fails needs a child whose address space leaves no room for the
// largest new size that the header may announce.
bool LimiteEspaceAdresses() {
  // 256 MiB leaves room for ordinary work but not for a new content of almost 2 GiB.
  constexpr rlim_t kMarge = rlim_t(256) << 20;
  QFile statm("/proc/self/statm");
  // The first field of statm is the size of the address space in pages. If it cannot be read,
  // pages is 0 and the function answers false.
  rlim_t const pages = statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ').value(0).toULongLong() : 0;
  rlimit const limite{pages * rlim_t(sysconf(_SC_PAGESIZE)) + kMarge, RLIM_INFINITY};
  return pages != 0 && setrlimit(RLIMIT_AS, &limite) == 0;
}

TEST_F(BsPatchFichiers, SansMemoirePourLeNouveauContenu) {
  EcrisFichier(patch, CreePatch((qint64(1) << 31) - 1, "", "", ""));
  // The limit is set in the child process, so the parent keeps its memory. The applier's code
  // becomes the exit status, and 100 reports that the limit could not be set.
  EXPECT_EXIT(std::_Exit(LimiteEspaceAdresses() ? AppliquePatch(kCheminFichierVide, nouveau, patch) : 100),
              ::testing::ExitedWithCode(kBsPatchMemoireNouveau), "");
  EXPECT_FALSE(QFile::exists(nouveau));
}

TEST_F(BsPatchFichiers, PatchSurPlace) {
  EcrisFichier(ancien, "0123456789");
  // Each of the ten digits gains 1, so '9' becomes ':', then "ab" comes from the extra block: 12
  // bytes. With one path for both files, the old bytes have to be read before the new file takes
  // their place.
  EcrisFichier(patch, CreePatch(12, EncodeTriplets({{10, 2, 0}}), QByteArray(10, '\1'), "ab"));
  EXPECT_EQ(AppliquePatch(ancien, ancien, patch), kBsPatchReussi);
  EXPECT_EQ(LisFichier(ancien), "123456789:ab");
}

}  // namespace
