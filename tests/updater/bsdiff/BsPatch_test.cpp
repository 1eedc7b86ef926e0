// Tests of the patch applier: its codes, the old bytes it adds, its progress and its
// cancellation.
#include "BsPatch.h"
#include "ApplicateurMiseAJourThreadTraitement.h"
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

class Applicateur : public ApplicateurMiseAJourThreadTraitement {
 public:
  Applicateur() : ApplicateurMiseAJourThreadTraitement(nullptr, nullptr) {
    connect(this, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression, [this](int fichier, int total) {
      progressions.append({fichier, total});
      if (progressions.size() == annuleApres) {
        PriseAnnuleMiseAJour();
      }
    });
  }

  int Applique(QString const& ancien, QString const& nouveau, QString const& patch) {
    Arguments arguments{"bspatch", ancien, nouveau, patch};
    return bspatch_main(arguments.argc(), arguments.argv());
  }

  void MetsTotal(qint32 total) { totalCourant = total; }

  QList<QPair<int, int>> progressions;
  // The progress signal after which the user cancels; 0: never.
  qsizetype annuleApres = 0;
};

QByteArray Entete(qint64 longueurControle, qint64 longueurDifference, qint64 tailleNouveau) {
  return "BSDIFF40" + EncodeEntier(longueurControle) + EncodeEntier(longueurDifference) + EncodeEntier(tailleNouveau);
}

// A patch that builds contenu from nothing in runs of at most pas bytes.
QByteArray PatchParMorceaux(QByteArray const& contenu, qint64 pas) {
  QList<Triplet> triplets;
  for (qint64 position = 0; position < contenu.size(); position += pas) {
    triplets.append({0, std::min<qint64>(pas, contenu.size() - position), 0});
  }
  return CreePatch(contenu.size(), EncodeTriplets(triplets), "", contenu);
}

TEST(BsPatchEntiers, LitLaGrandeurEtLeSigne) {
  for (EncodageEntier const& cas : kEncodagesEntiers) {
    QByteArray const octets = QByteArray::fromHex(cas.hex);
    EXPECT_EQ(ApplicateurMiseAJourThreadTraitement::offtin(reinterpret_cast<unsigned char const*>(octets.data())),
              cas.valeur)
        << cas.hex;
  }
  for (qint64 valeur : {qint64(0), qint64(5), qint64(-5), qint64(1) << 40, -(qint64(1) << 40), kMax, -kMax}) {
    QByteArray const octets = EncodeEntier(valeur);
    EXPECT_EQ(ApplicateurMiseAJourThreadTraitement::offtin(reinterpret_cast<unsigned char const*>(octets.data())),
              valeur);
  }
}

class BsPatchFichiers : public ::testing::Test {
 protected:
  QTemporaryDir dossier;
  QString const ancien = dossier.filePath("ancien");
  QString const nouveau = dossier.filePath("nouveau");
  QString const patch = dossier.filePath("patch");
  Applicateur applicateur;

  int Applique(QByteArray const& contenuPatch, QString const& cheminAncien) {
    EcrisFichier(patch, contenuPatch);
    return applicateur.Applique(cheminAncien, nouveau, patch);
  }
};

TEST_F(BsPatchFichiers, ChaqueEchecDonneSonCode) {
  QByteArray const contenu = "le nouveau contenu";
  QByteArray const valide = CreePatch(contenu.size(), EncodeTriplets({{0, contenu.size(), 0}}), "", contenu);
  auto const n = qint64(contenu.size());
  QByteArray const triplets = EncodeTriplets({{4, 0, 0}, {0, 4, 0}});
  QByteArray coupe;
  {
    EcrisFichier(ancien, QByteArray(20000, 'a') + "b");
    EcrisFichier(nouveau, QByteArray(30000, 'c') + "d" + QByteArray(5000, 'a'));
    Arguments arguments{"bsdiff", ancien, nouveau, patch};
    ASSERT_EQ(bsdiff_main(arguments.argc(), arguments.argv()), 0);
    coupe = LisFichier(patch);
    PatchDecode const decode = DecodePatch(coupe);
    ASSERT_GT(decode.supplement.size(), 0);
    coupe.truncate(32 + decode.longueurControle + decode.longueurDifference + 10);
    QFile::remove(nouveau);
  }
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  ASSERT_EQ(write(tube[1], valide.constData(), 32), 32);
  QString const tubeLu = QString("/proc/self/fd/%1").arg(tube[0]);

  struct Cas {
    eResultatBsPatch code;
    char const* quoi;
    QByteArray patch;
    eAppelPanne panne = eAppelPanne::kAucun;
    int rang = 0;
    QString cheminPatch = {};
    QString cheminAncien = {};
    QString cheminNouveau = {};
    int argc = 4;
  };
  Cas const cas[] = {
      {.code = kBsPatchNombreArguments, .quoi = "three arguments", .patch = valide, .argc = 3},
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
    Arguments arguments{"bspatch", un.cheminAncien.isEmpty() ? ancien : un.cheminAncien,
                        un.cheminNouveau.isEmpty() ? nouveau : un.cheminNouveau,
                        un.cheminPatch.isEmpty() ? patch : un.cheminPatch};
    MetsPanne(un.panne, un.rang);
    int const code = applicateur.bspatch_main(un.argc, arguments.argv());
    MetsPanne(eAppelPanne::kAucun, 0);
    EXPECT_EQ(code, un.code);
    EXPECT_FALSE(QFile::exists(nouveau));
  }
  close(tube[0]);
  close(tube[1]);
  EcrisFichier(patch, valide);
  EXPECT_EQ(applicateur.Applique(ancien, nouveau, patch), kBsPatchReussi);
  EXPECT_EQ(LisFichier(nouveau), contenu);
  EXPECT_EQ(LisFichier(ancien), "l'ancien contenu");
}

// Old bytes are added only where the old position lies inside the old contents, however far
// the control values move it.
TEST_F(BsPatchFichiers, AjouteLesOctetsAnciensSeulementDansLAncienContenu) {
  EcrisFichier(ancien, "ABCDEFGH");
  QByteArray const uns(8, '\1');
  struct Cas {
    char const* quoi;
    QList<Triplet> triplets;
    QByteArray attendu;
  };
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
  constexpr rlim_t kMarge = rlim_t(256) << 20;
  QFile statm("/proc/self/statm");
  rlim_t const pages = statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ').value(0).toULongLong() : 0;
  rlimit const limite{pages * rlim_t(sysconf(_SC_PAGESIZE)) + kMarge, RLIM_INFINITY};
  return pages != 0 && setrlimit(RLIMIT_AS, &limite) == 0;
}

TEST_F(BsPatchFichiers, SansMemoirePourLeNouveauContenu) {
  EcrisFichier(patch, CreePatch((qint64(1) << 31) - 1, "", "", ""));
  EXPECT_EXIT(std::_Exit(LimiteEspaceAdresses() ? applicateur.Applique(kCheminFichierVide, nouveau, patch) : 100),
              ::testing::ExitedWithCode(kBsPatchMemoireNouveau), "");
  EXPECT_FALSE(QFile::exists(nouveau));
}

TEST_F(BsPatchFichiers, PatchSurPlace) {
  EcrisFichier(ancien, "0123456789");
  EcrisFichier(patch, CreePatch(12, EncodeTriplets({{10, 2, 0}}), QByteArray(10, '\1'), "ab"));
  EXPECT_EQ(applicateur.Applique(ancien, ancien, patch), kBsPatchReussi);
  EXPECT_EQ(LisFichier(ancien), "123456789:ab");
}

TEST_F(BsPatchFichiers, ProgressionAuPlusCinquanteFois) {
  applicateur.MetsTotal(1000);
  QByteArray const grand(1000000, 'g');
  QList<QPair<int, int>> toutes;
  for (int k = 0; k < 50; k++) {
    toutes.append({k * 20000, k * 20000 + 1000});
  }
  struct Cas {
    char const* quoi;
    QByteArray patch;
    QList<QPair<int, int>> attendues;
  };
  Cas const cas[] = {
      {"1 MB in runs of 1000 bytes: every 2 %", PatchParMorceaux(grand, 1000), toutes},
      {"1 MB in one run", PatchParMorceaux(grand, 1000000), {{0, 1000}}},
      {"10000 bytes in runs of 10: once", PatchParMorceaux(QByteArray(10000, 'p'), 10), {{0, 1000}}},
      {"empty new file: never", CreePatch(0, "", "", ""), {}},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    EcrisFichier(nouveau, "ancien texte");
    applicateur.progressions.clear();
    EXPECT_EQ(Applique(un.patch, kCheminFichierVide), kBsPatchReussi);
    EXPECT_EQ(applicateur.progressions, un.attendues);
  }
  EXPECT_EQ(LisFichier(nouveau), "");
  EXPECT_TRUE(QFile::exists(nouveau));
}

TEST_F(BsPatchFichiers, AnnulationArreteAuPasSuivantSansRienEcrire) {
  QByteArray const contenu(1000000, 'n');
  EcrisFichier(ancien, "l'ancien");
  EcrisFichier(patch, PatchParMorceaux(contenu, 1000));
  applicateur.annuleApres = 1;
  EXPECT_EQ(applicateur.Applique(ancien, ancien, patch), kBsPatchReussi);
  EXPECT_EQ(applicateur.progressions.size(), 1);
  EXPECT_EQ(LisFichier(ancien), "l'ancien");
  applicateur.progressions.clear();
  EXPECT_EQ(applicateur.Applique(ancien, nouveau, patch), kBsPatchReussi);
  EXPECT_TRUE(applicateur.progressions.isEmpty());
  EXPECT_FALSE(QFile::exists(nouveau));
}

}  // namespace
