// FichierEntier: whole reads through the descriptor routines, whole writes as replacements.
#include "FichierEntier.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Descripteur.h"
#include "RemplacementFichier.h"
#include "RoutinesDescripteur.h"

std::unique_ptr<unsigned char[]> CreeTampon(qint64 taille) {
  std::unique_ptr<unsigned char[]> tampon(new (std::nothrow) unsigned char[size_t(taille)]);
  if (!tampon) { errno = ENOMEM; }
  return tampon;
}

bool LisDescripteurEntier(int fd, OctetsFichier& contenu, qint64 tailleMax) {
  off_t const taille = ::lseek(fd, 0, SEEK_END);
  if (taille == -1) { return false; }
  if (taille > tailleMax) {
    errno = EFBIG;
    return false;
  }
  if (!(contenu.octets = CreeTampon(qint64(taille) + 1))) { return false; }
  contenu.taille = taille;
  qint64 const lus = RoutinesDescripteur::LisToutA(fd, contenu.octets.get(), taille, 0);
  if (lus >= 0 && lus < taille) { errno = EIO; }
  return lus == taille;
}

bool LisFichierEntier(char const* chemin, OctetsFichier& contenu, qint64 tailleMax) {
  Descripteur fichier = RoutinesDescripteur::OuvreDans(AT_FDCWD, chemin, O_RDONLY);
  if (!fichier.EstOuvert()) { return false; }
  bool const lu = LisDescripteurEntier(fichier.Donne(), contenu, tailleMax);
  int const erreur = errno;
  if (!fichier.Ferme() && lu) { return false; }
  errno = erreur;
  return lu;
}

bool LisContenuAncien(char const* chemin, OctetsFichier& contenu, qint64 tailleMax) {
  if (std::strcmp(chemin, kCheminFichierVide) != 0) { return LisFichierEntier(chemin, contenu, tailleMax); }
  contenu.octets.reset(new unsigned char[1]{0});
  contenu.taille = 0;
  return true;
}

std::optional<struct stat> DonneModele(int fd) {
  struct stat etat;
  if (fd < 0 || ::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) { return std::nullopt; }
  return etat;
}

bool EcrisFichierDans(int dossier, char const* nom, unsigned char const* octets, qint64 taille,
                      std::optional<struct stat> const& modele) {
  RemplacementFichier remplacement(dossier, QByteArray(nom));
  if (modele) { remplacement.MetsModele(*modele); }
  return remplacement.Ecris(octets, taille) && remplacement.Garde();
}

bool EcrisFichierEntier(char const* chemin, unsigned char const* octets, qint64 taille) {
  QByteArray const cible(chemin);
  qsizetype const barre = cible.lastIndexOf('/');
  QByteArray const dossier = barre < 0 ? QByteArray(".") : cible.left(std::max<qsizetype>(barre, 1));
  QByteArray const nom = cible.mid(barre + 1);
  Descripteur const ouvert = RoutinesDescripteur::OuvreDans(AT_FDCWD, dossier.constData(), O_PATH | O_DIRECTORY);
  return ouvert.EstOuvert() && EcrisFichierDans(ouvert.Donne(), nom.constData(), octets, taille, std::nullopt);
}
