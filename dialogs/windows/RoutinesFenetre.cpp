// RoutinesFenetre: centring, raising and activating windows, and the window queries that this
// platform answers neutrally.
#include "RoutinesFenetre.h"

#include <QApplication>

#include "BoiteNoire.h"
#include "RoutinesGeneralesGuiLinuxX11.h"
#include "RoutinesGeneralesQtEcran.h"

namespace RoutinesFenetre {

namespace {

// The same lift as the screen placement, taken on the parent's height.
constexpr double kFacteurElevation = -0.21428571428571427;

}  // namespace

void CentrageWidgetDansParentOuEcran(QWidget* fenetre, bool eleve) {
  if (fenetre == nullptr) {
    return;
  }
  QWidget* parent = qobject_cast<QWidget*>(fenetre->parent());
  if (parent == nullptr) {
    RoutinesGeneralesQt::CentreDansEcranActif(*fenetre, eleve);
    return;
  }
  QPoint origine = parent->mapToGlobal(QPoint(0, 0));
  QRect cadre = parent->frameGeometry();
  // The size that the widget takes from its hint, within its minimum and maximum: Qt's message
  // box fixes its own size to its text, away from its hint.
  QSize taille = fenetre->sizeHint().expandedTo(fenetre->minimumSize()).boundedTo(fenetre->maximumSize());
  int x = origine.x() + cadre.width() / 2 - taille.width() / 2;
  int y = origine.y() + cadre.height() / 2 - taille.height() / 2;
  if (eleve) {
    y = static_cast<int>(y + cadre.height() * kFacteurElevation);
  }
  fenetre->move(x, y);
  RoutinesGeneralesQt::AjusteDansEcran(*fenetre, false);
}

void MetsFenetreEnAvantPlanEtActive(QWidget* fenetre) {
  if (fenetre == nullptr) {
    return;
  }
  // Showing comes first because the native identifier read below may not exist before it.
  fenetre->show();
  fenetre->raise();
  fenetre->activateWindow();
  // internalWinId, unlike winId, does not turn an alien widget into a native one.
  MetsFenetreEnAvantPlanEtActive(static_cast<unsigned long>(fenetre->internalWinId()));
}

void MetsFenetreEnAvantPlanEtActive(unsigned long fenetre) {
  // The X11 helper itself leaves the server alone when a Qt GUI application runs on another
  // platform than xcb, where a window identifier is no X11 window; without any application
  // the identifier is an X11 one.
  if (fenetre != 0) {
    RoutinesGeneralesGuiLinux::X11::SouleveFenetre(fenetre, true);
  }
}

void MetsFenetreEnAvantPlan(QWidget* fenetre) {
  if (fenetre == nullptr) {
    return;
  }
  if (fenetre->isMinimized()) {
    fenetre->showNormal();
  }
  fenetre->raise();
}

void MetsFenetreEnAvantPlan(unsigned long fenetre) {
  // A widget without a native window reports 0 as well, so 0 would match an arbitrary one.
  if (fenetre == 0) {
    return;
  }
  for (QWidget* widget : QApplication::allWidgets()) {
    if (static_cast<unsigned long>(widget->internalWinId()) == fenetre) {
      MetsFenetreEnAvantPlan(widget);
      return;
    }
  }
}

void MinimiserFenetre(QWidget* fenetre) {
  if (fenetre != nullptr) {
    fenetre->showMinimized();
  }
}

void DonneFenetreAvantPlan(unsigned long& fenetre) {
  unsigned long trouvee = 0;
  if (RoutinesGeneralesGuiLinux::X11::TrouveFenetreEnAvantPlan(trouvee)) {
    fenetre = trouvee;
  }
}

void DonneTexteurCourant(unsigned long&) {
  PreteBoiteNoire()->AjouteEntree(UniChaine("PaletteCtrlQt::DonneTexteurCourant()", UniChaine::kCodageWinLatin1), true,
                                  true);
}

bool TrouveSecondeFenActive(unsigned long*, QSet<unsigned long>, int) {
  return false;
}

unsigned long DonneControleEnFocusClavier(unsigned long const&) {
  return 0;
}

}  // namespace RoutinesFenetre
