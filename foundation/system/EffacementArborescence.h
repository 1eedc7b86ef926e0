// Removing a tree through descriptors: each folder opened without following a link, each
// entry removed relative to its folder, a link removed as a link and never followed.
#pragma once

#include <QByteArray>

namespace RoutinesDescripteur {

// Removes the entry named nom in the folder parent: a file, a link or anything but a folder
// at once, a folder with everything below it. nom is one component (EINVAL for a "/" in it,
// ".", ".." or nothing). The entries of each folder are removed on a small pool of threads
// while the walk goes on, each folder once what it held is gone. Goes on past an entry that
// cannot be removed, as far as it can, and answers 0 or the errno of the failure that comes
// first in the walk's order: ENOENT when nothing stands at nom, ENOTEMPTY for a folder that
// kept what could not be removed, ESTALE when a folder was moved away during the walk (which
// then ends).
int EffaceArborescence(int parent, QByteArray const& nom);

// The same for everything inside the open folder, which itself stays.
int EffaceContenuDossier(int dossier);

}  // namespace RoutinesDescripteur
