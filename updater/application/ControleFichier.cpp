// ControleFichier: the size and CRC-32 check of an installed file.
#include "ControleFichier.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "Crc32Quenor.h"
#include "RoutinesDescripteur.h"

namespace ControleFichier {

namespace {

// Files are checked through a buffer of at most this size.
constexpr qint64 kTailleLecture = qint64(1) << 20;

}  // namespace

Descripteur OuvreFichier(int dossier, char const* nom) {
  return RoutinesDescripteur::OuvreDans(dossier, nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

eControle DonneControleEchecOuverture(int erreur) {
  // A link at the name, or a socket, which does not open at all.
  return erreur == ELOOP || erreur == ENXIO ? eControle::kDifferent : eControle::kIlisible;
}

eControle DonneControle(int dossier, char const* nom, qint64 taille, quint32 crc) {
  Descripteur const fichier = OuvreFichier(dossier, nom);
  return fichier.EstOuvert() ? DonneControleDescripteur(fichier.Donne(), taille, crc)
                             : DonneControleEchecOuverture(errno);
}

eControle DonneControleDescripteur(int descripteur, qint64 taille, quint32 crc) {
  struct stat etat;
  if (::fstat(descripteur, &etat) != 0) {
    return eControle::kIlisible;
  }
  if (!S_ISREG(etat.st_mode) || etat.st_size != taille) {
    return eControle::kDifferent;
  }
  // No larger than the file: checks run side by side.
  qint64 const tailleTampon = std::clamp<qint64>(taille, 1, kTailleLecture);
  std::unique_ptr<unsigned char[]> const tampon(new (std::nothrow) unsigned char[size_t(tailleTampon)]);
  if (!tampon) {
    return eControle::kMemoire;
  }
  unsigned long calcul = 0;
  qint64 lus = 0;
  for (;;) {
    qint64 const n = RoutinesDescripteur::LisToutA(descripteur, tampon.get(), tailleTampon, lus);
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
