// The busy dialog: a frameless, always-on-top window without buttons that says work is
// going on, with a message, an endless progress bar and a second text below it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QString>

// Closes, and deletes itself, when its parent emits SignalFermerDialogue() or is deleted;
// with a null parent or one without that signal, only the end of the process closes it.
class DDialogueProgressionInfinie : public QDialog {
  Q_OBJECT

 public:
  DDialogueProgressionInfinie(QWidget* parent, QString message, QString second);
  ~DDialogueProgressionInfinie() override;

  void init(QWidget* parent, QString const& message, QString const& second);

 protected:
  void showEvent(QShowEvent* evenement) override;

 protected slots:
  void PriseFermerDialogue();

 private:
  QLabel* libelleMessage = nullptr;
  QLabel* libelleSecond = nullptr;
  QProgressBar* barre = nullptr;
};
