#include "BudgetMemoire.h"

#include <QMutexLocker>

#include <algorithm>

#include <unistd.h>

// A total below 1 becomes 1. libre must start from the clamped member, not from the parameter, so
// total has to stay declared before libre.
BudgetMemoire::BudgetMemoire(qint64 total) : total(std::max<qint64>(total, 1)), libre(this->total) {}

BudgetMemoire& BudgetMemoire::Instance() {
  static BudgetMemoire budget(static_cast<qint64>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 2);
  return budget;
}

qint64 BudgetMemoire::Reserve(qint64 octets) {
  // Without the upper clamp, a request above the total would wait for ever and block every later
  // ticket.
  qint64 const pris = std::clamp<qint64>(octets, 0, total);
  QMutexLocker verrouille(&verrou);
  quint64 const ticket = prochainTicket++;
  // With 30 bytes free, a first ticket wanting 50 waits, and so does the next one wanting 10:
  // small requests cannot starve a large one.
  while (ticket != ticketServi || libre < pris) {
    changement.wait(&verrou);
  }
  libre -= pris;
  ++ticketServi;
  // The next ticket may fit in what is left. Waking a single thread could pick one whose turn has
  // not come.
  changement.wakeAll();
  return pris;
}

void BudgetMemoire::Libere(qint64 octets) {
  QMutexLocker verrouille(&verrou);
  // Expects the value that Reserve returned, not the one requested: after a clamped request, the
  // latter would push libre above total.
  libre += octets;
  changement.wakeAll();
}

qint64 BudgetMemoire::DonneTotal() const {
  return total;
}

quint64 BudgetMemoire::DonneNombreEnAttente() const {
  QMutexLocker verrouille(&verrou);
  return prochainTicket - ticketServi;
}

ReservationMemoire::ReservationMemoire(BudgetMemoire& budget, qint64 octets)
    : budget(budget), octets(budget.Reserve(octets)) {}

ReservationMemoire::~ReservationMemoire() {
  budget.Libere(octets);
}
