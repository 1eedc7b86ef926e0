// An unnamed file, in the temporary folder or in memory.
#include "FichierAnonyme.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "RoutinesDescripteur.h"

namespace {

constexpr mode_t kMode = 0600;
// The name that /proc shows for the file in memory; it names nothing on any file system.
constexpr char kNomMemoire[] = "tarnel";

}  // namespace

namespace RoutinesDescripteur {

Descripteur CreeFichierAnonyme() {
  Descripteur fichier =
      OuvreDans(AT_FDCWD, QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_EXCL, kMode);
  if (fichier.EstOuvert()) {
    return fichier;
  }
  fichier = Descripteur(::memfd_create(kNomMemoire, MFD_CLOEXEC));
  if (fichier.EstOuvert() && ::fchmod(fichier.Donne(), kMode) != 0) {
    return Descripteur();
  }
  return fichier;
}

}  // namespace RoutinesDescripteur
