// Tests of the longest-match search: at every position of the new text it answers what a
// plain binary search over the sorted suffixes, comparing bytes, answers.
#include "RechercheCorrespondances.h"
#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsDiffOutils_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Reponse {
  qint64 longueur;
  qint64 position;
  bool operator==(Reponse const&) const = default;
};

qint64 Commun(unsigned char const* a, qint64 na, unsigned char const* b, qint64 nb) {
  qint64 i = 0;
  while (i < na && i < nb && a[i] == b[i]) {
    i++;
  }
  return i;
}

// The search as bsdiff writes it.
Reponse Reference(std::vector<qint32> const& I, unsigned char const* old, qint64 oldsize, unsigned char const* nouv,
                  qint64 reste) {
  qint64 st = 0;
  qint64 en = oldsize;
  while (en - st >= 2) {
    qint64 const x = st + (en - st) / 2;
    if (std::memcmp(old + I[size_t(x)], nouv, size_t(std::min(oldsize - I[size_t(x)], reste))) < 0) {
      st = x;
    } else {
      en = x;
    }
  }
  qint64 const x = Commun(old + I[size_t(st)], oldsize - I[size_t(st)], nouv, reste);
  qint64 const y = Commun(old + I[size_t(en)], oldsize - I[size_t(en)], nouv, reste);
  return x > y ? Reponse{x, I[size_t(st)]} : Reponse{y, I[size_t(en)]};
}

// Every position in turn, then every third one: the statistic moves by one byte, and by jumps
// shorter and longer than the match.
void CompareAToutesLesPositions(QByteArray const& ancien, QByteArray const& nouveau) {
  auto const* old = reinterpret_cast<unsigned char const*>(ancien.constData());
  auto const* nouv = reinterpret_cast<unsigned char const*>(nouveau.constData());
  qint64 const oldsize = ancien.size();
  qint64 const newsize = nouveau.size();
  std::vector<qint32> I(size_t(oldsize) + 1);
  ASSERT_TRUE(qsufsort(I.data(), old, qint32(oldsize)));
  for (qint64 pas : {1, 3}) {
    RechercheCorrespondances recherche(I.data(), old, oldsize, nouv, newsize);
    ASSERT_TRUE(recherche.EstPrete());
    for (qint64 scan = 0; scan < newsize; scan += pas) {
      Reponse obtenu{0, 0};
      obtenu.longueur = recherche.Cherche(scan, &obtenu.position);
      Reponse const attendu = Reference(I, old, oldsize, nouv + scan, newsize - scan);
      ASSERT_EQ(obtenu, attendu) << "at " << scan << " by " << pas;
    }
  }
}

void PrintTo(Reponse const& reponse, std::ostream* sortie) {
  *sortie << reponse.longueur << " bytes at " << reponse.position;
}

TEST(RechercheCorrespondances, CommeLaRechercheParComparaisons) {
  GenerateurContenus g(77);
  struct Cas {
    char const* quoi;
    QByteArray ancien;
    QByteArray nouveau;
  };
  QByteArray const aleatoire = g.Aleatoire(3000);
  QByteArray const binaire = g.Binaire(4000);
  QByteArray const deuxRuns = GenerateurContenus::DeuxRuns(700);
  Cas const cas[] = {
      {"empty old", "", "abc"},
      {"one byte old", "a", "aab"},
      {"one byte new", "abcabc", "c"},
      {"random against its edit", aleatoire, g.ModifieCaParLa(aleatoire, 50)},
      {"random against random", g.Aleatoire(1000), g.Aleatoire(1000)},
      {"small alphabet", Periode("ab", 1) + g.Aleatoire(1500).replace('\0', 'a'), g.Aleatoire(900)},
      {"binary-like with moved blocks", binaire, binaire.mid(1500) + binaire.left(1500)},
      {"zeros against zeros and one more", QByteArray(1500, '\0'), QByteArray(1501, '\0')},
      {"zeros against a run broken once", QByteArray(1200, '\0'), QByteArray(600, '\0') + '\1' + QByteArray(600, '\0')},
      {"a run against another byte", QByteArray(800, 'x'), QByteArray(800, 'y')},
      {"ab against ba", Periode("ab", 1200), Periode("ba", 1200) + 'a'},
      {"short periods edited", g.Periodes(3000), g.ModifieCaParLa(g.Periodes(3000), 100)},
      {"two runs against a rotation", deuxRuns, deuxRuns.mid(333) + deuxRuns.left(333) + 'D'},
      {"two runs against one run", deuxRuns, QByteArray(1000, 'A') + 'C'},
      {"new longer than old", "abcab", Periode("abcab", 400)},
  };
  // Bytes are compared while that stays cheap: a long run in front of both files spends the
  // budget at once, so that the rest is searched through the prefix lengths.
  QByteArray const run(4096, '\0');
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    CompareAToutesLesPositions(un.ancien, un.nouveau);
    CompareAToutesLesPositions(run + un.ancien, run + un.nouveau);
  }
}

// The prefix lengths are kept in text order as small offsets, except where they leap by more
// than 64 KiB within a few positions: the start of a long repeat that follows other bytes.
TEST(RechercheCorrespondances, RepetitionLongueApresDAutresOctets) {
  GenerateurContenus g(78);
  QByteArray const repete = g.Aleatoire(70000);
  QByteArray const ancien = QByteArray(4096, '\0') + g.Aleatoire(100) + repete + 'b' + repete + 'a';
  QByteArray const nouveau = QByteArray(4096, '\0') + ancien.mid(4150, 800) + ancien.mid(74150, 300) + 'b' +
                             ancien.mid(144100) + g.Aleatoire(200);
  CompareAToutesLesPositions(ancien, nouveau);
}

// Batches from several threads at once, over a tree of first bytes several levels deep: every
// answer is the plain search's, up to the last positions, shorter than the tree's keys.
TEST(RechercheCorrespondances, LotsDePlusieursFilsALaFois) {
  GenerateurContenus g(79);
  QByteArray const ancien = g.Binaire(300 << 10);
  QByteArray const nouveau = g.ModifieCaParLa(ancien.mid(7000) + ancien.left(7000), 300) + ancien.right(11);
  struct {
    unsigned char const* octets;
    qint64 taille;
  } const a{reinterpret_cast<unsigned char const*>(ancien.constData()), ancien.size()},
      n{reinterpret_cast<unsigned char const*>(nouveau.constData()), nouveau.size()};
  std::vector<qint32> I(static_cast<size_t>(a.taille) + 1);
  ASSERT_TRUE(qsufsort(I.data(), a.octets, qint32(a.taille)));
  RechercheCorrespondances const recherche(I.data(), a.octets, a.taille, n.octets, n.taille);
  qint64 const newsize = n.taille;
  ASSERT_TRUE(recherche.EstPrete());
  constexpr int kFils = 4;
  constexpr int kLargeur = RechercheCorrespondances::kLargeurLot;
  std::vector<Reponse> obtenu(static_cast<size_t>(newsize));
  // One byte an entry: the threads write neighbouring entries.
  std::vector<char> repondu(static_cast<size_t>(newsize));
  {
    std::vector<std::jthread> fils;
    for (int f = 0; f < kFils; f++) {
      fils.emplace_back([&, f] {
        RechercheCorrespondances::Reponse lot[kLargeur];
        for (qint64 debut = qint64(f) * kLargeur; debut < newsize; debut += qint64(kFils) * kLargeur) {
          int const nombre = int(std::min<qint64>(kLargeur, newsize - debut));
          if (!recherche.ChercheLot(debut, nombre, lot)) {
            return;
          }
          for (int k = 0; k < nombre; k++) {
            obtenu[size_t(debut + k)] = {lot[k].longueur, lot[k].position};
            repondu[size_t(debut + k)] = true;
          }
        }
      });
    }
  }
  for (qint64 scan = 0; scan < newsize; scan++) {
    ASSERT_TRUE(repondu[size_t(scan)]) << "at " << scan;
    ASSERT_EQ(obtenu[size_t(scan)], Reference(I, a.octets, a.taille, n.octets + scan, newsize - scan)) << "at " << scan;
  }
}

}  // namespace
