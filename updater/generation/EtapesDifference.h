// The generator's steps on Qt's global thread pool: the filter of the pairs that differ,
// the map step that writes one pair's patch and gives its action, and the reduce step.
#pragma once

#include "ControleurMiseAJour.h"
#include "StructureDeFichiers.h"

// True to keep the pair: one side only, or contents that differ by size or CRC-32.
bool FiltreFichiersNonModifies(StructureDeFichiers::PaireDeFichiers const* paire);

// The name of the pair's action: the relative path of its source entry when it has one,
// else of its destination entry.
UniChaine DonneNomAction(StructureDeFichiers::PaireDeFichiers const& paire, QString const& racineSource,
                         QString const& racineDestination);

// The action of the pair, after writing its patch file in the work folder. Reads the
// current generator's roots and the controller's work folder.
ControleurMiseAJour::Action GenereDifference(StructureDeFichiers::PaireDeFichiers const* paire);

// The work of the pair's map step, to start the longest first: the bytes of the two files that
// the patch writer reads, 0 for an action without a patch.
qint64 DonneCoutDifference(StructureDeFichiers::PaireDeFichiers const& paire);

// Appends the action to the controller's list unless it is of kind 0.
void AjouteAction(ControleurMiseAJour::Action const& action);
