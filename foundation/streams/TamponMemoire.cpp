// TamponMemoire: the buffer's growth, positions, reads and writes.
#include "TamponMemoire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Fichier.h"
#include "UniChemin.h"

namespace ulx {

namespace {

// Positioning beyond the storage grows it by this factor of the position.
constexpr double kFacteurPositionnement = 1.3;
// The largest storage that the capacity, an allocation and the growth's unsigned long can all
// express.
constexpr std::uint64_t kCapaciteMax = std::min({std::uint64_t{std::numeric_limits<std::int64_t>::max()},
                                                 std::uint64_t{std::numeric_limits<std::size_t>::max()},
                                                 std::uint64_t{std::numeric_limits<unsigned long>::max()}});

// The end of n bytes from the position; beyond any storage, a failed allocation.
std::uint64_t DonneFin(std::uint64_t position, std::uint64_t n) {
  // Testing n first keeps kCapaciteMax - n from wrapping below zero, and the sum is formed only
  // once it is known to fit.
  if (n > kCapaciteMax || position > kCapaciteMax - n) {
    throw std::bad_alloc();
  }
  return position + n;
}

}  // namespace

TamponMemoire::TamponMemoire(unsigned long capacite)
    : capacite(static_cast<std::int64_t>(capacite)), octets(new unsigned char[capacite]) {}

// The storage stays the lender's: emprunte keeps the destructor from deleting it until
// AgrandirStockage replaces it with a block of its own. A negative length counts as 0.
TamponMemoire::TamponMemoire(char* octets, long taille)
    : taille(static_cast<std::uint64_t>(std::max(taille, 0L))),
      capacite(std::max(taille, 0L)),
      octets(reinterpret_cast<unsigned char*>(octets)),
      emprunte(true) {}

TamponMemoire::TamponMemoire(UniChemin const& chemin) {
  Fichier fichier(chemin, Fichier::kLecture, UniChaine::kCodageUTF8, true);
  long lu = 0;
  octets = reinterpret_cast<unsigned char*>(fichier.DonneToutLeTexte(&lu).release());
  taille = static_cast<std::uint64_t>(lu);
  // The zero byte after the contents is left out of the capacity, so PreteOctets at the end of the
  // data grows the storage before writing its own zero.
  capacite = lu;
}

// The copy owns its storage even when the source borrows, since emprunte keeps its default of
// false. The whole capacity is copied, not just the data.
TamponMemoire::TamponMemoire(TamponMemoire const& autre)
    : position(autre.position),
      taille(autre.taille),
      capacite(autre.capacite),
      octets(new unsigned char[autre.capacite]) {
  if (capacite > 0) {
    std::memcpy(octets, autre.octets, static_cast<std::size_t>(capacite));
  }
}

TamponMemoire::~TamponMemoire() {
  if (!emprunte) {
    delete[] octets;
  }
}

std::unique_ptr<TamponMemoire> TamponMemoire::CopieEnPartageantDonnees() const {
  // Passing the capacity as the length lets the copy use the spare room too; the real end of the
  // data is set just after. The copy starts at position 0. If this buffer owns its bytes, growing
  // it frees them under the copy, just as destroying it would.
  auto copie = std::make_unique<TamponMemoire>(reinterpret_cast<char*>(octets), static_cast<long>(capacite));
  copie->taille = taille;
  return copie;
}

bool TamponMemoire::EstALaFin() const {
  // Not a test for equality: MetsPosition may leave the position beyond the data.
  return position >= taille;
}

std::uint64_t TamponMemoire::DonnePosition() const {
  return position;
}

unsigned char TamponMemoire::Donne() {
  if (EstALaFin()) {
    // A zero byte in the data gives the same result, so callers tell the two apart with EstALaFin.
    return 0;
  }
  return octets[position++];
}

unsigned long TamponMemoire::Donne(unsigned long n, unsigned char* destination) {
  unsigned long lus = 0;
  while (lus < n && !EstALaFin()) {
    destination[lus++] = Donne();
  }
  return lus;
}

unsigned char const* TamponMemoire::PtrEtAvance(unsigned long n) {
  // The first test protects the subtraction: with position 10 and taille 8 it would wrap to a huge
  // count. The pointer returned holds only until the storage next grows.
  if (position > taille || n > taille - position) {
    return nullptr;
  }
  unsigned char const* const debut = octets + position;
  position += n;
  return debut;
}

void TamponMemoire::PositionneAuDebut() {
  MetsPosition(0);
}

void TamponMemoire::Positionne(unsigned long nouvellePosition) {
  MetsPosition(nouvellePosition);
}

void TamponMemoire::PositionneALaFin() {
  MetsPosition(taille);
}

void TamponMemoire::Vide() {
  position = 0;
  taille = 0;
}

char* TamponMemoire::PreteOctets() const {
  // A lent buffer read to its end, or one loaded from a file, has no spare byte yet.
  if (position >= static_cast<std::uint64_t>(capacite)) {
    AgrandirStockage(position + 1);
  }
  octets[position] = 0;
  return reinterpret_cast<char*>(octets);
}

unsigned char* TamponMemoire::PreteDonneesBrutes() const {
  return octets;
}

unsigned long TamponMemoire::Mets(unsigned char octet) {
  std::uint64_t const fin = DonneFin(position, 1);
  // Growing already at equality keeps a byte free after the data, where PreteOctets can put its
  // zero. With capacity 4, the write that ends at 4 grows the storage to 8.
  if (fin >= static_cast<std::uint64_t>(capacite)) {
    Agrandir(CapaciteAuDela(fin));
  }
  octets[position++] = octet;
  taille = position;
  return 1;
}

unsigned long TamponMemoire::Mets(unsigned char const* source, unsigned long n) {
  return Mets(reinterpret_cast<char const*>(source), n);
}

unsigned long TamponMemoire::Mets(char const* source, unsigned long n) {
  std::uint64_t const fin = DonneFin(position, n);
  if (fin >= static_cast<std::uint64_t>(capacite)) {
    // The source may be this buffer's own bytes, which growing frees.
    auto const adresse = reinterpret_cast<std::uintptr_t>(source);
    auto const debut = reinterpret_cast<std::uintptr_t>(octets);
    bool const interne = adresse >= debut && adresse - debut < static_cast<std::uint64_t>(capacite);
    Agrandir(CapaciteAuDela(fin));
    if (interne) {
      source = reinterpret_cast<char const*>(octets) + (adresse - debut);
    }
  }
  if (n > 0) {
    // The source may overlap the destination when it lies in this same buffer, which memcpy would
    // not allow.
    std::memmove(octets + position, source, n);
  }
  position = fin;
  taille = fin;
  return n;
}

void TamponMemoire::MetsTaille(unsigned long nouvelleTaille) {
  taille = nouvelleTaille;
}

void TamponMemoire::MetsPosition(unsigned long nouvellePosition) {
  if (nouvellePosition >= static_cast<std::uint64_t>(capacite)) {
    // Position 100 asks for 130 bytes. Position 2 gives only 2, so position + 1, that is 3, is
    // used instead.
    double const agrandie = std::floor(nouvellePosition * kFacteurPositionnement);
    // Compared before the conversion, which would be undefined beyond 64 bits.
    if (!(agrandie < static_cast<double>(kCapaciteMax))) {
      throw std::bad_alloc();
    }
    // Small positions would not grow at all; the storage must reach beyond the position.
    Agrandir(static_cast<unsigned long>(std::max(static_cast<std::uint64_t>(agrandie), DonneFin(nouvellePosition, 1))));
  }
  position = nouvellePosition;
}

void TamponMemoire::Agrandir(unsigned long nouvelleCapacite) {
  AgrandirStockage(nouvelleCapacite);
}

void TamponMemoire::Agrandir() {
  auto const actuelle = static_cast<std::uint64_t>(capacite);
  Agrandir(capacite > 0 ? static_cast<unsigned long>(DonneFin(actuelle, actuelle)) : 1);
}

void TamponMemoire::Reserve(long n) {
  // n is the total capacity wanted, not an addition to it, and the growth is exact rather than
  // doubled.
  if (capacite < n) {
    Agrandir(static_cast<unsigned long>(n));
  }
}

std::uint64_t TamponMemoire::CapaciteAuDela(std::uint64_t fin) const {
  // Doubling never leaves 0: an empty storage starts from one byte.
  std::uint64_t nouvelle = std::max<std::int64_t>(capacite, 1);
  // The result is strictly greater than fin: from capacity 4, an end at 8 gives 16, not 8.
  while (nouvelle <= fin) {
    nouvelle = DonneFin(nouvelle, nouvelle);
  }
  return nouvelle;
}

void TamponMemoire::AgrandirStockage(std::uint64_t nouvelleCapacite) const {
  if (nouvelleCapacite > kCapaciteMax) {
    throw std::bad_alloc();
  }
  // Allocating before anything is released leaves the buffer unchanged if the allocation throws.
  auto* const nouveaux = new unsigned char[nouvelleCapacite];
  if (capacite > 0) {
    std::memcpy(nouveaux, octets, static_cast<std::size_t>(std::min<std::uint64_t>(capacite, nouvelleCapacite)));
  }
  if (!emprunte) {
    delete[] octets;
  }
  octets = nouveaux;
  capacite = static_cast<std::int64_t>(nouvelleCapacite);
  // From here on the block is this buffer's to delete, and later writes no longer reach the
  // lender's bytes.
  emprunte = false;
}

}  // namespace ulx
