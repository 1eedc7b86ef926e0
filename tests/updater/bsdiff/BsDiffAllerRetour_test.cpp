// Round trips through the patch writer and the patch applier, with the patch taken apart in
// between.
#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsDiffOutils_test.h"
#include "BsPatch.h"
#include "FichierEntier.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

namespace {

// Pairs of contents go through bsdiff_main in a temporary directory, and the resulting patch is
// then checked along two routes: DecodePatch and Rejoue rebuild the new contents in memory, and
// AppliquePatch rebuilds them on disk. When only the second route fails, the applier is the place
// to look. The last test runs both engines in a forked child that has covered kCheminFichierVide
// with a file, and reports back through the child's exit status and standard error.
struct Paire {
  char const* quoi;
  QByteArray ancien;
  QByteArray nouveau;
};

// Braced initialisers are evaluated left to right, so the draws from g follow the order of the
// rows. A new row that draws changes the contents of the drawing rows below it; one added at the
// end leaves the rest alone.
QList<Paire> Paires() {
  GenerateurContenus g(20240611);
  auto bloc = [&g] { return g.Aleatoire(g.Entre(100, 4000)); };
  QByteArray const binaire = g.Binaire(256 << 10);
  QByteArray const repetitif = Periode("abcabd", 100000);
  return {
      {"unrelated random contents", g.Aleatoire(64 << 10), g.Aleatoire(60 << 10)},
      {"scattered edits", binaire, g.ModifieCaParLa(binaire, 1000)},
      {"dense edits", binaire, g.ModifieCaParLa(binaire, 20)},
      {"inserted blocks", binaire, g.InsereBlocs(binaire, 5, bloc)},
      {"deleted blocks", binaire, g.EnleveBlocs(binaire, 5)},
      {"contents shifted forwards", binaire, "7 bytes" + binaire},
      {"contents shifted backwards", binaire, binaire.mid(13)},
      {"blocks swapped", binaire, binaire.mid(100000) + binaire.left(100000)},
      {"repeated period with edits", repetitif, g.ModifieCaParLa(repetitif, 5000)},
      {"runs of zeros of two lengths", QByteArray(50000, '\0'), QByteArray(70000, '\0')},
      {"identical", binaire, binaire},
      {"both empty", "", ""},
      {"empty old file", "", binaire.left(3000)},
      {"empty new file", binaire.left(3000), ""},
      {"one byte, unchanged", "x", "x"},
      {"one byte, changed", "x", "y"},
      {"one byte to many", "x", binaire.left(5000)},
      {"many bytes to one", binaire.left(5000), "x"},
  };
}

// Rebuilds the new file from the decoded blocks, checking that every difference run lies
// inside the old file.
QByteArray Rejoue(PatchDecode const& patch, QByteArray const& ancien, bool* dansAncien) {
  *dansAncien = true;
  QByteArray nouveau;
  qint64 positionAncien = 0;
  qint64 positionDifference = 0;
  qint64 positionSupplement = 0;
  for (Triplet const& t : patch.triplets) {
    // A triple with no difference bytes reads nothing from the old file, so its old position is
    // not checked.
    if (t.x > 0 && (positionAncien < 0 || positionAncien + t.x > ancien.size())) {
      *dansAncien = false;
    }
    for (qint64 i = 0; i < t.x && *dansAncien; i++) {
      // The sum is cut to a char, so it wraps modulo 256: a difference of 1 over the byte 0xff
      // gives 0.
      nouveau += char(patch.difference[positionDifference + i] + ancien[positionAncien + i]);
    }
    nouveau += patch.supplement.mid(positionSupplement, t.y);
    positionDifference += t.x;
    positionSupplement += t.y;
    // The move t.z counts from the end of the run and may be negative: {1000, 0, -1000} brings the
    // old position back to 0.
    positionAncien += t.x + t.z;
  }
  return nouveau;
}

TEST(BsDiffAllerRetour, PatchDecodeEtAppliqueRedonneLeNouveauFichier) {
  QTemporaryDir dossier;
  QString const ancien = dossier.filePath("ancien");
  QString const nouveau = dossier.filePath("nouveau");
  QString const patch = dossier.filePath("patch");
  QString const reconstruit = dossier.filePath("reconstruit");
  for (Paire const& paire : Paires()) {
    SCOPED_TRACE(paire.quoi);
    EcrisFichier(ancien, paire.ancien);
    EcrisFichier(nouveau, paire.nouveau);
    Arguments diff{"bsdiff", ancien, nouveau, patch};
    // A failed run ends the test here, since the path could still hold the patch of the pair
    // before.
    ASSERT_EQ(bsdiff_main(diff.argc(), diff.argv()), 0);

    PatchDecode const decode = DecodePatch(LisFichier(patch));
    EXPECT_EQ(decode.magie, "BSDIFF40");
    EXPECT_TRUE(decode.blocsComplets);
    EXPECT_EQ(decode.tailleNouveau, paire.nouveau.size());
    qint64 sommeX = 0;
    qint64 sommeY = 0;
    for (Triplet const& t : decode.triplets) {
      EXPECT_GE(t.x, 0);
      EXPECT_GE(t.y, 0);
      sommeX += t.x;
      sommeY += t.y;
    }
    EXPECT_EQ(sommeX + sommeY, paire.nouveau.size());
    EXPECT_EQ(sommeX, decode.difference.size());
    EXPECT_EQ(sommeY, decode.supplement.size());
    bool dansAncien = false;
    EXPECT_EQ(Rejoue(decode, paire.ancien, &dansAncien), paire.nouveau);
    EXPECT_TRUE(dansAncien);

    QFile::remove(reconstruit);
    EXPECT_EQ(AppliquePatch(ancien, reconstruit, patch), kBsPatchReussi);
    EXPECT_EQ(LisFichier(reconstruit), paire.nouveau);
  }
}

// In a mount namespace of its own, a child puts a file with contents over "/dev/null": had
// either engine opened it, the patch or the rebuilt file would show those contents.
TEST(BsDiffAllerRetour, DevNullNEstJamaisOuvert) {
  QTemporaryDir dossier;
  QString const piege = dossier.filePath("piege");
  QString const nouveau = dossier.filePath("nouveau");
  QString const patch = dossier.filePath("patch");
  QByteArray const contenu = "XYZXYZ, XYZ et encore XYZ";
  EcrisFichier(piege, "XYZ");
  EcrisFichier(nouveau, contenu);
  constexpr int kSansEspaceDeMontage = 77;
  ResultatEnfant const resultat = ExecuteDansEnfant([&] {
    // The order matters: the new namespace comes first, then the mounts are made private so that
    // the bind mount does not spread to the parent's namespace, and the read confirms that the
    // covered path now gives the bytes of piege.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(piege.toUtf8().constData(), kCheminFichierVide, nullptr, MS_BIND, nullptr) != 0 ||
        LisFichier(kCheminFichierVide) != "XYZ") {
      _exit(kSansEspaceDeMontage);
    }
    Arguments diff{"bsdiff", kCheminFichierVide, nouveau, patch};
    bsdiff_main(diff.argc(), diff.argv());
    if (LisFichier(patch) != CreePatch(contenu.size(), EncodeTriplets({{0, contenu.size(), 0}}), "", contenu)) {
      // An expectation that failed in the child would not reach the parent's test, so the outcome
      // travels as text on standard error.
      std::fputs("the writer read the old file\n", stderr);
    }
    // This triple asks for 25 difference bytes over an old file that must count as empty, so they
    // have to come out unchanged; adding the three bytes of piege would alter the first three.
    EcrisFichier(patch, CreePatch(contenu.size(), EncodeTriplets({{contenu.size(), 0, 0}}), contenu, ""));
    if (AppliquePatch(kCheminFichierVide, nouveau, patch) != kBsPatchReussi || LisFichier(nouveau) != contenu) {
      std::fputs("the applier read the old file\n", stderr);
    }
  });
  if (resultat.statut == kSansEspaceDeMontage) {
    GTEST_SKIP() << "no mount namespace here";
  }
  EXPECT_EQ(resultat.statut, 0);
  EXPECT_EQ(resultat.erreur, "");
}

}  // namespace
