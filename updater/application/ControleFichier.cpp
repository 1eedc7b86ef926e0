// ControleFichier: the size and CRC-32 check of an installed file.
#include "ControleFichier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "Crc32Quenor.h"

namespace ControleFichier {

namespace {

// Files are checked through a buffer of this size.
constexpr qint64 kTailleLecture = qint64(1) << 20;

}  // namespace

eControle DonneControle(QByteArray const& chemin, qint64 taille, quint32 crc) {
  // A pipe opens at once without a writer, and a socket does not open at all.
  int const descripteur = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descripteur < 0) {
    return errno == ELOOP || errno == ENXIO ? eControle::kDifferent : eControle::kIlisible;
  }
  eControle const resultat = DonneControleDescripteur(descripteur, taille, crc);
  ::close(descripteur);
  return resultat;
}

eControle DonneControleDescripteur(int descripteur, qint64 taille, quint32 crc) {
  struct stat etat;
  if (::fstat(descripteur, &etat) != 0) {
    return eControle::kIlisible;
  }
  if (!S_ISREG(etat.st_mode) || etat.st_size != taille) {
    return eControle::kDifferent;
  }
  std::unique_ptr<unsigned char[]> const tampon(new (std::nothrow) unsigned char[size_t(kTailleLecture)]);
  if (!tampon) {
    return eControle::kMemoire;
  }
  unsigned long calcul = 0;
  qint64 lus = 0;
  for (;;) {
    ssize_t const n = ::pread(descripteur, tampon.get(), size_t(kTailleLecture), lus);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return eControle::kIlisible;
    }
    if (n == 0) {
      break;
    }
    calcul = crc32(calcul, tampon.get(), unsigned(n));
    lus += n;
  }
  return lus == taille && quint32(calcul) == crc ? eControle::kConforme : eControle::kDifferent;
}

}  // namespace ControleFichier
