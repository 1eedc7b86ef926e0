// LecteurFichiers: the scan's reading of its regular files (size, permissions and CRC-32) on the
// threads of a pool while the walk goes on, stopping on the failure that one thread would meet.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "ArreteGenerationEnEchec.h"
#include "Descripteur.h"
#include "StructureDeFichiers.h"

class QThreadPool;

class LecteurFichiers {
 public:
  // Reads on the idle threads of the pool, and on the calling thread while it waits.
  explicit LecteurFichiers(QThreadPool* pool);
  LecteurFichiers(LecteurFichiers const&) = delete;
  LecteurFichiers& operator=(LecteurFichiers const&) = delete;
  // Waits for the reads under way; those not begun are dropped.
  ~LecteurFichiers();

  // Fills the size, permissions and CRC-32 of fichier from the entry nom of the open folder,
  // before Termine returns; chemin names the file in messages. A file that cannot be read whole, or of 2 GiB or
  // more, stops the process, as told by Termine. Stops it at once once a read has failed.
  void Ajoute(std::shared_ptr<Descripteur const> dossier, QByteArray nom, StructureDeFichiers::Fichier* fichier,
              QString const& chemin);

  // Waits for every read. When one failed, ends the process with status 1 after the message of
  // the first one added that failed.
  void Termine();

  // Ends the process with status 1 after this message, or after the message of a read added
  // before it that failed: the failure that reading in the order of the walk meets first.
  template <typename... Parties>
  [[noreturn]] void Arrete(Parties const&... parties) {
    Termine();
    ArreteGenerationEnEchec(parties...);
  }

 private:
  struct Lecture {
    std::shared_ptr<Descripteur const> dossier;
    QByteArray nom;
    StructureDeFichiers::Fichier* fichier;
    QString chemin;
    qint64 rang;
  };
  using Lot = std::vector<Lecture>;
  struct Etat;
  // Hands the batch being filled over.
  void Envoie();

  Lot lot;
  // The folders that the batch being filled holds open.
  std::size_t dossiersDuLot = 0;
  qint64 prochainRang = 0;
  // Shared with the pool's threads, so that one started late finds it still there.
  std::shared_ptr<Etat> etat;
};
