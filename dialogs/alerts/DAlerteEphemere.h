// The transient alert: a small grey rounded window without frame that shows a message in
// bold, stays on top without taking the focus for 1100 ms, then fades out over 800 ms.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "DAlerteInfo.h"
#include "UniChaine.h"

// At most one is on screen: a new one ends the earlier one.
class DAlerteEphemere : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDureeAffichageMs = 1100;
  static constexpr int kPasFonduMs = 50;
  static constexpr std::uint32_t kDureeFonduMs = 800;

  // Replaces the alert on screen with the description's message (and explanation below).
  static void Affiche(QWidget* parent, DAlerteInfo const& info, QPixmap image);
  // Closes with the parent's SignalFermerDialogue(), when it has that signal.
  DAlerteEphemere(QWidget* parent, UniChaine titre, UniChaine second, QPixmap image);
  DAlerteEphemere(unsigned long fenetreNative, UniChaine titre, UniChaine second, QPixmap image);
  ~DAlerteEphemere() override;

  void Initialise(UniChaine titre, UniChaine second, QPixmap image);
  // Ends the alert on screen, if any.
  static void LibereSingleton();
  static DAlerteEphemere* DonneSingleton();

  // The fade's time, in a 32-bit millisecond clock that may wrap around.
  static std::uint32_t DonneDureeFondu(std::uint32_t debut, std::uint32_t maintenant);
  // 0.9 at the start of the fade, 0 at its end.
  static float DonneOpaciteFondu(std::uint32_t duree);
  // The label's mark-up.
  static QString DonneTexteLibelle(UniChaine const& titre, UniChaine const& second);

 public slots:
  // Ends this alert when it is still the one on screen.
  void PriseFermerDialogue();

 private slots:
  void Animation1();
  void Animation2();

 private:
  QGridLayout* grille = nullptr;
  QLabel* libelleTexte = nullptr;
  std::int32_t debutFondu = 0;
  QTimer* minuterie = nullptr;
  QWidget* parent;
  unsigned long fenetreNative;

  static DAlerteEphemere* singleton;
};
