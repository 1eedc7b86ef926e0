// FichierEntier: the engine's whole files: an old or new file read whole into one buffer, and
// a new file written whole beside its target and renamed over it.
#pragma once

#include <sys/stat.h>

#include <QtGlobal>

#include <memory>
#include <optional>

// The old-file path that stands for an empty old file; it is never opened.
inline constexpr char kCheminFichierVide[] = "/dev/null";

// A file read whole into one buffer one byte longer than the file.
struct OctetsFichier {
  std::unique_ptr<unsigned char[]> octets;
  qint64 taille = 0;
};

// A buffer of taille bytes; none, with errno ENOMEM, when there is no room.
std::unique_ptr<unsigned char[]> CreeTampon(qint64 taille);

// Reads the file whole. False with errno set when it cannot be opened, sized, held in
// memory, read or closed, or when it is longer than tailleMax (EFBIG).
bool LisFichierEntier(char const* chemin, OctetsFichier& contenu, qint64 tailleMax);
// The same from an open descriptor, from the file's start whatever the descriptor's position
// (which ends at the file's end); the descriptor stays open.
bool LisDescripteurEntier(int fd, OctetsFichier& contenu, qint64 tailleMax);

// The same for an old file, where kCheminFichierVide gives empty contents without any open.
bool LisContenuAncien(char const* chemin, OctetsFichier& contenu, qint64 tailleMax);

// The owner, group and mode that a new file takes over from the regular file open as fd, when
// it is one.
std::optional<struct stat> DonneModele(int fd);

// Writes the new contents to a new file beside nom in the folder, then renames it over nom:
// a link standing there is replaced, never written through, and no reader sees a
// half-written file. The new file takes the model's owner, group and mode, else those of the
// regular file it replaces, if any (the owner and group where the process may set them).
// False, with nothing left beside nom, when nom is not one component or any step fails.
bool EcrisFichierDans(int dossier, char const* nom, unsigned char const* octets, qint64 taille,
                      std::optional<struct stat> const& modele);
// The new file at a path: written in its folder under its last name, taking over the regular
// file that stands there.
bool EcrisFichierEntier(char const* chemin, unsigned char const* octets, qint64 taille);
