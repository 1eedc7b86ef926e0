// BudgetMemoire: the memory the process may use, from the machine and its control groups,
// and the reservations that wait in order.
#include "BudgetMemoire.h"

#include <QFile>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

BudgetMemoire::BudgetMemoire(qint64 total) : total(std::max<qint64>(total, 1)), libre(this->total) {}

namespace {

QString const kFichierCgroupProcessus = QStringLiteral("/proc/self/cgroup");
QString const kRacineCgroup = QStringLiteral("/sys/fs/cgroup");
// Where a system that mounts both versions keeps the version 2 hierarchy.
QString const kSousDossierUnifie = QStringLiteral("unified");
QString const kSousDossierMemoireV1 = QStringLiteral("memory");
QString const kLimiteV2 = QStringLiteral("memory.max");
QString const kLimiteV1 = QStringLiteral("memory.limit_in_bytes");
QString const kControleurMemoire = QStringLiteral("memory");

// The limit that a control file holds, -1 when it is missing or sets none ("max").
qint64 LisLimite(QString const& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) {
    return -1;
  }
  bool nombre = false;
  qint64 const limite = fichier.readAll().trimmed().toLongLong(&nombre);
  return nombre && limite >= 0 ? limite : -1;
}

// The smaller of two limits, -1 standing for none.
qint64 DonnePlusPetiteLimite(qint64 a, qint64 b) {
  return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

// The smallest limit of the group and of every group above it: a parent's limit holds
// for all below it.
qint64 LisLimiteSurLeChemin(QString const& hierarchie, QString const& groupe, QString const& fichierLimite) {
  qint64 plusPetite = -1;
  QStringList composants = groupe.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (;;) {
    QString const dossier = hierarchie + QLatin1Char('/') + composants.join(QLatin1Char('/'));
    plusPetite = DonnePlusPetiteLimite(plusPetite, LisLimite(dossier + QLatin1Char('/') + fichierLimite));
    if (composants.isEmpty()) {
      return plusPetite;
    }
    composants.removeLast();
  }
}

}  // namespace

BudgetMemoire& BudgetMemoire::Instance() {
  static BudgetMemoire budget(DonneMemoireUtilisable() / 2);
  return budget;
}

qint64 BudgetMemoire::DonneMemoireUtilisable() {
  qint64 const physique = static_cast<qint64>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  return DonnePlusPetiteLimite(physique, DonneLimiteCgroup(kFichierCgroupProcessus, kRacineCgroup));
}

qint64 BudgetMemoire::DonneLimiteCgroup(QString const& fichierCgroup, QString const& racine) {
  QFile fichier(fichierCgroup);
  if (!fichier.open(QIODevice::ReadOnly)) {
    return -1;
  }
  qint64 plusPetite = -1;
  // Lines "hierarchy-ID:controllers:path"; version 2 is the line "0::path".
  for (QString const& ligne : QString::fromUtf8(fichier.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    qsizetype const premier = ligne.indexOf(QLatin1Char(':'));
    qsizetype const second = premier < 0 ? -1 : ligne.indexOf(QLatin1Char(':'), premier + 1);
    if (second < 0) {
      continue;
    }
    QString const controleurs = ligne.mid(premier + 1, second - premier - 1);
    QString const groupe = ligne.mid(second + 1);
    if (ligne.left(premier) == QLatin1String("0") && controleurs.isEmpty()) {
      for (QString const& hierarchie : {racine, racine + QLatin1Char('/') + kSousDossierUnifie}) {
        plusPetite = DonnePlusPetiteLimite(plusPetite, LisLimiteSurLeChemin(hierarchie, groupe, kLimiteV2));
      }
    } else if (controleurs.split(QLatin1Char(',')).contains(kControleurMemoire)) {
      QString const hierarchie = racine + QLatin1Char('/') + kSousDossierMemoireV1;
      plusPetite = DonnePlusPetiteLimite(plusPetite, LisLimiteSurLeChemin(hierarchie, groupe, kLimiteV1));
    }
  }
  return plusPetite;
}

qint64 BudgetMemoire::Reserve(qint64 octets) {
  qint64 const pris = std::clamp<qint64>(octets, 0, total);
  QMutexLocker verrouille(&verrou);
  quint64 const ticket = prochainTicket++;
  // A holder waiting to grow comes first: it hands nothing back until it has grown.
  while (ticket != ticketServi || libre < pris || enCroissance > 0) {
    changement.wait(&verrou);
  }
  libre -= pris;
  ++ticketServi;
  ++detenteurs;
  changement.wakeAll();
  return pris;
}

qint64 BudgetMemoire::Augmente(qint64 detenus, qint64 octets) {
  qint64 const pris = std::clamp<qint64>(octets, 0, std::max<qint64>(total - detenus, 0));
  QMutexLocker verrouille(&verrou);
  ++enCroissance;
  while (libre < pris && enCroissance < detenteurs) {
    changement.wait(&verrou);
  }
  --enCroissance;
  libre -= pris;
  changement.wakeAll();
  return pris;
}

void BudgetMemoire::Libere(qint64 octets) {
  QMutexLocker verrouille(&verrou);
  libre += octets;
  --detenteurs;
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

void ReservationMemoire::Augmente(qint64 plus) {
  octets += budget.Augmente(octets, plus);
}
