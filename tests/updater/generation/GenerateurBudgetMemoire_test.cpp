// The memory budget of the patch computations: requests wait until their bytes are
// free, in the order they came, and a request larger than the budget runs alone.
#include <gtest/gtest.h>

#include <QThread>

#include <unistd.h>

#include <atomic>
#include <memory>

#include "BudgetMemoire.h"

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

TEST(GenerateurBudgetMemoire, ProcessBudgetIsHalfThePhysicalMemory) {
  qint64 const physique = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  EXPECT_EQ(BudgetMemoire::Instance().DonneTotal(), physique / 2);
}
