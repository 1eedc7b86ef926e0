// Reading of an update file: the constants header, then the payload that it locates,
// split into the control body and the data block, each limit checked before it is read.
#pragma once

#include <QByteArray>

class QIODevice;

namespace LecteurFichierMiseAJour {

enum eIssue {
  kLu,                  // both blocks read, within their limits and matching the digest
  kConstanteManquante,  // one of the four keys is missing ("Erreur 305")
  kHorsLimites          // the payload lies outside the file or its own limits, or its digest differs
};

// The payload's two parts: the control block without its 4-byte length, and the data block.
struct Blocs {
  QByteArray corpsControle;
  QByteArray donnees;
};

// Reads the open device from its start; blocs is filled only when the answer is kLu.
eIssue LisFichier(QIODevice& fichier, Blocs& blocs);

}  // namespace LecteurFichierMiseAJour
