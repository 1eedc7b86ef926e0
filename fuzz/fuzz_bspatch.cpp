// Fuzz target of the patch applier: the input's first byte chooses the old file (bit 0:
// empty, or a fixed file of 64 KiB), the rest is the patch. The new file is named in the
// process's descriptor table, where nothing can be created: the applier rebuilds it whole and
// only its final write fails, so that a patch announcing a large file costs no disk, and the
// write beside the target and rename over it never replaces a file of the machine.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BsPatch.h"
#include "FichierEntier.h"

namespace {

constexpr std::size_t kTailleAncien = 64 * 1024;

// A file in memory, named through the process's own descriptor table: each opening of
// the name starts at offset 0, as the applier's four openings of the patch expect.
class FichierMemoire {
 public:
  explicit FichierMemoire(char const* nom) : descripteur(memfd_create(nom, 0)) {
    if (descripteur < 0) {
      std::abort();
    }
    chemin = "/proc/self/fd/" + std::to_string(descripteur);
  }

  void Ecris(std::uint8_t const* octets, std::size_t taille) {
    if (ftruncate(descripteur, 0) != 0 ||
        (taille > 0 && pwrite(descripteur, octets, taille, 0) != static_cast<ssize_t>(taille))) {
      std::abort();
    }
  }

  char const* Chemin() const { return chemin.c_str(); }

 private:
  int descripteur;
  std::string chemin;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* octets, std::size_t taille) {
  static FichierMemoire patch("patch");
  static FichierMemoire const nouveau("nouveau");
  static FichierMemoire ancien = [] {
    FichierMemoire fichier("ancien");
    std::string contenu(kTailleAncien, '\0');
    for (std::size_t i = 0; i < contenu.size(); ++i) {
      contenu[i] = static_cast<char>((i * 131 + i / 251) % 256);
    }
    fichier.Ecris(reinterpret_cast<std::uint8_t const*>(contenu.data()), contenu.size());
    return fichier;
  }();
  if (taille == 0) {
    return 0;
  }
  patch.Ecris(octets + 1, taille - 1);
  std::atomic<bool> const annulation = false;
  AppliqueBsPatch((octets[0] & 1) != 0 ? ancien.Chemin() : kCheminFichierVide, nouveau.Chemin(), patch.Chemin(),
                  annulation, [](qint64) {});
  return 0;
}
