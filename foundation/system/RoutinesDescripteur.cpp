// Descriptor routines: opening relative to a folder, whole reads and writes, error texts.
#include "RoutinesDescripteur.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The kernel moves at most about 2 GiB in one call; asking for more only splits the same way.
constexpr qint64 kMorceauMax = 0x7ffff000;
// Long enough for every text of the C library.
constexpr size_t kTailleTexteErreur = 256;

// Runs appel(morceau pointer, morceau length, offset done so far) until taille bytes are
// done, the call answers 0 (end of file, or nothing accepted) or it fails otherwise than by
// a signal.
template <typename Appel>
qint64 Boucle(qint64 taille, Appel appel) {
  qint64 fait = 0;
  while (fait < taille) {
    ssize_t const n = appel(fait, size_t(std::min(taille - fait, kMorceauMax)));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return -1;
    }
    if (n == 0) {
      break;
    }
    fait += n;
  }
  return fait;
}

}  // namespace

namespace RoutinesDescripteur {

Descripteur OuvreDans(int dossier, char const* nom, int drapeaux, mode_t mode) {
  int fd;
  do {
    fd = ::openat(dossier, nom, drapeaux | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return Descripteur(fd);
}

qint64 LisTout(int fd, void* octets, qint64 taille) {
  auto* const debut = static_cast<char*>(octets);
  return Boucle(taille, [&](qint64 deja, size_t n) { return ::read(fd, debut + deja, n); });
}

qint64 LisToutA(int fd, void* octets, qint64 taille, qint64 position) {
  auto* const debut = static_cast<char*>(octets);
  return Boucle(taille, [&](qint64 deja, size_t n) { return ::pread(fd, debut + deja, n, off_t(position + deja)); });
}

bool EcrisTout(int fd, void const* octets, qint64 taille) {
  auto const* const debut = static_cast<char const*>(octets);
  qint64 const fait = Boucle(taille, [&](qint64 deja, size_t n) { return ::write(fd, debut + deja, n); });
  if (fait >= 0 && fait < taille) {
    errno = EIO;
  }
  return fait == taille;
}

bool EcrisToutA(int fd, void const* octets, qint64 taille, qint64 position) {
  auto const* const debut = static_cast<char const*>(octets);
  qint64 const fait =
      Boucle(taille, [&](qint64 deja, size_t n) { return ::pwrite(fd, debut + deja, n, off_t(position + deja)); });
  if (fait >= 0 && fait < taille) {
    errno = EIO;
  }
  return fait == taille;
}

QString DonneTexteErreur(int erreur) {
  char tampon[kTailleTexteErreur];
  // The GNU form: it answers either the buffer or a text of its own.
  return QString::fromLocal8Bit(::strerror_r(erreur, tampon, sizeof tampon));
}

bool EstNomEntree(QByteArray const& nom) {
  return !nom.isEmpty() && !nom.contains('/') && nom != "." && nom != "..";
}

}  // namespace RoutinesDescripteur
