// The generator's report: one table row per action, grouped by kind, with the sizes
// and the compression rate of each patch.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ControleurMiseAJour.h"

namespace RapportGeneration {

// "n / max" progress line of the map step, without its line end.
QString DonneLigneProgression(int valeur, int maximum);

// The lines of the table for the actions in their order, without line ends.
QStringList DonneLignes(QList<ControleurMiseAJour::Action> const& actions);

// 100 × (1 − patch ÷ final size) with two decimals and " %"; 0 when the final size is 0 or less.
QString DonneTauxCompression(int taillePatch, int tailleFinale);

}  // namespace RapportGeneration
