// Fuzz target of the update file reader: the input is a whole update file, its constants
// header and the payload it locates.
#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FormatMiseAJour.h"
#include "LecteurFichierMiseAJour.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* octets, std::size_t taille) {
  QByteArray const fichier(reinterpret_cast<char const*>(octets), static_cast<qsizetype>(taille));
  QBuffer tampon;
  tampon.setData(fichier);
  tampon.open(QIODevice::ReadOnly);
  LecteurFichierMiseAJour::Blocs blocs;
  LecteurFichierMiseAJour::eIssue const issue = LecteurFichierMiseAJour::LisFichier(tampon, blocs);
  // What the reader hands over always comes from the file itself, with its 4-byte length.
  if (issue == LecteurFichierMiseAJour::kLu &&
      (blocs.corpsControle.size() + blocs.donnees.size() + FormatMiseAJour::kTailleLongueurControle > fichier.size() ||
       !fichier.contains(blocs.corpsControle + blocs.donnees))) {
    std::abort();
  }
  if (issue != LecteurFichierMiseAJour::kLu && (!blocs.corpsControle.isNull() || !blocs.donnees.isNull())) {
    std::abort();
  }
  return 0;
}
