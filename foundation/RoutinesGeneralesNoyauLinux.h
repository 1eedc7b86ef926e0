// Questions to the Linux system about processes and commands, and the Unicode
// composition that the string class uses before encoding.
#pragma once

#include "UniChaine.h"

namespace RoutinesGeneralesQt {
// The text in Unicode normalization form C.
UniChaine NormaliseUniChaine(UniChaine const* texte);
}  // namespace RoutinesGeneralesQt
