// Tests of the patch writer: its suffix sort, the BSDIFF40 bytes it writes and its failures.
#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsDiffOutils_test.h"
#include "FichierEntier.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <numeric>
#include <utility>

namespace {

struct Tri {
  std::vector<qint32> I;
  std::vector<qint32> V;
};

// The sort, and the inverse of its order for the check below.
Tri Trie(QByteArray const& octets) {
  Tri tri{std::vector<qint32>(size_t(octets.size()) + 1), std::vector<qint32>(size_t(octets.size()) + 1)};
  EXPECT_TRUE(
      qsufsort(tri.I.data(), reinterpret_cast<unsigned char const*>(octets.constData()), qint32(octets.size())));
  for (size_t k = 0; k < tri.I.size(); k++) {
    if (tri.I[k] >= 0 && size_t(tri.I[k]) < tri.V.size()) {
      tri.V[size_t(tri.I[k])] = qint32(k);
    }
  }
  return tri;
}

// Whether I sorts every suffix (empty one first) and V is its inverse, in linear time: two
// neighbours are in order when their first bytes are, or, those being equal, the suffixes
// one byte further are.
bool EstTriDesSuffixes(QByteArray const& octets, Tri const& tri) {
  auto const n = qint64(octets.size());
  auto const* o = reinterpret_cast<unsigned char const*>(octets.constData());
  for (qint64 k = 0; k <= n; k++) {
    if (tri.I[size_t(k)] < 0 || tri.I[size_t(k)] > n || tri.V[size_t(tri.I[size_t(k)])] != k) {
      return false;
    }
  }
  if (tri.I[0] != n) {
    return false;
  }
  for (qint64 k = 1; k < n; k++) {
    qint64 const a = tri.I[size_t(k)];
    qint64 const b = tri.I[size_t(k) + 1];
    if (o[a] > o[b] || (o[a] == o[b] && tri.V[size_t(a) + 1] > tri.V[size_t(b) + 1])) {
      return false;
    }
  }
  return true;
}

TEST(BsDiffTri, RangeLesSuffixesCommeUneComparaisonDirecte) {
  QList<QByteArray> entrees = {"",
                               "a",
                               "aaaa",
                               "banana",
                               "abracadabra",
                               QByteArray("\xff\x00\xff\x00\x80", 5),
                               Periode("ab", 200),
                               Periode("abc", 301),
                               Periode("aab", 517),
                               QByteArray(2000, '\0'),
                               Periode(QByteArray("\x00\xff", 2), 999)};
  for (unsigned graine = 1; graine <= 40; graine++) {
    entrees.append(GenerateurContenus(graine).Aleatoire(int(graine * 37 % 700), graine % 4 + 1));
  }
  // Texts whose reduced texts repeat names again and again, down several levels of the sort.
  QByteArray fibonacci = "a", precedent = "b";
  while (fibonacci.size() < 3000) {
    fibonacci = std::exchange(precedent, precedent + fibonacci) + fibonacci;
  }
  QByteArray thueMorse = "a";
  while (thueMorse.size() < 2048) {
    QByteArray complement = thueMorse;
    complement.replace('a', 'x').replace('b', 'a').replace('x', 'b');
    thueMorse += complement;
  }
  entrees.append({fibonacci, thueMorse, GenerateurContenus::DeuxRuns(300), Periode("abcabd", 1000) + "abc"});
  entrees.append(Periode("abaababaab", 5000) + GenerateurContenus(5).Aleatoire(3000, 3) + Periode("abaababaab", 5000));
  entrees.append(GenerateurContenus(99).Aleatoire(5000));
  for (QByteArray const& entree : entrees) {
    SCOPED_TRACE(entree.left(20).toHex().toStdString() + " of " + std::to_string(entree.size()));
    Tri const tri = Trie(entree);
    std::vector<qint32> attendu(size_t(entree.size()) + 1);
    std::iota(attendu.begin(), attendu.end(), 0);
    std::sort(attendu.begin(), attendu.end(), [&](qint32 a, qint32 b) {
      return std::lexicographical_compare(reinterpret_cast<unsigned char const*>(entree.constData()) + a,
                                          reinterpret_cast<unsigned char const*>(entree.constData()) + entree.size(),
                                          reinterpret_cast<unsigned char const*>(entree.constData()) + b,
                                          reinterpret_cast<unsigned char const*>(entree.constData()) + entree.size());
    });
    EXPECT_EQ(tri.I, attendu);
    EXPECT_TRUE(EstTriDesSuffixes(entree, tri));
  }
}

// The generator sorts on pool threads, whose stack is the default 8 MiB: long runs of one
// byte or of a short period must not exhaust it. A recursion as deep as the text shows on 4 MiB
// on a stack of 512 KiB as on 64 MiB on 8 MiB, the same ratio (the benchmark sorts the 64 MiB).
TEST(BsDiffTri, LonguesRepetitionsSurUnePileHuitFoisPlusPetiteQueLeTexte) {
  constexpr int kTaille = 4 << 20;
  constexpr uint kPile = 512 << 10;
  for (QByteArray const& motif : {QByteArray(1, '\0'), QByteArray("abcab")}) {
    SCOPED_TRACE(motif.toStdString());
    QByteArray const octets = Periode(motif, kTaille);
    bool trie = false;
    std::unique_ptr<QThread> fil(QThread::create([&] { trie = EstTriDesSuffixes(octets, Trie(octets)); }));
    fil->setStackSize(kPile);
    fil->start();
    fil->wait();
    EXPECT_TRUE(trie);
  }
}

TEST(BsDiffFormat, EntiersEnSigneEtGrandeur) {
  for (EncodageEntier const& cas : kEncodagesEntiers) {
    if (cas.ecrit) {
      EXPECT_EQ(EncodeEntier(cas.valeur).toHex(), QByteArray(cas.hex)) << cas.valeur;
    }
  }
}

class BsDiffFichiers : public FichiersMoteurTest {
 protected:
  QByteArray PatchDepuis(QString const& cheminAncien, QByteArray const& contenuNouveau) {
    EcrisFichier(nouveau, contenuNouveau);
    Arguments arguments{"bsdiff", cheminAncien, nouveau, patch};
    EXPECT_EQ(bsdiff_main(arguments.argc(), arguments.argv()), 0);
    return LisFichier(patch);
  }

  QByteArray Patch(QByteArray const& contenuAncien, QByteArray const& contenuNouveau) {
    EcrisFichier(ancien, contenuAncien);
    return PatchDepuis(ancien, contenuNouveau);
  }
};

// Whole files, each block compared with libbz2's own output at block size 9.
TEST_F(BsDiffFichiers, CasDontLesOctetsSontConnus) {
  EXPECT_EQ(Patch("quelque chose", ""), CreePatch(0, "", "", ""));
  QByteArray const fluxVide = QByteArray::fromHex("425a683917724538509000000000");
  EXPECT_EQ(Patch("quelque chose", ""),
            "BSDIFF40" + EncodeEntier(14) + EncodeEntier(14) + EncodeEntier(0) + fluxVide + fluxVide + fluxVide);
  QByteArray const texte = "un fichier nouveau";
  EXPECT_EQ(PatchDepuis(kCheminFichierVide, texte),
            CreePatch(texte.size(), EncodeTriplets({{0, texte.size(), 0}}), "", texte));
  EXPECT_EQ(Patch("", texte), CreePatch(texte.size(), EncodeTriplets({{0, texte.size(), 0}}), "", texte));
  // Identical contents: one run of zero differences, then the old position moves back by the
  // run's length: -1 for a single byte.
  EXPECT_EQ(Patch("A", "A"), CreePatch(1,
                                       QByteArray::fromHex("0100000000000000"
                                                           "0000000000000000"
                                                           "0100000000000080"),
                                       QByteArray(1, '\0'), ""));
  QByteArray const mille = GenerateurContenus(7).Aleatoire(1000);
  EXPECT_EQ(Patch(mille, mille), CreePatch(1000, EncodeTriplets({{1000, 0, -1000}}), QByteArray(1000, '\0'), ""));
}

// Small pairs worked through by hand, step by step, each pinning one rule of the scan.
TEST_F(BsDiffFichiers, HeuristiqueSurDesCasTracesALaMain) {
  QByteArray const lettres = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  auto zeros = [](int n) { return QByteArray(n, '\0'); };
  struct Cas {
    char const* quoi;
    QByteArray ancien;
    QByteArray nouveau;
    QList<Triplet> triplets;
    QByteArray difference;
    QByteArray supplement;
  };
  Cas const cas[] = {
      // The run is extended forwards over the changed byte; the last triple's move comes
      // from the last match found (at old position 14).
      {"one byte changed",
       lettres,
       "ABCDEFGHIJKLM*OPQRSTUVWXYZ",
       {{26, 0, -12}},
       zeros(13) + char('*' - 'N') + zeros(12),
       ""},
      {"block inserted",
       lettres,
       "ABCDEFGHIJKLM0123456789NOPQRSTUVWXYZ",
       {{13, 10, 0}, {13, 0, -13}},
       zeros(26),
       "0123456789"},
      // A match of 8 bytes does not exceed the count at the old offset (0) by more than 8.
      {"match of 8 bytes not taken",
       "ABCDEFGHIJKLMNOPQR",
       "ABCDEFGHIJ0123456789KLMNOPQR",
       {{10, 18, 7}},
       zeros(10),
       "0123456789KLMNOPQR"},
      // The new match is extended backwards over "KL" despite the byte before it.
      {"backward extension",
       lettres,
       "ABCDEFGHxKLqNOPQRSTUVWXYZ",
       {{8, 1, 2}, {16, 0, -13}},
       zeros(10) + char('q' - 'M') + zeros(13),
       "x"},
      // After the inserted block the old offset is -10; the run after "*" continues at that
      // offset, so it joins the same triple.
      {"run continued at the offset of the last match",
       lettres + lettres.toLower(),
       lettres.left(13) + "0123456789" + (lettres + lettres.toLower()).mid(13, 17) + "*" +
           (lettres + lettres.toLower()).mid(31),
       {{13, 10, 0}, {39, 0, -21}},
       zeros(30) + char('*' - 'e') + zeros(21),
       "0123456789"},
      // Ties keep the shorter extension: forwards over "0L" here, backwards over "yL" next.
      {"forward tie",
       "ABCDEFGHIJKLMNOPQR",
       "ABCDEFGHIJ0L23456789KLMNOPQR",
       {{10, 18, 7}},
       zeros(10),
       "0L23456789KLMNOPQR"},
      {"backward tie", lettres, "ABCDEFGHxyLqNOPQRSTUVWXYZ", {{8, 4, 5}, {13, 0, -13}}, zeros(21), "xyLq"},
      // "B" falls between "A..." and "C" of the old file, both matching 0 bytes: the search
      // keeps the upper one, at old position 24.
      {"search tie", "0123456789Axyz0123456789C", "0123456789B", {{10, 1, 14}}, zeros(10), "B"},
      // Both extensions cover "000"; every split scores the same, so the first one wins.
      {"overlap split",
       "ABCDEFGH0000IJKLMNOPQRSTUVWXYZ",
       "ABCDEFGH00000IJKLMNOPQRSTUVWXYZ",
       {{9, 0, -1}, {22, 0, -19}},
       zeros(31),
       ""},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    EXPECT_EQ(Patch(un.ancien, un.nouveau),
              CreePatch(un.nouveau.size(), EncodeTriplets(un.triplets), un.difference, un.supplement));
  }
}

// The helpers are threads of the pool that are idle when the writer asks: with idle ones the
// patch is the same; with every thread busy, the writer does all on its own thread, without
// waiting for one.
TEST_F(BsDiffFichiers, AuxiliairesPrisParmiLesFilsLibresDuPool) {
  GenerateurContenus g(11);
  QByteArray const contenuAncien = g.Binaire(700 << 10);
  // Blocks moved over several segments, and an extra block longer than a compression chunk.
  QByteArray const contenuNouveau =
      g.ModifieCaParLa(contenuAncien.mid(300 << 10) + contenuAncien.left(300 << 10), 1000) + g.Aleatoire(3 << 20);
  EcrisFichier(ancien, contenuAncien);
  EcrisFichier(nouveau, contenuNouveau);
  auto const ecris = [&](QThreadPool* auxiliaires) {
    Arguments arguments{"bsdiff", ancien, nouveau, patch};
    EXPECT_EQ(bsdiff_main(arguments.argc(), arguments.argv(), auxiliaires), 0);
    return LisFichier(patch);
  };
  QByteArray const seul = ecris(nullptr);
  ASSERT_EQ(AppliquePatch(ancien, dossier.filePath("reconstruit"), patch), kBsPatchReussi);
  EXPECT_EQ(LisFichier(dossier.filePath("reconstruit")), contenuNouveau);

  QThreadPool libres;
  libres.setMaxThreadCount(6);
  EXPECT_EQ(ecris(&libres), seul);

  QThreadPool occupes;
  occupes.setMaxThreadCount(2);
  QSemaphore liberation;
  for (int k = 0; k < occupes.maxThreadCount(); k++) {
    occupes.start([&liberation] { liberation.acquire(); });
  }
  std::future<QByteArray> resultat = std::async(std::launch::async, ecris, &occupes);
  bool const fini = resultat.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  liberation.release(occupes.maxThreadCount());
  ASSERT_TRUE(fini);
  EXPECT_EQ(resultat.get(), seul);

  // Threads that become idle after the writer has begun (once it has made the patch file) are
  // taken when it next asks: the same bytes.
  occupes.waitForDone();
  for (int k = 0; k < occupes.maxThreadCount(); k++) {
    occupes.start([&liberation] { liberation.acquire(); });
  }
  ASSERT_TRUE(QFile::remove(patch));
  resultat = std::async(std::launch::async, ecris, &occupes);
  for (int attente = 0; !QFile::exists(patch) && attente < 10000; attente++) {
    QThread::msleep(1);
  }
  liberation.release(occupes.maxThreadCount());
  EXPECT_EQ(resultat.get(), seul);
}

// The search past its budget is built only for inputs whose comparisons run long, and the
// writer asks for its memory once, first, on its own thread; the patch is the same either way.
TEST_F(BsDiffFichiers, MemoireDeSecoursDemandeeSeulementQuandElleSert) {
  GenerateurContenus g(5);
  QByteArray const binaire = g.Binaire(600 << 10);
  struct Cas {
    char const* nom;
    QByteArray ancien;
    QByteArray nouveau;
    bool secours;
  } const cas[] = {
      {"a program and its edited release", binaire, g.ModifieCaParLa(binaire, 500), false},
      {"random against random", g.Aleatoire(300 << 10), g.Aleatoire(300 << 10), false},
      {"zeros against zeros and one byte", QByteArray(2 << 20, '\0'), QByteArray(2 << 20, '\0') + "x", true},
      {"a short period against itself shifted", Periode("abc", 1 << 20), Periode("bca", 1 << 20), true},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    EcrisFichier(ancien, un.ancien);
    EcrisFichier(nouveau, un.nouveau);
    Arguments arguments{"bsdiff", ancien, nouveau, patch};
    QList<qint64> demandes;
    QThread const* const fil = QThread::currentThread();
    bool surCeFil = true;
    ASSERT_EQ(bsdiff_main(arguments.argc(), arguments.argv(), nullptr,
                          [&](qint64 octets) {
                            demandes.append(octets);
                            surCeFil = surCeFil && QThread::currentThread() == fil;
                          }),
              0);
    QByteArray const avecDemande = LisFichier(patch);
    EXPECT_EQ(demandes, un.secours ? QList<qint64>{DonneMemoireSecoursBsdiff(un.ancien.size())} : QList<qint64>{});
    EXPECT_TRUE(surCeFil);
    EXPECT_EQ(PatchDepuis(ancien, un.nouveau), avecDemande);
  }
}

// A forked child keeps the parent's global pool, whose idle threads did not survive the fork:
// the writer must not hand them work that would never run. The child ends by itself if it
// waits for one all the same.
TEST_F(BsDiffFichiers, EnfantDUnProcessusDontLePoolGlobalAvaitDesFils) {
  QThreadPool::globalInstance()->start([] {});
  QThreadPool::globalInstance()->waitForDone();
  GenerateurContenus g(12);
  QByteArray const contenuAncien = g.Binaire(600 << 10);
  QByteArray const contenuNouveau = g.ModifieCaParLa(contenuAncien, 500) + g.Aleatoire(2 << 20);
  QByteArray const attendu = Patch(contenuAncien, contenuNouveau);
  constexpr unsigned kSecondesMax = 60;
  ResultatEnfant const resultat = ExecuteDansEnfant([&] {
    alarm(kSecondesMax);
    Arguments arguments{"bsdiff", ancien, nouveau, dossier.filePath("patch-enfant")};
    bsdiff_main(arguments.argc(), arguments.argv());
  });
  EXPECT_EQ(resultat.statut, 0);
  EXPECT_EQ(LisFichier(dossier.filePath("patch-enfant")), attendu);
}

QByteArray NomProgramme() {
  return QByteArray(program_invocation_short_name);
}

TEST_F(BsDiffFichiers, EchecsAvecLeMessageDeBsdiffEtLeStatut1) {
  EcrisFichier(ancien, "ancien");
  EcrisFichier(nouveau, "nouveau");
  QString const absent = dossier.filePath("absent");
  QString const dansAbsent = dossier.filePath("absent/patch");
  // 2 GiB without using the disk: the suffix arrays' 32-bit indices cannot hold it.
  QString const tropGrand = dossier.filePath("2Gio");
  {
    QFile creux(tropGrand);
    ASSERT_TRUE(creux.open(QIODevice::WriteOnly) && creux.resize(qint64(1) << 31));
  }
  // A link at the patch's name is not followed: the file it names is left alone.
  QString const cible = dossier.filePath("cible");
  QString const lien = dossier.filePath("lien");
  EcrisFichier(cible, "intact");
  ASSERT_TRUE(QFile::link(cible, lien));
  struct Cas {
    Arguments arguments;
    QByteArray message;
  };
  Cas cas[] = {
      {{"bsdiff", ancien, nouveau, lien}, lien.toUtf8() + ": Too many levels of symbolic links\n"},
      {{"bsdiff", ancien, nouveau}, "usage: bsdiff oldfile newfile patchfile\n\n"},
      {{"bsdiff", absent, nouveau, patch}, absent.toUtf8() + ": No such file or directory\n"},
      {{"bsdiff", tropGrand, nouveau, patch}, tropGrand.toUtf8() + ": File too large\n"},
      {{"bsdiff", ancien, absent, patch}, absent.toUtf8() + ": No such file or directory\n"},
      {{"bsdiff", ancien, nouveau, dansAbsent}, dansAbsent.toUtf8() + ": No such file or directory\n"},
      // The header fits the stream's buffer; the full device refuses it when the first block is flushed.
      {{"bsdiff", ancien, nouveau, "/dev/full"}, "BZ2_bzWriteClose, bz2err = -6\n"},
  };
  for (Cas& un : cas) {
    SCOPED_TRACE(un.message.toStdString());
    ResultatEnfant const resultat = ExecuteDansEnfant([&] { bsdiff_main(un.arguments.argc(), un.arguments.argv()); });
    EXPECT_EQ(resultat.statut, 1);
    EXPECT_EQ(resultat.erreur, NomProgramme() + ": " + un.message);
  }
  EXPECT_EQ(LisFichier(cible), "intact");
}

// The generator calls the writer from Qt's pool threads: a failure there ends the process.
TEST_F(BsDiffFichiers, EchecSurUnFilDuPoolTermineLeProcessus) {
  QString const absent = dossier.filePath("absent");
  ResultatEnfant const resultat = ExecuteDansEnfant([&] {
    // A pool of the child's own: the threads of a pool made before the fork are gone.
    QThreadPool pool;
    QFuture<void> travail = QtConcurrent::run(&pool, [&] {
      Arguments arguments{"bsdiff", absent, nouveau, patch};
      bsdiff_main(arguments.argc(), arguments.argv());
    });
    travail.waitForFinished();
  });
  EXPECT_EQ(resultat.statut, 1);
  EXPECT_EQ(resultat.erreur, NomProgramme() + ": " + absent.toUtf8() + ": No such file or directory\n");
}

}  // namespace
