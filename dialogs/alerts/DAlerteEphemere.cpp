// DAlerteEphemere: the transient alert's window, its one instance at a time, its timers and
// its fade.
#include "DAlerteEphemere.h"

#include <QPainterPath>
#include <QPalette>
#include <QRegion>

#include "RoutinesFenetre.h"
#include "RoutinesTemps.h"

namespace {

constexpr float kOpacite = 0.9f;
constexpr qreal kRayonCoins = 10;
constexpr int kGris = 210;
constexpr int kMillisecondes = 1000;

}  // namespace

DAlerteEphemere* DAlerteEphemere::singleton = nullptr;

void DAlerteEphemere::Affiche(QWidget* parent, DAlerteInfo const& info, QPixmap image) {
  // The earlier alert is unregistered before the new one is stored, so its late destructor finds
  // another pointer in the singleton and leaves it alone.
  LibereSingleton();
  singleton = new DAlerteEphemere(parent, info.DonneMessage(), info.DonneExplication(), image);
}

DAlerteEphemere::DAlerteEphemere(QWidget* parent, UniChaine titre, UniChaine second, QPixmap image)
    : QWidget(parent), parent(parent), fenetreNative(0) {
  Initialise(titre, second, image);
  if (parent != nullptr) {
    // The signal is looked up by name at run time, so the parent can be of any widget class.
    // Without that signal no connection is made and the timers alone end the alert.
    connect(parent, SIGNAL(SignalFermerDialogue()), this, SLOT(PriseFermerDialogue()));
  }
}

DAlerteEphemere::DAlerteEphemere(unsigned long fenetreNative, UniChaine titre, UniChaine second, QPixmap image)
    : QWidget(nullptr), parent(nullptr), fenetreNative(fenetreNative) {
  Initialise(titre, second, image);
}

DAlerteEphemere::~DAlerteEphemere() {
  // An alert deleted with its parent, or a replaced one deleted late, leaves no dangling
  // pointer and does not forget its successor.
  if (singleton == this) {
    singleton = nullptr;
  }
}

QString DAlerteEphemere::DonneTexteLibelle(UniChaine const& titre, UniChaine const& second) {
  QString texte = QString::fromLatin1("<html><font size=+1><b>") + QString(titre);
  if (second.EstVide()) {
    texte += QString::fromLatin1("</b></font>");
  } else {
    texte +=
        QString::fromLatin1("</b></font><br><br><font size=+1>") + QString(second) + QString::fromLatin1("</font>");
  }
  return texte + QString::fromLatin1("</html>");
}

void DAlerteEphemere::Initialise(UniChaine titre, UniChaine second, QPixmap image) {
  // Attribute, not show(): setWindowFlags below would hide a shown window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  grille = new QGridLayout(this);
  auto* libelleImage = new QLabel(this);
  libelleImage->setPixmap(image);
  libelleTexte = new QLabel(this);
  libelleTexte->setWordWrap(false);
  libelleTexte->setText(DonneTexteLibelle(titre, second));
  if (!image.isNull()) {
    grille->addWidget(libelleImage, 0, 0, Qt::AlignCenter);
  } else {
    // The image label is a child of the window even outside the grid, and would appear with it in
    // the corner if not hidden.
    libelleImage->hide();
  }
  grille->addWidget(libelleTexte, 0, 1, Qt::AlignCenter);

  // The size must be final here: the rounded mask and the centring below are both computed from
  // it.
  adjustSize();
  setWindowFlags(Qt::ToolTip | Qt::WindowStaysOnTopHint);
  setWindowOpacity(kOpacite);

  QPainterPath contour;
  contour.addRoundedRect(QRectF(QRect(QPoint(0, 0), frameGeometry().size())), kRayonCoins, kRayonCoins,
                         Qt::AbsoluteSize);
  setMask(QRegion(contour.toFillPolygon().toPolygon()));

  setAutoFillBackground(true);
  QPalette palette = this->palette();
  // All three groups are set because the window is shown without being activated and would
  // otherwise take the inactive colour.
  for (QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(groupe, QPalette::Window, QColor(kGris, kGris, kGris));
  }
  setPalette(palette);

  RoutinesFenetre::CentrageWidgetDansParentOuEcran(this, false);
  show();

  minuterie = new QTimer(this);
  connect(minuterie, &QTimer::timeout, this, &DAlerteEphemere::Animation1);
  minuterie->start(kDureeAffichageMs);
}

void DAlerteEphemere::LibereSingleton() {
  if (singleton != nullptr) {
    // Also called from the alert's own timer slot: deleted once that slot has returned.
    singleton->hide();
    singleton->deleteLater();
    singleton = nullptr;
  }
}

DAlerteEphemere* DAlerteEphemere::DonneSingleton() {
  return singleton;
}

std::uint32_t DAlerteEphemere::DonneDureeFondu(std::uint32_t debut, std::uint32_t maintenant) {
  // Unsigned subtraction stays right across a wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, that is 32
  // ms.
  return maintenant - debut;
}

float DAlerteEphemere::DonneOpaciteFondu(std::uint32_t duree) {
  // Linear: 400 ms gives 0.9 - 0.9 * 400 / 800 = 0.45. Durations above 800 would go negative, so
  // Animation2 tests the limit first.
  return kOpacite - kOpacite * static_cast<float>(duree) / static_cast<float>(kDureeFonduMs);
}

void DAlerteEphemere::PriseFermerDialogue() {
  // A replaced alert still hears its parent until it is deleted; the alert on screen is
  // then another one.
  if (singleton == this) {
    LibereSingleton();
  }
}

void DAlerteEphemere::Animation1() {
  // The display timer fires once; it is delivering this very call, so it goes later.
  minuterie->stop();
  minuterie->deleteLater();
  minuterie = new QTimer(this);
  connect(minuterie, &QTimer::timeout, this, &DAlerteEphemere::Animation2);
  debutFondu = static_cast<std::int32_t>(DonneTempsAbsolu(kMillisecondes));
  minuterie->start(kPasFonduMs);
}

void DAlerteEphemere::Animation2() {
  std::uint32_t duree = DonneDureeFondu(static_cast<std::uint32_t>(debutFondu),
                                        static_cast<std::uint32_t>(DonneTempsAbsolu(kMillisecondes)));
  // The opacity comes from the clock and not from a count of ticks, so late ticks do not lengthen
  // the fade. A tick at exactly 800 ms still draws, at opacity 0; the next one ends the alert.
  if (duree <= kDureeFonduMs) {
    setWindowOpacity(DonneOpaciteFondu(duree));
    return;
  }
  minuterie->stop();
  minuterie->deleteLater();
  minuterie = nullptr;
  // An alert that is not the registered one removes only itself, leaving the one on screen in
  // place.
  if (singleton == this) {
    LibereSingleton();
  } else {
    hide();
    deleteLater();
  }
}
