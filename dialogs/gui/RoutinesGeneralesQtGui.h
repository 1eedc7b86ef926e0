// The widget half of the general Qt routines: finding a child by name, fonts and layouts, a
// click shown on screen, colours, choosing a folder, the application's windows, model walks.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLayout>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <QStandardItem>
#include <QString>
#include <QWidget>

#include "UniChaine.h"

// Formatted text is not provided on this platform; the type is only named.
class UniChaineFormatee;

// None of these routines keeps state; a null pointer does nothing or answers null.
namespace RoutinesGeneralesQt {

// The order of a tree walk; any other value walks nothing.
enum eTypeParcours : int {
  // The item, then each child subtree in row order.
  eParcoursPrefixe = 0,
  // The first child subtree, then the item, then the other child subtrees.
  eParcoursInfixe = 1,
  // Each child subtree in row order, then the item.
  eParcoursSuffixe = 2
};

// The first descendant, depth first in child order, whose object name is exactly the name;
// each child is compared before the search goes into its own children.
QObject* TrouveComposant(QObject* parent, QString nom);
// Content margins and spacing 0.
void EnleveMargesDuLayout(QLayout* layout);
// The widget's font made larger by the amount (smaller when negative), at least 1; a font
// sized in pixels changes its pixel size.
void AjusteTaillePoliceWidget(QWidget* widget, int increment);
void MetsTaillePoliceWidget(QWidget* widget, unsigned int taillePoints);
// A click of 100 ms shown on the button: Qt's animated click, which emits the click signals,
// or, without animation, pressed and released on screen with no signal. A disabled button is
// left alone.
void SimuleClicSurBouton(QAbstractButton* bouton, bool anime);

// "#rrggbb" in lower-case hexadecimal.
QString CouleurVersHtml(QColor const& couleur);
// Each channel, alpha included, the truncated mean of the two.
QColor MelangeCouleurs(QColor const& premiere, QColor const& seconde);
// Each of red, green and blue moved toward white by the percentage (at most 100); alpha kept.
QColor PlusPale(QColor couleur, unsigned int pourcentage);
// Each of red, green and blue moved toward black by the percentage; above 100 a channel that
// is not 0 falls below 0 and the colour is invalid. Alpha kept.
QColor PlusFonce(QColor couleur, unsigned int pourcentage);

// Qt's folder chooser, folders only, opened on the folder; the folder chosen goes into it
// with native separators and the answer is true; false and the folder unchanged on cancel.
bool ParcoursLesDossiers(QWidget* parent, UniChaine& dossier, UniChaine titre);
// The icon of an action that needs administrator rights: none on this platform.
QIcon DonneIconElevationSysteme();
// Not provided on this platform: draws nothing and leaves the painter as it was.
void DessineUniChaineFormatee(UniChaineFormatee const& texte, QPainter& painter, QRect const& rectangle,
                              Qt::AlignmentFlag alignement, Qt::TextElideMode elision);

// Inserts the native window identifier of every visible widget of the application that has
// one into the set; answers the first, 0 when there is none.
unsigned long EnumereFenMonApplication(QSet<unsigned long>* fenetres);

// Appends the items of the subtree in the order; a model's invisible root item is never
// appended. The children of an item are the items in column 0 of its rows.
void DonneParcours(QStandardItem* item, eTypeParcours ordre, QList<QStandardItem*>& parcours);
// The same walk, appending for each item the items of its row, in column order.
void DonneParcours(QStandardItem* item, eTypeParcours ordre, QList<QList<QStandardItem*>>& parcours);

}  // namespace RoutinesGeneralesQt
