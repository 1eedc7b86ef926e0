// The memory budget of the patches computed or applied at once: requests wait until their
// bytes are free, in the order they came, a request larger than the budget runs alone, and a
// holder that grows comes first without two holders ever waiting for each other.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "BudgetMemoire.h"
#include "OutilsFichiersTest.h"

namespace {

// Reserves in a thread of its own and holds the bytes until told to let go.
class Demandeur {
 public:
  // Told to, the holder then grows by plus.
  Demandeur(BudgetMemoire& budget, qint64 octets, qint64 plus = 0)
      : fil(QThread::create([this, &budget, octets, plus] {
          ReservationMemoire reservation(budget, octets);
          obtenu = true;
          while (!relache && !grandis) {
            QThread::yieldCurrentThread();
          }
          if (grandis) {
            reservation.Augmente(plus);
            agrandi = true;
          }
          while (!relache) {
            QThread::yieldCurrentThread();
          }
        })) {
    fil->start();
  }
  ~Demandeur() {
    relache = true;
    fil->wait();
  }
  // True once the reservation is held; waits at most a short while for it.
  bool AObtenu(int millisecondes = 200) const {
    for (int i = 0; i < millisecondes && !obtenu; ++i) {
      QThread::msleep(1);
    }
    return obtenu;
  }
  bool AAgrandi(int millisecondes = 200) const {
    for (int i = 0; i < millisecondes && !agrandi; ++i) {
      QThread::msleep(1);
    }
    return agrandi;
  }
  // Waits until this request is the n-th one waiting, so that the next one comes after it.
  static bool EstEnFile(BudgetMemoire const& budget, quint64 n) {
    for (int i = 0; i < 5000 && budget.DonneNombreEnAttente() < n; ++i) {
      QThread::msleep(1);
    }
    return budget.DonneNombreEnAttente() == n;
  }
  void Relache() { relache = true; }
  void Agrandis() { grandis = true; }

 private:
  std::atomic<bool> obtenu{false};
  std::atomic<bool> grandis{false};
  std::atomic<bool> agrandi{false};
  std::atomic<bool> relache{false};
  std::unique_ptr<QThread> fil;
};

}  // namespace

TEST(GenerateurBudgetMemoire, RequestsWaitForTheirBytes) {
  BudgetMemoire budget(100);
  Demandeur a(budget, 60);
  ASSERT_TRUE(a.AObtenu(5000));
  Demandeur b(budget, 30);
  ASSERT_TRUE(b.AObtenu(5000));
  Demandeur c(budget, 20);
  ASSERT_TRUE(Demandeur::EstEnFile(budget, 1));
  EXPECT_FALSE(c.AObtenu());
  a.Relache();
  EXPECT_TRUE(c.AObtenu(5000));
}

TEST(GenerateurBudgetMemoire, AHolderThatGrowsComesBeforeNewRequests) {
  BudgetMemoire budget(100);
  Demandeur a(budget, 60, 20);
  ASSERT_TRUE(a.AObtenu(5000));
  Demandeur b(budget, 30);
  ASSERT_TRUE(b.AObtenu(5000));
  a.Agrandis();
  EXPECT_FALSE(a.AAgrandi());
  // Ten bytes are free, but the holder waiting to grow hands nothing back before it has.
  Demandeur c(budget, 10);
  ASSERT_TRUE(Demandeur::EstEnFile(budget, 1));
  EXPECT_FALSE(c.AObtenu());
  b.Relache();
  EXPECT_TRUE(a.AAgrandi(5000));
  EXPECT_TRUE(c.AObtenu(5000));
  // Growing past the whole budget takes the whole budget, as a larger request does.
  Demandeur seul(budget, 0, 1000);
  ASSERT_TRUE(seul.AObtenu(5000));
  seul.Agrandis();
  EXPECT_FALSE(seul.AAgrandi());
  a.Relache();
  c.Relache();
  EXPECT_TRUE(seul.AAgrandi(5000));
}

// Patch computations on a pool whose files all need to grow, two at most fitting at once:
// whenever every holder waits to grow, one goes on, so all of them end. A pool that stays
// stuck ends the test by itself.
TEST(GenerateurBudgetMemoire, APoolWhoseFilesAllGrowStillFinishes) {
  BudgetMemoire budget(100);
  QThreadPool pool;
  pool.setMaxThreadCount(4);
  std::atomic<int> finis{0};
  QList<int> fichiers(24);
  std::atomic<bool> termine{false};
  std::thread travail([&] {
    QtConcurrent::blockingMap(&pool, fichiers, [&](int&) {
      ReservationMemoire reservation(budget, 40);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      reservation.Augmente(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finis++;
    });
    termine = true;
  });
  auto const limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!termine && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!termine) {
    std::fprintf(stderr, "the pool is stuck after %d of %d files\n", finis.load(), int(fichiers.size()));
    std::_Exit(1);
  }
  travail.join();
  EXPECT_EQ(finis, fichiers.size());
  // Every byte came back.
  Demandeur tout(budget, 100);
  EXPECT_TRUE(tout.AObtenu(5000));
}

TEST(GenerateurBudgetMemoire, ALargerRequestRunsAloneAndKeepsItsTurn) {
  BudgetMemoire budget(100);
  Demandeur petit(budget, 10);
  ASSERT_TRUE(petit.AObtenu(5000));
  Demandeur grand(budget, 1000);
  ASSERT_TRUE(Demandeur::EstEnFile(budget, 1));
  EXPECT_FALSE(grand.AObtenu());
  // A request that would fit comes after the waiting one and so waits behind it.
  Demandeur suivant(budget, 10);
  ASSERT_TRUE(Demandeur::EstEnFile(budget, 2));
  EXPECT_FALSE(suivant.AObtenu());
  petit.Relache();
  ASSERT_TRUE(grand.AObtenu(5000));
  EXPECT_FALSE(suivant.AObtenu());
  grand.Relache();
  EXPECT_TRUE(suivant.AObtenu(5000));
}

TEST(GenerateurBudgetMemoire, ProcessBudgetIsHalfTheUsableMemory) {
  qint64 const physique = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  EXPECT_LE(BudgetMemoire::DonneMemoireUtilisable(), physique);
  EXPECT_GT(BudgetMemoire::DonneMemoireUtilisable(), 0);
  EXPECT_EQ(BudgetMemoire::Instance().DonneTotal(), BudgetMemoire::DonneMemoireUtilisable() / 2);
}

// A container's memory limit, read from a tree laid out like the cgroup mount point.
TEST(GenerateurBudgetMemoire, ControlGroupLimit) {
  constexpr qint64 kGio = qint64(1) << 30;
  struct Cas {
    char const* nom;
    QByteArray cgroup;
    std::vector<std::pair<char const*, QByteArray>> fichiers;
    qint64 limite;
  } const cas[] = {
      {"version 2", "0::/conteneur/app\n", {{"conteneur/app/memory.max", "1073741824\n"}}, kGio},
      {"version 2 without a limit", "0::/conteneur\n", {{"conteneur/memory.max", "max\n"}}, -1},
      {"version 2, a parent's smaller limit",
       "0::/a/b\n",
       {{"a/b/memory.max", "max\n"}, {"a/memory.max", "536870912\n"}, {"memory.max", "max\n"}},
       kGio / 2},
      {"version 2 seen from inside its namespace", "0::/\n", {{"memory.max", "2147483648\n"}}, 2 * kGio},
      {"version 2 beside version 1", "0::/g\n", {{"unified/g/memory.max", "3221225472\n"}}, 3 * kGio},
      {"version 1", "5:memory:/docker/x\n", {{"memory/docker/x/memory.limit_in_bytes", "1073741824\n"}}, kGio},
      {"version 1, memory among other controllers",
       "9:cpu,memory:/x\n",
       {{"memory/x/memory.limit_in_bytes", "268435456\n"}},
       kGio / 4},
      {"version 1 named from its namespace, the limit at the mount's root",
       "4:memory:/hote/x\n",
       {{"memory/memory.limit_in_bytes", "1073741824\n"}},
       kGio},
      {"version 1 and 2, the smaller",
       "4:memory:/x\n0::/x\n",
       {{"memory/x/memory.limit_in_bytes", "1073741824\n"}, {"x/memory.max", "536870912\n"}},
       kGio / 2},
      {"other controllers only", "3:cpu:/x\n", {{"cpu/x/memory.limit_in_bytes", "1024\n"}}, -1},
      {"no limit file", "0::/x\n", {}, -1},
      {"unreadable values", "0::/x\n", {{"x/memory.max", "beaucoup\n"}, {"memory.max", "-5\n"}}, -1},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    EcrisFichier(dossier.filePath("cgroup"), un.cgroup);
    for (auto const& [chemin, contenu] : un.fichiers) {
      EcrisFichier(dossier.filePath(QString("racine/") + chemin), contenu);
    }
    EXPECT_EQ(BudgetMemoire::DonneLimiteCgroup(dossier.filePath("cgroup"), dossier.filePath("racine")), un.limite);
  }
  EXPECT_EQ(BudgetMemoire::DonneLimiteCgroup("/nulle/part", "/nulle/part"), -1);
}
