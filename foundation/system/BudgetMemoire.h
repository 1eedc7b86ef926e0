// A budget of bytes shared by the patch computations or applications that run at once, so
// that together they stay within about half of the memory the process may use.
#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>

class BudgetMemoire {
 public:
  explicit BudgetMemoire(qint64 total);
  BudgetMemoire(BudgetMemoire const&) = delete;
  BudgetMemoire& operator=(BudgetMemoire const&) = delete;

  // The process-wide budget: half of DonneMemoireUtilisable().
  static BudgetMemoire& Instance();

  // The memory the process may use: the physical memory, or its control group's limit
  // when that is smaller (a container's).
  static qint64 DonneMemoireUtilisable();
  // The smallest memory limit along the process's control group paths named by
  // fichierCgroup (the form of /proc/self/cgroup), read under racine (the cgroup mount
  // point): memory.max for cgroup v2, memory.limit_in_bytes for v1. -1 when none is set.
  static qint64 DonneLimiteCgroup(QString const& fichierCgroup, QString const& racine);

  // Waits, in the order of the requests, until the bytes are free, and takes them.
  // A request larger than the whole budget takes the whole budget, so it runs alone.
  // Returns the bytes taken, to hand back to Libere.
  qint64 Reserve(qint64 octets);
  // Takes octets more for a holder of detenus bytes, ahead of the requests waiting for their
  // turn, at most up to the whole budget; waits until they are free. When every holder waits to
  // grow, none would hand anything back: the first to ask goes on at once, over the budget
  // until it ends. Returns the bytes taken, which Libere hands back with the others.
  qint64 Augmente(qint64 detenus, qint64 octets);
  // Hands back all the bytes that one holder took.
  void Libere(qint64 octets);

  qint64 DonneTotal() const;
  // The requests that are waiting for their turn or their bytes.
  quint64 DonneNombreEnAttente() const;

 private:
  mutable QMutex verrou;
  QWaitCondition changement;
  qint64 const total;
  qint64 libre;
  quint64 prochainTicket = 0;
  quint64 ticketServi = 0;
  // The reservations held, and those of them waiting to grow.
  int detenteurs = 0;
  int enCroissance = 0;
};

// Holds a reservation for the lifetime of the object.
class ReservationMemoire {
 public:
  ReservationMemoire(BudgetMemoire& budget, qint64 octets);
  ReservationMemoire(ReservationMemoire const&) = delete;
  ReservationMemoire& operator=(ReservationMemoire const&) = delete;
  ~ReservationMemoire();

  // Holds octets more, as BudgetMemoire::Augmente takes them.
  void Augmente(qint64 octets);

 private:
  BudgetMemoire& budget;
  qint64 octets;
};
