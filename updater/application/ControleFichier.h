// ControleFichier: whether an installed file has the size and CRC-32 that an update expects,
// read through a descriptor that follows no link at its name and never waits on a pipe.
#pragma once

#include <QtGlobal>

#include "Descripteur.h"

namespace ControleFichier {

enum class eControle {
  kConforme,  // a regular file of that size and CRC-32
  kIlisible,  // nothing that opens stands there, or it cannot be read
  kMemoire,   // no room for the reading buffer
  kDifferent  // another size or CRC-32, or not a regular file (a link, a pipe, a socket...)
};

// Opens the entry named nom in the folder for reading: a link there is not followed, and a
// pipe opens at once without a writer.
Descripteur OuvreFichier(int dossier, char const* nom);
// What an opening that failed with this errno says of the entry.
eControle DonneControleEchecOuverture(int erreur);
// Compares the open file with the size and CRC-32; the size first, before any byte is read.
// The descriptor's own position is left as it was.
eControle DonneControleDescripteur(int descripteur, qint64 taille, quint32 crc);
// The entry opened and compared.
eControle DonneControle(int dossier, char const* nom, qint64 taille, quint32 crc);

}  // namespace ControleFichier
