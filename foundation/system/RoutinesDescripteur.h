// Descriptor routines: opening relative to a folder's descriptor, reading and writing whole
// buffers through retries on signals and short counts; an error's text; what names one entry.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "Descripteur.h"

// Nothing here throws; a failure leaves errno set.
namespace RoutinesDescripteur {

// openat with O_CLOEXEC added, tried again when a signal interrupts it (opening a FIFO, a
// slow file system). An empty descriptor on failure.
Descripteur OuvreDans(int dossier, char const* nom, int drapeaux, mode_t mode = 0);

// Reads taille bytes, or up to the end of the file when it comes first: the count read, or
// -1 when the system fails.
qint64 LisTout(int fd, void* octets, qint64 taille);
// The same from a position, leaving the descriptor's own position where it was.
qint64 LisToutA(int fd, void* octets, qint64 taille, qint64 position);

// Writes all taille bytes; false when the system fails or accepts nothing more (EIO then).
bool EcrisTout(int fd, void const* octets, qint64 taille);
// The same at a position, leaving the descriptor's own position where it was.
bool EcrisToutA(int fd, void const* octets, qint64 taille, qint64 position);

// The system's text of an errno value, in the language of the process's locale.
QString DonneTexteErreur(int erreur);

// Whether the name is one entry of a folder: not empty, no "/", neither "." nor "..".
bool EstNomEntree(QByteArray const& nom);

}  // namespace RoutinesDescripteur
