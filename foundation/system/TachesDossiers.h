// TachesDossiers: the entries of a walk through descriptors handed in batches to a small pool
// of threads, each folder's end run once its entries' tasks and its subfolders' ends are done,
// and the failure that comes first in the walk's order.
#pragma once

#include <QByteArray>
#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TachesDossiers {
 public:
  // The threads: the file systems gain little beyond a few at once.
  static constexpr int kTaches = 6;
  // Tasks waiting for a thread; a waiting task holds no descriptor of its own.
  static constexpr int kEnAttente = 4 * kTaches;
  // Folder ends left to the tasks, each holding its folder's descriptors; beyond them the walk
  // waits for a folder's tasks before it goes on.
  static constexpr int kFinsDiffereesMax = 4;
  // A batch is handed over once it holds so many entries or so many bytes.
  static constexpr int kEntreesParLot = 16;
  static constexpr qint64 kOctetsParLot = qint64(1) << 20;

  // A folder of the walk: the tasks of its entries and what comes once they are done.
  struct Dossier;
  using PtrDossier = std::shared_ptr<Dossier>;
  // The work on one entry of a folder, the walk's rang-th, by its name there: 0 or an errno.
  using Travail = std::function<int(qint64 rang, QByteArray const& nom)>;
  // A folder's end: 0 or an errno.
  using Fin = std::function<int()>;

  // Entries of one folder, handed to the pool together; those still held are handed over when
  // the batch ends.
  class Lot {
   public:
    // prefixe: the folder's path relative to the walk's top, with its final "/" (empty at the
    // top), which the failures name.
    Lot(TachesDossiers& taches, PtrDossier dossier, QByteArray prefixe, Travail travail);
    ~Lot();
    Lot(Lot const&) = delete;
    Lot& operator=(Lot const&) = delete;

    // Adds the entry nom, the walk's rang-th, whose work weighs poids bytes.
    void Ajoute(qint64 rang, QByteArray const& nom, qint64 poids);

   private:
    void Lance();

    TachesDossiers& taches;
    PtrDossier dossier;
    QByteArray prefixe;
    Travail travail;
    std::vector<std::pair<qint64, QByteArray>> entrees;
    qint64 octets = 0;
  };

  explicit TachesDossiers(int taches = kTaches);
  // Waits for every task.
  ~TachesDossiers();
  TachesDossiers(TachesDossiers const&) = delete;
  TachesDossiers& operator=(TachesDossiers const&) = delete;

  // A folder the walk enters, below parent (none for the top).
  static PtrDossier Entre(PtrDossier parent);
  // Runs the task on the pool, once fewer than kEnAttente are waiting; it works in the folder,
  // whose descriptors stay open until the folder's end has run, and keeps its failures with
  // Retiens.
  void Lance(PtrDossier const& dossier, std::function<void()> tache);
  // The walk has left the folder: fin runs once the folder's tasks and the ends of its
  // subfolders are done, at once on this thread or later on the thread of the last of them.
  // Its failure is kept under rang with the folder's path, which chemin gives (asked for only
  // when it may be needed, since a path is as long as the walk is deep).
  void Termine(PtrDossier const& dossier, qint64 rang, std::function<QByteArray()> const& chemin, Fin fin);
  // Waits until the folder's tasks and the ends of its subfolders are done: before the walk
  // closes descriptors that they use.
  void AttendsDossier(PtrDossier const& dossier);
  // Waits until every task and every end has run.
  void Attends();

  // Keeps a failure, of a task or of the walk, under rang, the entry's place in the walk's
  // order, with the entry's path.
  void Retiens(qint64 rang, int erreur, QByteArray const& chemin);
  // Whether a failure was kept; one that comes before rang in the walk's order.
  bool EstEnEchec() const;
  bool EstEnEchecAvant(qint64 rang) const;
  // The failure with the smallest rank: 0 when none; its path.
  int DonneErreur() const;
  QByteArray DonneChemin() const;

 private:
  // One task or one subfolder's end less in the folder; runs the ends that this completes.
  void Relache(PtrDossier dossier);
  void ExecuteFin(Fin const& fin, qint64 rang, QByteArray const& chemin);

  mutable std::mutex verrou;
  std::condition_variable change;
  int finsDifferees = 0;
  qint64 rangEchec = -1;
  int erreur = 0;
  QByteArray cheminEchec;
  QSemaphore places{kEnAttente};
  QThreadPool pool;
};

struct TachesDossiers::Dossier {
  PtrDossier parent;
  // Its tasks not ended and its subfolders' ends not run.
  int enCours = 0;
  // The end left to the tasks, once the walk has left it.
  Fin fin;
  qint64 rang = 0;
  QByteArray chemin;
};
