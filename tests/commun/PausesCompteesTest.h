// PausesCompteesTest: the retry rule's pause, wrapped at link time (the programs that link
// these helpers link with --wrap for RoutinesGeneralesQt::FaisDodo, by its mangled name):
// each pause is counted with its length instead of waited.
#pragma once

#include <QList>

#include <functional>

namespace pauses_comptees {

// The retry rule as the tests check it: six tries, a pause of a second after each but the last.
inline constexpr int kPausesRegle = 5;
inline constexpr int kPause = 1000;

// Forgets the pauses counted so far and the action.
void Remets();
// The length in milliseconds of each pause asked for since Remets, in order.
QList<int> DonnePauses();
// Runs action at each pause, given its number from 1, on the thread that pauses.
void MetsAChaquePause(std::function<void(int numero)> action);

}  // namespace pauses_comptees
