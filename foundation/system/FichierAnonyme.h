// An unnamed file for data that must never be found by name: made without a name in the
// temporary folder, or in memory where that folder's file system cannot do so.
#pragma once

#include "Descripteur.h"

namespace RoutinesDescripteur {

// A new empty file, readable and writable through the descriptor only, mode 0600: opened
// with O_TMPFILE (and O_EXCL, so that it can never be given a name) in the temporary folder
// ($TMPDIR, else /tmp), or made by memfd_create when that fails there (a file system without
// O_TMPFILE, a missing or read-only folder). Nothing stays once the descriptor is closed,
// whatever ends the process. An empty descriptor, with errno, when neither works.
Descripteur CreeFichierAnonyme();

}  // namespace RoutinesDescripteur
