// DDialogueProgressionInfinie: the busy dialog's window, placed on its parent or on the
// screen, closed by its signal.
#include "DDialogueProgressionInfinie.h"

#include <QVBoxLayout>

DDialogueProgressionInfinie::DDialogueProgressionInfinie(QWidget* parent, QString message, QString second)
    : QDialog(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  init(parent, message, second);
}

DDialogueProgressionInfinie::~DDialogueProgressionInfinie() = default;

void DDialogueProgressionInfinie::init(QWidget* parent, QString const& message, QString const& second) {
  setWindowModality(Qt::NonModal);
  // DAlerteInterne keeps no pointer to the dialog, so closing it is what frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("DialoguePatience");
  // Together with the absence of a focus policy, lets the user go on typing in the current window
  // when the dialog appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);

  auto* disposition = new QVBoxLayout(this);
  libelleMessage = new QLabel(message, this);
  barre = new QProgressBar(this);
  // The bar's own preferred width is ignored: the labels set the dialog's width and the bar fills
  // it.
  barre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  barre->setTextVisible(false);
  // A range of 0 to 0 is Qt's busy indicator.
  barre->setRange(0, 0);
  libelleSecond = new QLabel(this);
  disposition->addWidget(libelleMessage);
  disposition->addWidget(barre);
  disposition->addWidget(libelleSecond);

  // Connected by name because QWidget does not declare this signal; Qt looks it up in the parent's
  // actual class at run time.
  connect(parent, SIGNAL(SignalFermerDialogue()), this, SLOT(PriseFermerDialogue()));
  libelleSecond->setText(second);
}

void DDialogueProgressionInfinie::showEvent(QShowEvent* evenement) {
  QDialog::showEvent(evenement);
}

void DDialogueProgressionInfinie::PriseFermerDialogue() {
  // Also deletes the dialog, through the attribute set in init.
  close();
}
