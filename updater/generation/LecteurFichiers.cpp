#include "LecteurFichiers.h"

#include <QFile>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "Crc32Quenor.h"
#include "FormatMiseAJour.h"
#include "RoutinesDescripteur.h"

using StructureDeFichiers::Fichier;

namespace {

constexpr std::size_t kTailleMorceau = std::size_t(1) << 20;
// Reads handed over together, so that the threads meet seldom.
constexpr std::size_t kLecturesParLot = 64;
// Batches waiting at most. Past them, the walk reads too.
constexpr std::size_t kLotsEnAttenteMax = 4;
// The share of the process's descriptors that the reads not yet done may hold: each holds its
// folder open, and a tree of one file per folder gives a folder for every read.
constexpr rlim_t kPartDescripteurs = 4;

// The folders a batch may hold open, so that all the batches alive stay within the share of
// descriptors: those waiting and one being handed over, one read by each thread of the pool
// and by the walk, and the one being filled.
std::size_t DonneDossiersParLot(int auxiliairesMax) {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) {
    return kLecturesParLot;
  }
  rlim_t const lots = rlim_t(auxiliairesMax) + kLotsEnAttenteMax + 3;
  return std::clamp<std::size_t>(std::size_t(limite.rlim_cur / kPartDescripteurs / lots), 1, kLecturesParLot);
}

// Qt's permission flags: the owner, group and other bits of the mode, and the user's own
// access as the system answers it for this process.
std::uint16_t DonnePermissions(int dossier, char const* nom, mode_t mode) {
  struct Bit {
    mode_t mode;
    QFile::Permission permission;
  };
  static constexpr Bit kBits[] = {
      {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IXUSR, QFile::ExeOwner},
      {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IXGRP, QFile::ExeGroup},
      {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}, {S_IXOTH, QFile::ExeOther},
  };
  static constexpr std::pair<int, QFile::Permission> kAcces[] = {
      {R_OK, QFile::ReadUser}, {W_OK, QFile::WriteUser}, {X_OK, QFile::ExeUser}};
  QFile::Permissions permissions;
  for (Bit const& bit : kBits) {
    permissions.setFlag(bit.permission, (mode & bit.mode) != 0);
  }
  for (auto const& [acces, permission] : kAcces) {
    permissions.setFlag(permission, ::faccessat(dossier, nom, acces, 0) == 0);
  }
  return static_cast<std::uint16_t>(permissions.toInt());
}

// The CRC-32 of the file's size bytes; false when it cannot be read whole.
bool LisCrc(int fichier, qint64 taille, std::vector<unsigned char>& morceau, unsigned long& crc) {
  morceau.resize(std::min<std::size_t>(std::size_t(taille), kTailleMorceau));
  crc = 0;
  for (qint64 reste = taille; reste > 0;) {
    qint64 const voulus = std::min<qint64>(reste, qint64(morceau.size()));
    // A file that ends before its size was read is no longer the file that was sized.
    if (RoutinesDescripteur::LisTout(fichier, morceau.data(), voulus) != voulus) {
      return false;
    }
    crc = crc32(crc, morceau.data(), static_cast<unsigned int>(voulus));
    reste -= voulus;
  }
  return true;
}

}  // namespace

struct LecteurFichiers::Etat {
  explicit Etat(QThreadPool* pool)
      : pool(pool),
        auxiliairesMax(pool != nullptr ? pool->maxThreadCount() : 0),
        dossiersParLot(DonneDossiersParLot(auxiliairesMax)) {}

  // Runs the first waiting batch, with verrou held on entry and on return.
  void LisPremierLot(std::unique_lock<std::mutex>& verrouille, std::vector<unsigned char>& morceau) {
    Lot lot = std::move(enAttente.front());
    enAttente.pop_front();
    enCours++;
    qint64 const rangEchecConnu = rangEchec;
    verrouille.unlock();
    Lecture const* echouee = nullptr;
    char const* texte = nullptr;
    for (Lecture const& lecture : lot) {
      // Past a failure, nothing can come first.
      if (lecture.rang > rangEchecConnu) {
        break;
      }
      if ((texte = Lis(lecture, morceau)) != nullptr) {
        echouee = &lecture;
        break;
      }
    }
    verrouille.lock();
    enCours--;
    if (echouee != nullptr && echouee->rang < rangEchec) {
      rangEchec = echouee->rang;
      texteEchec = texte;
      cheminEchec = echouee->chemin;
      echec = true;
    }
    if (enCours == 0) {
      changement.notify_all();
    }
  }

  // Fills the read's entry; the message that names its failure, or null.
  static char const* Lis(Lecture const& lecture, std::vector<unsigned char>& morceau) {
    int const dossier = lecture.dossier->Donne();
    char const* const nom = lecture.nom.constData();
    // Without waiting: a regular file does not block, and anything swapped in meanwhile
    // is refused below.
    Descripteur const fichier =
        RoutinesDescripteur::OuvreDans(dossier, nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat etat {};
    if (!fichier.EstOuvert() || ::fstat(fichier.Donne(), &etat) != 0 || !S_ISREG(etat.st_mode)) {
      return "Fichier illisible : ";
    }
    if (etat.st_size > FormatMiseAJour::kTailleMax) {
      return "Fichier trop volumineux (2 Gio ou plus) : ";
    }
    unsigned long crc = 0;
    if (!LisCrc(fichier.Donne(), etat.st_size, morceau, crc)) {
      return "Fichier illisible : ";
    }
    lecture.fichier->taille = static_cast<std::uint32_t>(etat.st_size);
    lecture.fichier->permissions = DonnePermissions(dossier, nom, etat.st_mode);
    lecture.fichier->crc = static_cast<std::uint32_t>(crc);
    return nullptr;
  }

  // A thread of the pool: the batches handed over, until the scan ends.
  static void Travaille(std::shared_ptr<Etat> const& etat) {
    std::vector<unsigned char> morceau;
    std::unique_lock<std::mutex> verrouille(etat->verrou);
    for (;;) {
      etat->libres++;
      etat->changement.wait(verrouille, [&] { return etat->fin || !etat->enAttente.empty(); });
      etat->libres--;
      if (etat->enAttente.empty()) {
        break;
      }
      etat->LisPremierLot(verrouille, morceau);
    }
  }

  QThreadPool* const pool;
  int const auxiliairesMax;
  std::size_t const dossiersParLot;
  std::mutex verrou;
  std::condition_variable changement;
  std::deque<Lot> enAttente;
  // Batches being read; the threads asked of the pool (some may never run: the walk reads the
  // waiting batches itself in the end), and those waiting for a batch.
  int enCours = 0;
  int auxiliaires = 0;
  int libres = 0;
  // The walk has ended: the threads of the pool go back to it.
  bool fin = false;
  // The first read that failed in the order added, and its message.
  qint64 rangEchec = std::numeric_limits<qint64>::max();
  char const* texteEchec = nullptr;
  QString cheminEchec;
  std::atomic<bool> echec{false};
  // The walk's own buffer, when it reads.
  std::vector<unsigned char> morceau;
};

LecteurFichiers::LecteurFichiers(QThreadPool* pool) : etat(std::make_shared<Etat>(pool)) {}

LecteurFichiers::~LecteurFichiers() {
  std::unique_lock<std::mutex> verrouille(etat->verrou);
  etat->enAttente.clear();
  etat->fin = true;
  etat->changement.notify_all();
  etat->changement.wait(verrouille, [this] { return etat->enCours == 0; });
}

void LecteurFichiers::Ajoute(std::shared_ptr<Descripteur const> dossier, QByteArray nom, Fichier* fichier,
                             QString const& chemin) {
  if (etat->echec) {
    // Ends the process.
    Termine();
  }
  // The walk gives a folder's files one after another.
  if (lot.empty() || lot.back().dossier != dossier) {
    dossiersDuLot++;
  }
  lot.push_back({std::move(dossier), std::move(nom), fichier, chemin, prochainRang++});
  if (lot.size() == kLecturesParLot || dossiersDuLot == etat->dossiersParLot) {
    Envoie();
  }
}

void LecteurFichiers::Envoie() {
  if (lot.empty()) {
    return;
  }
  std::unique_lock<std::mutex> verrouille(etat->verrou);
  etat->enAttente.push_back(std::move(lot));
  lot.clear();
  dossiersDuLot = 0;
  if (etat->libres > 0) {
    etat->changement.notify_one();
  } else if (etat->auxiliaires < etat->auxiliairesMax &&
             etat->pool->tryStart([partage = etat] { Etat::Travaille(partage); })) {
    etat->auxiliaires++;
  }
  while (etat->enAttente.size() > kLotsEnAttenteMax) {
    etat->LisPremierLot(verrouille, etat->morceau);
  }
}

void LecteurFichiers::Termine() {
  Envoie();
  std::unique_lock<std::mutex> verrouille(etat->verrou);
  while (!etat->enAttente.empty()) {
    etat->LisPremierLot(verrouille, etat->morceau);
  }
  etat->changement.wait(verrouille, [this] { return etat->enCours == 0; });
  etat->fin = true;
  etat->changement.notify_all();
  if (etat->texteEchec != nullptr) {
    char const* const texte = etat->texteEchec;
    QString const chemin = etat->cheminEchec;
    verrouille.unlock();
    ArreteGenerationEnEchec(texte, chemin);
  }
}
