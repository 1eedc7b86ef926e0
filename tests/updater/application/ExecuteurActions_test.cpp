// The actions on a small pool: names apart run side by side, names that meet (and an action
// that must run alone) keep the update's order, the failure told is the first in that order,
// the budget bounds the memory held at once, and a cancel keeps a waiting action from starting.
#include "ExecuteurActions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "BudgetMemoire.h"

namespace {

// Long enough for an action launched after another to start meanwhile, were it let.
constexpr auto kDuree = std::chrono::milliseconds(60);
// How long an action waits for another to run beside it.
constexpr qint64 kAttenteMaxMs = 5000;
constexpr qint64 kBudget = 1 << 20;

// Waits until the count reaches the number, for a few seconds at most.
bool AttendsCompte(std::atomic<int> const& compte, int nombre) {
  QElapsedTimer attente;
  attente.start();
  while (compte < nombre && attente.elapsed() < kAttenteMaxMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return compte >= nombre;
}

TEST(ExecuteurActions, NamesMeetWhenOneIsTheOtherOrAFolderAboveIt) {
  struct Cas {
    char const* a;
    char const* b;
    bool recouvrent;
  } const cas[] = {{"a", "a", true},         {"a", "a/b", true},  {"a/b/c", "a", true},
                   {"a/b", "a/b/c/d", true}, {"a", "ab", false},  {"ab", "a/b", false},
                   {"a/b", "a/c", false},    {"a/b", "b", false}, {"d/x.so", "d/x", false}};
  for (Cas const& un : cas) {
    EXPECT_EQ(ExecuteurActions::SeRecouvrent(un.a, un.b), un.recouvrent) << un.a << " " << un.b;
    EXPECT_EQ(ExecuteurActions::SeRecouvrent(un.b, un.a), un.recouvrent) << un.b << " " << un.a;
  }
}

// Each of the two waits for the other to have begun: they can only both succeed side by side.
TEST(ExecuteurActions, ActionsWhoseNamesAreApartRunSideBySide) {
  BudgetMemoire budget(kBudget);
  std::atomic<bool> const annulation = false;
  std::atomic<int> commencees = 0;
  auto const ensemble = [&commencees](UniChaine&) {
    ++commencees;
    return AttendsCompte(commencees, 2);
  };
  ExecuteurActions executeur(budget, annulation);
  EXPECT_TRUE(executeur.Lance("d/a", false, 0, ensemble));
  EXPECT_TRUE(executeur.Lance("d/b", false, 0, ensemble));
  UniChaine message;
  EXPECT_TRUE(executeur.Attends(message));
}

// The second action starts only once the first, a long one, has ended.
TEST(ExecuteurActions, ActionsWhoseNamesMeetKeepTheUpdatesOrder) {
  struct Cas {
    char const* premier;
    bool premierSeul;
    char const* second;
    bool secondSeul;
  } const cas[] = {
      {"x", false, "x", false},    // a deletion, then a creation at one name
      {"d", false, "d/f", false},  // a folder, then what it holds
      {"d/f", false, "d", false},  // what it held, then the folder
      {"a", true, "b", false},     // one that must run alone, then another
      {"a", false, "b", true},     // another, then one that must run alone
  };
  BudgetMemoire budget(kBudget);
  std::atomic<bool> const annulation = false;
  for (Cas const& un : cas) {
    SCOPED_TRACE(std::string(un.premier) + " then " + un.second);
    std::atomic<bool> premierFini = false;
    std::atomic<bool> secondApres = false;
    ExecuteurActions executeur(budget, annulation);
    executeur.Lance(un.premier, un.premierSeul, 0, [&premierFini](UniChaine&) {
      std::this_thread::sleep_for(kDuree);
      premierFini = true;
      return true;
    });
    executeur.Lance(un.second, un.secondSeul, 0, [&](UniChaine&) {
      secondApres = bool(premierFini);
      return true;
    });
    UniChaine message;
    EXPECT_TRUE(executeur.Attends(message));
    EXPECT_TRUE(secondApres);
  }
}

// Later actions fail first in time; the one told is the first in the update's order.
TEST(ExecuteurActions, TheFailureToldIsTheFirstInTheUpdatesOrder) {
  struct Cas {
    std::set<int> echouent;
    int lent;  // the action that takes long, -1: none
    int attendu;
  } const cas[] = {
      {{0, 3}, 0, 0},
      {{1, 2, 4}, 1, 1},
      {{4}, -1, 4},
      {{2, 3}, 2, 2},
  };
  constexpr int kActions = 5;
  BudgetMemoire budget(kBudget);
  std::atomic<bool> const annulation = false;
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.attendu);
    ExecuteurActions executeur(budget, annulation);
    for (int rang = 0; rang < kActions; rang++) {
      executeur.Lance(QByteArray("f") + QByteArray::number(rang), false, 0, [&un, rang](UniChaine& message) {
        if (rang == un.lent) {
          std::this_thread::sleep_for(kDuree);
        }
        message = UniChaine(QStringLiteral("échec %1").arg(rang));
        return un.echouent.count(rang) == 0;
      });
    }
    UniChaine message;
    EXPECT_FALSE(executeur.Attends(message));
    EXPECT_EQ(QString(message), QStringLiteral("échec %1").arg(un.attendu));
    EXPECT_TRUE(executeur.EstEnEchec());
  }
  ExecuteurActions executeur(budget, annulation);
  executeur.Lance("f", false, 0, [](UniChaine&) { return true; });
  UniChaine message;
  EXPECT_TRUE(executeur.Attends(message));
  EXPECT_TRUE(message.EstVide());
  EXPECT_FALSE(executeur.EstEnEchec());
}

// Two actions that together need more than the budget run one after the other; two that fit
// run side by side.
TEST(ExecuteurActions, TheMemoryHeldAtOnceStaysWithinTheBudget) {
  constexpr qint64 kTotal = 100;
  BudgetMemoire budget(kTotal);
  std::atomic<bool> const annulation = false;
  {
    std::atomic<int> enCours = 0;
    std::atomic<int> plusAuMeme = 0;
    auto const compte = [&](UniChaine&) {
      int const maintenant = ++enCours;
      plusAuMeme = std::max<int>(plusAuMeme, maintenant);
      std::this_thread::sleep_for(kDuree);
      --enCours;
      return true;
    };
    ExecuteurActions executeur(budget, annulation);
    executeur.Lance("a", false, 60, compte);
    executeur.Lance("b", false, 60, compte);
    UniChaine message;
    EXPECT_TRUE(executeur.Attends(message));
    EXPECT_EQ(plusAuMeme, 1);
  }
  std::atomic<int> commencees = 0;
  auto const ensemble = [&commencees](UniChaine&) {
    ++commencees;
    return AttendsCompte(commencees, 2);
  };
  ExecuteurActions executeur(budget, annulation);
  executeur.Lance("a", false, 40, ensemble);
  executeur.Lance("b", false, 40, ensemble);
  UniChaine message;
  EXPECT_TRUE(executeur.Attends(message));
}

// The cancel comes while an action waits for the one before it at its name: it never starts.
TEST(ExecuteurActions, ACancelKeepsAWaitingActionFromStarting) {
  BudgetMemoire budget(kBudget);
  std::atomic<bool> annulation = false;
  std::atomic<bool> secondeLancee = false;
  ExecuteurActions executeur(budget, annulation);
  executeur.Lance("x", false, 0, [&annulation](UniChaine&) {
    std::this_thread::sleep_for(kDuree);
    annulation = true;
    return true;
  });
  EXPECT_FALSE(executeur.Lance("x", false, 0, [&secondeLancee](UniChaine&) {
    secondeLancee = true;
    return true;
  }));
  UniChaine message;
  EXPECT_TRUE(executeur.Attends(message));
  EXPECT_FALSE(secondeLancee);
}

}  // namespace
