// ControleFichier: whether an installed file has the size and CRC-32 that an update expects,
// read through a descriptor that follows no link at its name and never waits on a pipe.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ControleFichier {

enum class eControle {
  kConforme,  // a regular file of that size and CRC-32
  kIlisible,  // nothing that opens stands there, or it cannot be read
  kMemoire,   // no room for the reading buffer
  kDifferent  // another size or CRC-32, or not a regular file (a link, a pipe, a socket...)
};

// The size is compared before any byte is read.
eControle DonneControle(QByteArray const& chemin, qint64 taille, quint32 crc);

// The same on a descriptor already open for reading.
eControle DonneControleDescripteur(int descripteur, qint64 taille, quint32 crc);

}  // namespace ControleFichier
