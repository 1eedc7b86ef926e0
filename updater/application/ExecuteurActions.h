// ExecuteurActions: the update's actions carried out on a small pool of threads, side by side
// where their names are apart, one after the other where one name is the other or lies below it.
#pragma once

#include <QByteArray>
#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "UniChaine.h"

class BudgetMemoire;

class ExecuteurActions {
 public:
  // The threads: patches are rebuilt by the processor, and the disk gains little beyond a few.
  static constexpr int kTaches = 6;
  // Actions launched and not ended, at most: each holds its descriptors and its memory.
  static constexpr int kEnCoursMax = 2 * kTaches;

  // Carries out one action: true, or false with the failure's text in message.
  using Tache = std::function<bool(UniChaine& message)>;

  // The pool's threads take the priority of the thread that makes it. Once the cancel flag is
  // set, an action that waits for its turn does not start.
  ExecuteurActions(BudgetMemoire& budget, std::atomic<bool> const& annulation, int taches = kTaches);
  // Waits for every action launched.
  ~ExecuteurActions();
  ExecuteurActions(ExecuteurActions const&) = delete;
  ExecuteurActions& operator=(ExecuteurActions const&) = delete;

  // Launches the action that comes next in the update's order, named nom (relative, its
  // components separated by "/", no final "/"). It waits until no action still running has
  // that name, one above it or one below it; with seule, until none runs at all, and none
  // starts beside it; then until memoire bytes of the budget are free, which it holds. False
  // when the cancel flag kept it from starting.
  bool Lance(QByteArray const& nom, bool seule, qint64 memoire, Tache tache);
  // Whether an action launched has failed: the ones after it need not start.
  bool EstEnEchec() const;
  // Waits for every action launched; false with the text of the failure that comes first in
  // the update's order.
  bool Attends(UniChaine& message);

  // Whether one of the two names is the other or a folder that holds it.
  static bool SeRecouvrent(QByteArray const& a, QByteArray const& b);

 private:
  struct EnCours {
    qint64 rang;
    QByteArray nom;
  };
  // Under the lock.
  bool PeutCommencer(QByteArray const& nom, bool seule) const;
  void Finis(qint64 rang, bool seule, bool reussie, UniChaine const& message);

  BudgetMemoire& budget;
  std::atomic<bool> const& annulation;
  mutable std::mutex verrou;
  std::condition_variable change;
  std::vector<EnCours> enCours;
  bool seuleEnCours = false;
  qint64 prochainRang = 0;
  qint64 rangEchec = -1;
  UniChaine messageEchec;
  QThreadPool pool;
};
