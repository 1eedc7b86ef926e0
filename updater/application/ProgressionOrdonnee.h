// ProgressionOrdonnee: the progress of actions carried out side by side, told as the run of one
// action after another tells it: an action's start and its progress once every action before it
// has ended, over a running total that never goes back.
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class ProgressionOrdonnee {
 public:
  // An action with a final size begins: its name and that size.
  using Debut = std::function<void(QString const& nom, qint64 taille)>;
  // The current action's position and the running total: the final sizes of the actions
  // ended before it, plus that position.
  using Avancee = std::function<void(qint64 position, qint64 total)>;

  // Once the cancel flag is set, no further action is told to begin.
  ProgressionOrdonnee(Debut debut, Avancee avancee, std::atomic<bool> const& annulation);
  ProgressionOrdonnee(ProgressionOrdonnee const&) = delete;
  ProgressionOrdonnee& operator=(ProgressionOrdonnee const&) = delete;

  // The next action in the update's order, before it is carried out; its rank.
  qint64 Ajoute(QString const& nom, qint64 tailleFinale);
  // The action has reached that position, on whatever thread carries it out: told at once
  // when it is the current one, else kept (the last position only) until it becomes so.
  void Avance(qint64 rang, qint64 position);
  // The action has ended. After a failure nothing more is told: the run stops there.
  void Termine(qint64 rang, bool reussie);

 private:
  struct Suivi {
    QString nom;
    qint64 taille = 0;
    qint64 position = -1;  // the last position not told yet, -1: none
    bool finie = false;
    bool reussie = true;
  };

  // Under the lock: the first action of the queue becomes the current one, and those that
  // have ended already are counted one after the other.
  void Defile();
  void Dis(qint64 position);

  Debut const debut;
  Avancee const avancee;
  std::atomic<bool> const& annulation;
  std::mutex verrou;
  // The actions from the current one on; the rank of the first.
  std::deque<Suivi> actions;
  qint64 rangPremier = 0;
  // The first has been told to begin.
  bool premierCommence = false;
  qint64 totalFini = 0;
  qint64 dernierTotal = 0;
  bool arrete = false;
};
