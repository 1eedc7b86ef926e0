// The memory budget of the patches computed or applied at once: requests wait until their
// bytes are free, in the order they came, and a request larger than the budget runs alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "BudgetMemoire.h"
#include "OutilsFichiersTest.h"

namespace {

// Reserves in a thread of its own and holds the bytes until told to let go.
class Demandeur {
 public:
  Demandeur(BudgetMemoire& budget, qint64 octets)
      : fil(QThread::create([this, &budget, octets] {
          ReservationMemoire const reservation(budget, octets);
          obtenu = true;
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
  // Waits until this request is the n-th one waiting, so that the next one comes after it.
  static bool EstEnFile(BudgetMemoire const& budget, quint64 n) {
    for (int i = 0; i < 5000 && budget.DonneNombreEnAttente() < n; ++i) {
      QThread::msleep(1);
    }
    return budget.DonneNombreEnAttente() == n;
  }
  void Relache() { relache = true; }

 private:
  std::atomic<bool> obtenu{false};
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
