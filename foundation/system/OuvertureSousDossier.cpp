// Opening below a folder through openat2.
#include "OuvertureSousDossier.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "RoutinesDescripteur.h"

namespace {

// What every opening below a folder refuses to follow.
constexpr quint64 kResolution = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
// The kernel answers EAGAIN when a rename raced with a "..": so many tries, then that answer.
constexpr int kEssaisCourse = 8;
// The folder that the availability test opens below, and what it opens there.
constexpr char kRacine[] = "/";
constexpr char kIci[] = ".";

int Openat2(int dossier, char const* chemin, quint64 drapeaux, quint64 mode, quint64 resolution = kResolution) {
  struct open_how comment = {};
  comment.flags = drapeaux;
  comment.mode = mode;
  comment.resolve = resolution;
  return int(::syscall(SYS_openat2, dossier, chemin, &comment, sizeof comment));
}

Descripteur OuvreSelon(int dossier, char const* chemin, int drapeaux, mode_t mode, quint64 resolution) {
  // O_CREAT and O_TMPFILE alone may carry a mode; the kernel refuses one otherwise.
  quint64 const modeDonne = (drapeaux & O_CREAT) || (drapeaux & O_TMPFILE) == O_TMPFILE ? mode : 0;
  int fd = -1;
  for (int essai = 0; essai < kEssaisCourse; ++essai) {
    do {
      fd = Openat2(dossier, chemin, quint64(unsigned(drapeaux | O_CLOEXEC)), modeDonne, resolution);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EAGAIN) {
      break;
    }
  }
  return Descripteur(fd);
}

}  // namespace

namespace RoutinesDescripteur {

bool EstOuvertureSousDossierDisponible() {
  Descripteur const racine = OuvreDans(AT_FDCWD, kRacine, O_PATH | O_DIRECTORY);
  return Descripteur(Openat2(racine.Donne(), kIci, O_PATH | O_DIRECTORY | O_CLOEXEC, 0)).EstOuvert();
}

Descripteur OuvreSousDossier(int dossier, char const* chemin, int drapeaux, mode_t mode) {
  return OuvreSelon(dossier, chemin, drapeaux, mode, kResolution);
}

Descripteur OuvreSousDossierSansLien(int dossier, char const* chemin, int drapeaux) {
  return OuvreSelon(dossier, chemin, drapeaux, 0, kResolution | RESOLVE_NO_SYMLINKS);
}

Descripteur OuvreParentSousDossier(int dossier, QByteArray const& chemin, QByteArray& nom) {
  QByteArray sansBarre = chemin;
  while (sansBarre.endsWith('/')) {
    sansBarre.chop(1);
  }
  qsizetype const barre = sansBarre.lastIndexOf('/');
  nom = sansBarre.mid(barre + 1);
  if (!EstNomEntree(nom)) {
    errno = EINVAL;
    return Descripteur();
  }
  // An absolute path keeps its "/", which the kernel refuses below a folder.
  QByteArray const parent = barre < 0 ? QByteArray(kIci) : barre == 0 ? QByteArray(kRacine) : sansBarre.left(barre);
  return OuvreSousDossier(dossier, parent.constData(), O_PATH | O_DIRECTORY);
}

}  // namespace RoutinesDescripteur
