// Holds the working copy's copy in its first file until the test lets it go, so that what the
// test does meanwhile is known to come while the copy runs. The test program links with
// --wrap=copy_file_range; unarmed, the copy runs as it is.
#pragma once

namespace outils_attente {

// The next copy_file_range of the process waits.
void Arme();
// Waits until a copy has begun waiting; false after a few seconds without one.
bool AttendsDebut();
// Lets the waiting copy go on.
void Libere();

}  // namespace outils_attente
