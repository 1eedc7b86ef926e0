// Holds the removal of an entry of a chosen name, so that an action known to be earlier in the
// update is known to be still running while the actions after it are handed out. The test
// program links with --wrap=unlinkat; unarmed, every removal runs as it is.
#pragma once

#include <QByteArray>

namespace outils_attente_effacement {

// From now on every unlinkat of an entry named nom (or the first one only) waits, until
// Libere or for delaiMs at most.
void Arme(QByteArray const& nom, int delaiMs, bool premiereSeulement = false);
// Waits until a removal has begun waiting; false after a few seconds without one.
bool AttendsDebut();
// Lets the waiting removals go on, and the next ones run as they are.
void Libere();
// How many removals have waited since Arme.
int DonneAttentes();

}  // namespace outils_attente_effacement
