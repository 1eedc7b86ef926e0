// The screen half of the general Qt routines: keeping a rectangle or a window inside the
// available area of its screen, centring it on the screen under the pointer.
#pragma once

#include <QRect>
#include <QWidget>

// Rectangles have inclusive right and bottom edges; the available area of a screen leaves
// out its panels and docks. The margin, when asked for, is 5 pixels.
namespace RoutinesGeneralesQt {

// Moves the rectangle, keeping its size, into the available area of the screen that holds
// its top-left corner (the primary screen when none does); left and top edges win when it
// is larger than the area.
void AjusteDansEcran(QRect& rectangle, bool avecMarge);
// The same for the window's frame rectangle; the window moves only when it changed.
void AjusteDansEcran(QWidget& fenetre, bool avecMarge);
// Moves the rectangle, keeping its size, to the centre of the available area of the screen
// under the pointer; eleve lifts it by 3/14 of that area's height.
void CentreDansEcranActif(QRect& rectangle, bool eleve);
void CentreDansEcranActif(QWidget& fenetre, bool eleve);
// The height that the rectangle may take at its place on its screen: its own height when
// there is at least as much room below as above, else its bottom plus the room below minus
// the room above.
int TrouveHauteurMaxSelonPositionDansEcran(QRect rectangle, bool avecMarge);

}  // namespace RoutinesGeneralesQt
