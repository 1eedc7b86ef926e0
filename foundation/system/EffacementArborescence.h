// Removing a tree through descriptors: each folder opened without following a link, each
// entry removed relative to its folder, a link removed as a link and never followed.
#pragma once

#include <QByteArray>

namespace RoutinesDescripteur {

// Removes the entry named nom in the folder parent: a file, a link or anything but a folder
// at once, a folder with everything below it. nom is one component (EINVAL for a "/" in it,
// ".", ".." or nothing). Goes on past an entry that cannot be removed, as far as it can, and
// answers 0 or the errno of the first failure: ENOENT when nothing stands at nom, ENOTEMPTY
// for a folder that kept what could not be removed, ESTALE when a folder was moved away
// during the walk (which then ends).
int EffaceArborescence(int parent, QByteArray const& nom);

// The same for everything inside the open folder, which itself stays.
int EffaceContenuDossier(int dossier);

}  // namespace RoutinesDescripteur
