// Rich-text drawing: a short text with light mark-up on at most two lines, then its source
// in italics at the right, as a list entry or a quotation is drawn in an item view.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>

#include "UniChaine.h"

namespace RoutinesGeneralesQt {

// Draws from the painter's origin (the caller translates it to the rectangle's corner); only
// the rectangle's width is used. Tags: <s> small capitals, <m> small capitals one point larger
// (italic too inside <pn>), <i> italics, <sub> and <sup>, <span ...> a coloured background
// read from the tag, <pn> a marked passage that </pn> ends with a diamond; each closed by
// its "</" tag. The text wraps once at a space and is shortened with an ellipsis where it
// does not fit. The painter keeps the pen, font and background that the drawing gave it.
void DessineTexteRiche(QPainter& painter, QRect& rectangle, QFont& police, UniChaine& texte, UniChaine source);

}  // namespace RoutinesGeneralesQt
