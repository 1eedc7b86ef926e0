// Helpers of the alert tests: acting on the message box that an alert shows while the call
// that raised it blocks, a parent widget that asks its alerts to close, UTF-8 texts.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "DMessageBox.h"
#include "UniChaine.h"

// A text written in UTF-8 in the test.
inline UniChaine U(char const* utf8) {
  return QString::fromUtf8(utf8);
}

// Calls action once on the first visible message box, from inside the alert's own event
// loop, then answers what appel answered.
inline int RepondPendant(std::function<void(DMessageBox*)> action, std::function<int()> appel) {
  QTimer sondage;
  bool fait = false;
  QObject::connect(&sondage, &QTimer::timeout, [&] {
    if (fait) {
      return;
    }
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
      auto* boite = qobject_cast<DMessageBox*>(fenetre);
      if (boite != nullptr && boite->isVisible()) {
        fait = true;
        action(boite);
        return;
      }
    }
  });
  sondage.start(10);
  return appel();
}

// The message boxes on screen.
inline int CompteBoitesVisibles() {
  int nombre = 0;
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    if (qobject_cast<DMessageBox*>(fenetre) != nullptr && fenetre->isVisible()) {
      ++nombre;
    }
  }
  return nombre;
}

// The push button that shows this text.
inline QPushButton* BoutonDeTexte(DMessageBox* boite, QString const& texte) {
  for (QAbstractButton* bouton : boite->buttons()) {
    if (bouton->text() == texte) {
      return qobject_cast<QPushButton*>(bouton);
    }
  }
  return nullptr;
}

// A window that tells its transient alert and busy dialog to close.
class ParentAvecSignal : public QWidget {
  Q_OBJECT

 signals:
  void SignalFermerDialogue();
};
