// ExecuteurActions: the actions on a small pool, in order wherever their names meet.
#include "ExecuteurActions.h"

#include <QThread>

#include <algorithm>
#include <utility>

#include "BudgetMemoire.h"

ExecuteurActions::ExecuteurActions(BudgetMemoire& budget, std::atomic<bool> const& annulation, int taches)
    : budget(budget), annulation(annulation) {
  pool.setMaxThreadCount(taches);
  pool.setThreadPriority(QThread::currentThread()->priority());
}

ExecuteurActions::~ExecuteurActions() {
  pool.waitForDone();
}

bool ExecuteurActions::SeRecouvrent(QByteArray const& a, QByteArray const& b) {
  QByteArray const& petit = a.size() <= b.size() ? a : b;
  QByteArray const& grand = a.size() <= b.size() ? b : a;
  return grand.startsWith(petit) && (grand.size() == petit.size() || grand.at(petit.size()) == '/');
}

bool ExecuteurActions::PeutCommencer(QByteArray const& nom, bool seule) const {
  if (seuleEnCours || enCours.size() >= size_t(kEnCoursMax)) {
    return false;
  }
  if (seule) {
    return enCours.empty();
  }
  return std::none_of(enCours.begin(), enCours.end(),
                      [&nom](EnCours const& action) { return SeRecouvrent(action.nom, nom); });
}

bool ExecuteurActions::Lance(QByteArray const& nom, bool seule, qint64 memoire, Tache tache) {
  qint64 rang = 0;
  {
    std::unique_lock attente(verrou);
    change.wait(attente, [&] { return PeutCommencer(nom, seule); });
    // A cancel is read between two actions, also one that came while this one waited.
    if (annulation) {
      return false;
    }
    rang = prochainRang++;
    enCours.push_back({rang, nom});
    seuleEnCours = seule;
  }
  // Taken outside the lock: the actions that end give their bytes back.
  qint64 const reserve = budget.Reserve(memoire);
  pool.start([this, rang, seule, reserve, tache = std::move(tache)] {
    UniChaine message;
    bool const reussie = tache(message);
    budget.Libere(reserve);
    Finis(rang, seule, reussie, message);
  });
  return true;
}

void ExecuteurActions::Finis(qint64 rang, bool seule, bool reussie, UniChaine const& message) {
  std::lock_guard const garde(verrou);
  enCours.erase(
      std::find_if(enCours.begin(), enCours.end(), [rang](EnCours const& action) { return action.rang == rang; }));
  if (seule) {
    seuleEnCours = false;
  }
  if (!reussie && (rangEchec < 0 || rang < rangEchec)) {
    rangEchec = rang;
    messageEchec = message;
  }
  change.notify_all();
}

bool ExecuteurActions::EstEnEchec() const {
  std::lock_guard const garde(verrou);
  return rangEchec >= 0;
}

bool ExecuteurActions::Attends(UniChaine& message) {
  std::unique_lock attente(verrou);
  change.wait(attente, [this] { return enCours.empty(); });
  if (rangEchec < 0) {
    return true;
  }
  message = messageEchec;
  return false;
}
