// Opening below a folder through openat2: no "..", absolute link or link that leaves the
// folder is followed, whatever is swapped meanwhile, since the kernel checks as it resolves.
#pragma once

#include <sys/types.h>

#include <QByteArray>

#include "Descripteur.h"

namespace RoutinesDescripteur {

// Whether this kernel opens below a folder (Linux 5.6 and later): false where it answers
// ENOSYS, as does a container's filter that does not know the call.
bool EstOuvertureSousDossierDisponible();

// openat2 of the relative path below the folder (RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS,
// O_CLOEXEC added). A link inside that stays inside is followed, but the last component only
// as the flags say (O_NOFOLLOW, O_PATH). Tried again on a signal and, a few times, on EAGAIN
// (a rename raced). An empty descriptor on failure: EXDEV for a path or link that leaves the
// folder or is absolute, ELOOP for a link to the process's own files (/proc/self/fd/...) or at
// a last component not to be followed, ENOSYS without openat2.
Descripteur OuvreSousDossier(int dossier, char const* chemin, int drapeaux, mode_t mode = 0);

// The same, following no link at all: ELOOP when any component of the path is a link, the
// last one included (unless O_PATH and O_NOFOLLOW ask for the link itself).
Descripteur OuvreSousDossierSansLien(int dossier, char const* chemin, int drapeaux);

// The folder that holds the path's last component, opened below the folder (O_PATH, for the
// calls relative to it), and that component in nom. Final "/" are left out, so that a folder
// named "a/b/" gives "a" and "b"; a single component gives the folder itself. EINVAL for an
// empty path or a last component "." or "..".
Descripteur OuvreParentSousDossier(int dossier, QByteArray const& chemin, QByteArray& nom);

}  // namespace RoutinesDescripteur
