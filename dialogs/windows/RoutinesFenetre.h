// Window placement and bringing windows to the front: centring on the parent or on the
// screen, raising and activating down to the X11 window, and the window queries of the
// other platforms that this one answers trivially.
#pragma once

#include <QSet>
#include <QWidget>

namespace RoutinesFenetre {

// Centres the widget on its parent widget (then keeps it inside its screen), or on the
// screen under the pointer when it has none; eleve asks for raised placement, which lifts
// a window by 3/14 of the height of what it is centred on. A null widget: nothing.
void CentrageWidgetDansParentOuEcran(QWidget* fenetre, bool eleve);
// Shows, raises and activates the widget, then raises its X11 window and gives it the
// focus. A null widget: nothing.
void MetsFenetreEnAvantPlanEtActive(QWidget* fenetre);
// Raises the X11 window and gives it the focus, also in a process without a Qt application;
// 0, or a Qt GUI application on another platform than xcb: nothing.
void MetsFenetreEnAvantPlanEtActive(unsigned long fenetre);
// A minimised widget is shown normal again, then raised.
void MetsFenetreEnAvantPlan(QWidget* fenetre);
// The same for the first widget of the application whose native window is the given one.
void MetsFenetreEnAvantPlan(unsigned long fenetre);
void MinimiserFenetre(QWidget* fenetre);
// Stores the X11 window that has the input focus, when one is found.
void DonneFenetreAvantPlan(unsigned long& fenetre);
// Not provided on this platform: writes its name to the black box and leaves the argument.
void DonneTexteurCourant(unsigned long& fenetre);
// Not provided on this platform: false.
bool TrouveSecondeFenActive(unsigned long* fenetre, QSet<unsigned long> exclues, int profondeur);
// Not provided on this platform: 0.
unsigned long DonneControleEnFocusClavier(unsigned long const& fenetre);

}  // namespace RoutinesFenetre
