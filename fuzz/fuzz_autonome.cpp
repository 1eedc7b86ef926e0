// Fuzz target of the self-contained update's trailer reader: the input is the whole file
// (a program image, the two blocks and the trailer), and the blocks it finds are parsed.
#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ControleurMiseAJour.h"
#include "FormatMiseAJour.h"

namespace {

// What the file holds besides the two blocks' contents: the control block's length and the
// trailer.
constexpr qsizetype kTailleHorsBlocs = FormatMiseAJour::kTailleLongueurControle + FormatMiseAJour::kTailleFin;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* octets, std::size_t taille) {
  QByteArray contenu(reinterpret_cast<char const*>(octets), static_cast<qsizetype>(taille));
  QBuffer fichier(&contenu);
  if (!fichier.open(QIODevice::ReadOnly)) {
    std::abort();
  }
  QByteArray corps;
  QByteArray donnees;
  if (!ControleurMiseAJour::LisFormeAutonome(fichier, corps, donnees)) {
    return 0;
  }
  // The blocks lie inside the file, before its trailer.
  if (corps.size() + donnees.size() + kTailleHorsBlocs > contenu.size()) {
    std::abort();
  }
  ControleurMiseAJour& controleur = *ControleurMiseAJour::Instance();
  controleur.actions.clear();
  controleur.LisBlocs(corps, donnees);
  return 0;
}
