// FichierEntier: whole reads through the descriptor routines, whole writes beside the target.
#include "FichierEntier.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Descripteur.h"
#include "RoutinesDescripteur.h"

namespace {

// Tries at a free name for the new file beside its target, and the mode it is made with
// before the process's umask.
constexpr int kEssaisNomTemporaire = 100;
constexpr mode_t kModeNouveau = 0666;

}  // namespace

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

std::optional<struct stat> DonneModeleNomme(int dossier, char const* nom) {
  struct stat etat;
  if (::fstatat(dossier, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(etat.st_mode)) { return std::nullopt; }
  return etat;
}

bool EcrisFichierDans(int dossier, char const* nom, unsigned char const* octets, qint64 taille,
                      std::optional<struct stat> const& modele) {
  // One component, or the rename would reach another folder (or follow a link there).
  if (*nom == '\0' || std::strchr(nom, '/') || std::strcmp(nom, ".") == 0 || std::strcmp(nom, "..") == 0) {
    return false;
  }
  // A short name, so that a target whose own name has the full 255 bytes can be written.
  QByteArray temporaire;
  Descripteur fichier;
  for (int essai = 0; !fichier.EstOuvert() && essai < kEssaisNomTemporaire; essai++) {
    temporaire = ".bspatch-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    fichier = RoutinesDescripteur::OuvreDans(dossier, temporaire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                             kModeNouveau);
    if (!fichier.EstOuvert() && errno != EEXIST) { return false; }
  }
  if (!fichier.EstOuvert()) { return false; }
  bool ecrit = RoutinesDescripteur::EcrisTout(fichier.Donne(), octets, taille);
  if (ecrit && modele) {
    // The owner first: changing it clears the set-user and set-group bits.
    struct stat nouveau;
    ecrit = ::fstat(fichier.Donne(), &nouveau) == 0 &&
            ((nouveau.st_uid == modele->st_uid && nouveau.st_gid == modele->st_gid) ||
             ::fchown(fichier.Donne(), modele->st_uid, modele->st_gid) == 0) &&
            ::fchmod(fichier.Donne(), modele->st_mode & 07777) == 0;
  }
  ecrit = fichier.Ferme() && ecrit;
  if (ecrit && ::renameat(dossier, temporaire.constData(), dossier, nom) == 0) { return true; }
  ::unlinkat(dossier, temporaire.constData(), 0);
  return false;
}

bool EcrisFichierEntier(char const* chemin, unsigned char const* octets, qint64 taille) {
  QByteArray const cible(chemin);
  qsizetype const barre = cible.lastIndexOf('/');
  QByteArray const dossier = barre < 0 ? QByteArray(".") : cible.left(std::max<qsizetype>(barre, 1));
  QByteArray const nom = cible.mid(barre + 1);
  Descripteur const ouvert = RoutinesDescripteur::OuvreDans(AT_FDCWD, dossier.constData(), O_PATH | O_DIRECTORY);
  return ouvert.EstOuvert() && EcrisFichierDans(ouvert.Donne(), nom.constData(), octets, taille,
                                                DonneModeleNomme(ouvert.Donne(), nom.constData()));
}
