// ChaineN: the shared block with its copy on write, construction, editing, comparison with
// options, search and hashing.
#include "ChaineN.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "ConvertisseurChaineN.h"
#include "UniCaractere.h"

namespace ulx {

// The text block: its header, then capacite + 1 units, the text followed by a zero unit.
// The reference count is changed only atomically, so copies may live on several threads.
struct ChaineN::Stockage {
  // Counts the 16-bit units of the text, without the zero unit that follows them. Zero units
  // inside the text are counted too, so the length cannot be found again by looking for the first
  // zero.
  std::uint64_t longueur;
  // RemplaceIntervalle asks for the new length plus one, so the units it writes, closing zero
  // included, fit within this number.
  std::uint64_t capacite;
  // Number of ChaineN objects that point to this block. It is a plain integer, seen through an
  // atomic_ref, so the header can still be filled by simple assignment and moved by realloc.
  std::uint64_t references;

  // The units start right behind the header, so a single malloc holds both and a single free
  // releases both.
  unsigned short* Unites() { return reinterpret_cast<unsigned short*>(this + 1); }
  std::atomic_ref<std::uint64_t> Compte() { return std::atomic_ref<std::uint64_t>(references); }
};

namespace {

constexpr std::size_t kOctetsEnTete = 28;
constexpr unsigned short kUniteNulle = 0;

// 2·c + 28 bytes, rounded as the block has always been.
std::size_t TailleBloc(std::uint64_t capacite) {
  // The header takes 24 of the 28 bytes and the closing unit 2 more. The sum is even, so x % 4 is
  // 0 or 2 and adding it gives a multiple of 4: capacity 7 gives 42, then 44 bytes, while capacity
  // 6 gives 40 and stays there.
  std::size_t const x = 2 * capacite + kOctetsEnTete;
  return x + x % 4;
}

// Doubling plus one gives 1, 3, 7, 15 and so on from 0, which keeps repeated appends from
// reallocating every time. A need of 6 units from an empty string ends at 7. A capacity that
// already suffices comes back unchanged.
std::uint64_t CapaciteApresCroissance(std::uint64_t capacite, std::uint64_t besoin) {
  while (capacite < besoin) {
    capacite = 2 * capacite + 1;
  }
  return capacite;
}

bool EstSeparateurMot(unsigned short unite) {
  return gInfoUniCaractere[unite].drapeaux[0] & kSeparateurMot;
}

// The two letters of œ, Œ, æ and Æ; false for any other unit.
bool LettresLigature(unsigned short unite, unsigned short& premiere, unsigned short& seconde) {
  // The switch turns ordinary units away before the table is scanned, since this test runs for
  // nearly every unit that a ligature search compares. It also limits the expansion to these four
  // ligatures, whatever else the table holds.
  switch (unite) {
    case UniCaractere::koeLig:
    case UniCaractere::kOELig:
    case UniCaractere::kaeLig:
    case UniCaractere::kAELig:
      break;
    default:
      return false;
  }
  for (auto const& ligature : UniCaractere::gInfosLigature) {
    if (ligature[0] == unite) {
      premiere = ligature[1];
      seconde = ligature[2];
      return true;
    }
  }
  return false;
}

// The options apply to the two letters taken out of the ligature, so with case ignored Œ also
// stands for "oe". A unit that is no ligature answers false before premiere and seconde are used.
bool EstLigatureDe(unsigned short ligature, unsigned short a, unsigned short b, unsigned int options) {
  unsigned short premiere = 0;
  unsigned short seconde = 0;
  return LettresLigature(ligature, premiere, seconde) && ChaineN::UniCarEgalOption(premiere, a, options) &&
         ChaineN::UniCarEgalOption(seconde, b, options);
}

// The largest 64-bit value cannot be a real count of covered units, whereas 0 can: an empty motif
// covers nothing and still matches.
constexpr std::uint64_t kAucuneCorrespondance = static_cast<std::uint64_t>(-1);

// The ligature walk from the start of both stretches: how many text units the whole motif
// matched, or kAucuneCorrespondance.
std::uint64_t ContientMalgrayLigature(unsigned short const* texte, std::uint64_t longueur, unsigned short const* motif,
                                      std::uint64_t longueurMotif, unsigned int options) {
  // i walks the text and k the motif, at different speeds when one side has a ligature where the
  // other has two letters. Text "cœur" against motif "coeur" goes c/c, œ/oe, u/u, r/r and ends
  // with i = 4 and k = 5, so the answer is 4 and not the motif's length.
  std::uint64_t i = 0;
  std::uint64_t k = 0;
  while (k < longueurMotif && i < longueur) {
    if (k + 1 < longueurMotif && EstLigatureDe(texte[i], motif[k], motif[k + 1], options)) {
      i += 1;
      k += 2;
    } else if (i + 1 < longueur && EstLigatureDe(motif[k], texte[i], texte[i + 1], options)) {
      i += 2;
      k += 1;
    } else if (ChaineN::UniCarEgalOption(texte[i], motif[k], options)) {
      ++i;
      ++k;
    } else {
      return kAucuneCorrespondance;
    }
  }
  // The loop also stops when the text runs out first; the motif is then not used up and there is
  // no match. Text left over after the motif is no obstacle, which is what makes this a prefix
  // test.
  return k == longueurMotif ? i : kAucuneCorrespondance;
}

// The same walk backwards from the ends of both stretches.
bool TermineParMalgrayLigature(unsigned short const* texte, std::uint64_t longueur, unsigned short const* motif,
                               std::uint64_t longueurMotif, unsigned int options) {
  // i and k are the numbers of units still to compare, so the current units are at i - 1 and k -
  // 1. The tests k >= 2 and i >= 2 keep the two-letter reads from going before the start.
  std::uint64_t i = longueur;
  std::uint64_t k = longueurMotif;
  while (k > 0 && i > 0) {
    if (k >= 2 && EstLigatureDe(texte[i - 1], motif[k - 2], motif[k - 1], options)) {
      i -= 1;
      k -= 2;
    } else if (i >= 2 && EstLigatureDe(motif[k - 1], texte[i - 2], texte[i - 1], options)) {
      i -= 2;
      k -= 1;
    } else if (ChaineN::UniCarEgalOption(texte[i - 1], motif[k - 1], options)) {
      --i;
      --k;
    } else {
      return false;
    }
  }
  return k == 0;
}

bool UniCarPtrEgalOption(unsigned short const* a, unsigned short const* b, std::uint64_t n, unsigned int options) {
  // With no option set, equality is that of the bytes and memcmp does the work. The test on n
  // comes first because an empty string may have no block, and memcmp must not be given a null
  // pointer even for zero bytes.
  if (options == 0) {
    return n == 0 || std::memcmp(a, b, n * sizeof(unsigned short)) == 0;
  }
  for (std::uint64_t k = 0; k < n; ++k) {
    if (!ChaineN::UniCarEgalOption(a[k], b[k], options)) {
      return false;
    }
  }
  return true;
}

// Whether the pointer lies inside the units of the block.
bool EstDans(unsigned short const* unites, unsigned short const* debut, std::uint64_t capacite) {
  // The addresses are compared as integers because ordering pointers to unrelated blocks has no
  // defined meaning in C++. The upper bound is inclusive, so the unit just past the capacity
  // counts as inside too.
  auto const adresse = reinterpret_cast<std::uintptr_t>(unites);
  auto const base = reinterpret_cast<std::uintptr_t>(debut);
  return adresse >= base && adresse - base <= capacite * sizeof(unsigned short);
}

std::uint64_t LongueurUnitesTerminees(unsigned short const* unites) {
  std::uint64_t n = 0;
  while (unites[n] != 0) {
    ++n;
  }
  return n;
}

bool EstCodageUTF16(ChaineN::eCodage codage) {
  return codage == ChaineN::kCodageUTF16LE || codage == ChaineN::kCodageUTF16BE;
}

// The bytes up to the first zero byte, or the 16-bit units up to the first zero unit.
std::uint64_t LongueurOctetsTermines(char const* octets, ChaineN::eCodage codage) {
  if (!EstCodageUTF16(codage)) {
    return std::strlen(octets);
  }
  std::uint64_t n = 0;
  // Both bytes of a unit must be zero to end the text. In little-endian UTF-16 the letter A is 41
  // 00 in hexadecimal, so stopping at a lone zero byte would cut the text after its first letter.
  while (octets[2 * n] != 0 || octets[2 * n + 1] != 0) {
    ++n;
  }
  return n;
}

}  // namespace

// Construction and assignment.

ChaineN::ChaineN(ChaineN const& autre) : stockage(autre.stockage) {
  // A copy shares the block and costs one increment. Relaxed order is enough here, because the
  // source already holds a reference that keeps the block alive during the copy.
  if (stockage) {
    stockage->Compte().fetch_add(1, std::memory_order_relaxed);
  }
}

ChaineN::ChaineN(unsigned short const* unites) {
  AjouteFin(unites);
}

ChaineN::ChaineN(unsigned short const* unites, unsigned long n) {
  AjouteFin(unites, n);
}

ChaineN::ChaineN(char const* octets, eCodage codage) {
  AjouteFin(octets, codage);
}

ChaineN::ChaineN(char const* octets, eCodage codage, unsigned long n) {
  AjouteFin(octets, codage, n);
}

ChaineN::ChaineN(std::string const& octets, eCodage codage) {
  // In the UTF-16 codings the count is in 16-bit units.
  AjouteFin(octets.data(), codage, EstCodageUTF16(codage) ? octets.size() / 2 : octets.size());
}

ChaineN::~ChaineN() {
  Libere();
}

ChaineN& ChaineN::operator=(ChaineN const& autre) {
  // Covers self-assignment as well as two strings that already share a block or both have none.
  // The count then stays as it is.
  if (stockage == autre.stockage) {
    return *this;
  }
  if (autre.stockage) {
    autre.stockage->Compte().fetch_add(1, std::memory_order_relaxed);
  }
  Libere();
  stockage = autre.stockage;
  return *this;
}

void ChaineN::Libere() {
  // fetch_sub returns the count before the decrement, so 1 means that this object was the last
  // holder and must free the block. The acquire-release order makes what other threads did with
  // the block happen before the free.
  if (stockage && stockage->Compte().fetch_sub(1, std::memory_order_acq_rel) == 1) {
    std::free(stockage);
  }
  // Clearing the pointer lets Assure, Duplique and the assignment install another block
  // afterwards, and keeps a second call from releasing the same reference twice.
  stockage = nullptr;
}

void ChaineN::Mets(unsigned short const* unites) {
  if (unites) {
    Mets(unites, LongueurUnitesTerminees(unites));
  } else {
    Vide();
  }
}

void ChaineN::Mets(unsigned short const* unites, unsigned long n) {
  // Units of this string's own block would be emptied before they are read.
  if (stockage && n > 0 && EstDans(unites, stockage->Unites(), stockage->capacite)) {
    std::vector<unsigned short> const copie(unites, unites + n);
    Vide();
    AjouteFin(copie.data(), n);
    return;
  }
  Vide();
  AjouteFin(unites, n);
}

void ChaineN::Mets(char const* octets, eCodage codage) {
  Vide();
  AjouteFin(octets, codage);
}

void ChaineN::Mets(char const* octets, eCodage codage, unsigned long n) {
  Vide();
  AjouteFin(octets, codage, n);
}

void ChaineN::Mets(ChaineN const& autre) {
  if (stockage == autre.stockage) {
    return;
  }
  // Once this string is empty, AjouteFin takes the assignment path and shares the other block
  // instead of copying its units.
  Vide();
  AjouteFin(autre);
}

void ChaineN::Vide() {
  if (!stockage || stockage->longueur == 0) {
    return;
  }
  // Other holders of the block must keep their text, so this string gets its own block before the
  // length is reset. The capacity stays for later appends, and PreteUniCString then lends a text
  // made of the zero unit alone, not a null pointer.
  Duplique();
  stockage->longueur = 0;
  stockage->Unites()[0] = kUniteNulle;
}

// Storage.

void ChaineN::Assure(std::uint64_t n) {
  // n counts the closing zero unit as well. A block that is large enough is left alone even when
  // it is shared, so a caller about to write must still call Duplique afterwards.
  if (n == 0 || (stockage && stockage->capacite >= n)) {
    return;
  }
  std::uint64_t const capacite = CapaciteApresCroissance(stockage ? stockage->capacite : 0, n);
  if (!stockage) {
    auto* const bloc = static_cast<Stockage*>(std::malloc(TailleBloc(capacite)));
    if (!bloc) {
      throw std::bad_alloc();
    }
    *bloc = Stockage{0, capacite, 1};
    bloc->Unites()[0] = kUniteNulle;
    stockage = bloc;
  } else if (stockage->Compte().load(std::memory_order_acquire) == 1) {
    // A sole owner may let realloc move the block, since nobody else holds its address. On failure
    // realloc leaves the old block intact and stockage still points to it, so the string is
    // unchanged when bad_alloc is thrown.
    auto* const bloc = static_cast<Stockage*>(std::realloc(stockage, TailleBloc(capacite)));
    if (!bloc) {
      throw std::bad_alloc();
    }
    bloc->capacite = capacite;
    stockage = bloc;
  } else {
    auto* const bloc = static_cast<Stockage*>(std::malloc(TailleBloc(capacite)));
    if (!bloc) {
      throw std::bad_alloc();
    }
    *bloc = Stockage{stockage->longueur, capacite, 1};
    // One unit more than the length is copied, to bring the closing zero along. Libere comes next
    // and before the new pointer is stored, because it works on stockage and sets it to null.
    std::memcpy(bloc->Unites(), stockage->Unites(), (stockage->longueur + 1) * sizeof(unsigned short));
    Libere();
    stockage = bloc;
  }
}

// Gives this string a block of its own with the same text and capacity. It must come before a
// write to the units, or the change would show in every string that shares the block. Without a
// block, or with a single holder, it does nothing.
void ChaineN::Duplique() {
  if (!stockage || stockage->Compte().load(std::memory_order_acquire) == 1) {
    return;
  }
  auto* const bloc = static_cast<Stockage*>(std::malloc(TailleBloc(stockage->capacite)));
  if (!bloc) {
    throw std::bad_alloc();
  }
  *bloc = Stockage{stockage->longueur, stockage->capacite, 1};
  std::memcpy(bloc->Unites(), stockage->Unites(), (stockage->longueur + 1) * sizeof(unsigned short));
  // The usual release: when the other sharers left meanwhile, the old block goes with this one.
  Libere();
  stockage = bloc;
}

// Null when the string has no block yet. The pointer goes stale as soon as an edit grows,
// duplicates or releases the block, so it has to be fetched again after Assure or Duplique.
unsigned short* ChaineN::Unites() const {
  return stockage ? stockage->Unites() : nullptr;
}

std::uint64_t ChaineN::DonneCapacite() const {
  return stockage ? stockage->capacite : 0;
}

// The insertions, removals and range replacements of the class end up here. debut + n must not
// exceed the length; this is not checked here, so callers that take positions from outside go
// through VerifieDebordement first. With nothing to remove or insert, it returns without creating
// a block.
void ChaineN::RemplaceIntervalle(std::uint64_t debut, std::uint64_t n, unsigned short const* unites,
                                 std::uint64_t nombre) {
  if (n == 0 && nombre == 0) {
    return;
  }
  // Units taken from this string's own block would move or go when it grows.
  std::vector<unsigned short> copie;
  if (stockage && nombre > 0 && EstDans(unites, stockage->Unites(), stockage->capacite)) {
    copie.assign(unites, unites + nombre);
    unites = copie.data();
  }
  std::uint64_t const longueur = Longueur();
  std::uint64_t const nouvelle = longueur - n + nombre;
  // Assure comes before Duplique: if the block had to grow, it is already unshared and Duplique
  // does nothing, so the text is copied at most once. Asking for at least one unit also guarantees
  // that a block exists for the lines below.
  Assure(nouvelle + 1);
  Duplique();
  unsigned short* const texte = stockage->Unites();
  // Shifts the tail with its closing zero, using memmove because the two ranges may overlap.
  // Replacing 3 units at 2 by one unit X in "abcdef" moves 6 - 2 - 3 + 1 = 2 units, f and the
  // zero, from 5 to 3, which gives "abXf" once X is written.
  std::memmove(texte + debut + nombre, texte + debut + n, (longueur - debut - n + 1) * sizeof(unsigned short));
  if (nombre > 0) {
    std::memcpy(texte + debut, unites, nombre * sizeof(unsigned short));
  }
  stockage->longueur = nouvelle;
}

// n counts 16-bit units for the two UTF-16 codings and bytes for the others. The text is first
// decoded into a separate vector, so the string is still untouched if that allocation fails.
void ChaineN::InsereOctets(std::uint64_t position, char const* octets, eCodage codage, std::uint64_t n) {
  if (n == 0) {
    return;
  }
  std::vector<unsigned short> unites;
  if (codage == kCodageUTF16LE) {
    // Units in the machine's order, copied whatever the alignment of the bytes.
    unites.resize(n);
    std::memcpy(unites.data(), octets, n * sizeof(unsigned short));
  } else {
    ConvertisseurChaineN const& convertisseur = ConvertisseurPourCodage(codage);
    std::uint64_t const nombre = convertisseur.TailleChaineDeConvertie(octets, n);
    std::uint64_t const octetsDonnes = EstCodageUTF16(codage) ? 2 * n : n;
    unites.resize(nombre);
    std::uint64_t lus = 0;
    // The vector already has the number of units announced by the converter. Each call fills one
    // unit and returns how many bytes it consumed, which sets where the next call reads and how
    // many bytes remain for it.
    for (auto& unite : unites) {
      lus += convertisseur.DeConvertiUniCar(&unite, octets + lus, octetsDonnes - lus);
    }
  }
  RemplaceIntervalle(position, 0, unites.data(), unites.size());
}

void ChaineN::VerifieDebordement(std::uint64_t debut, std::uint64_t n) const {
  std::uint64_t const longueur = Longueur();
  // A start equal to the length is refused even when n is 0; EnleveIntervalle and SousChaine
  // accept that case themselves before calling. This test also ensures that the subtraction below
  // does not wrap, and comparing n with what remains avoids overflow in debut + n.
  if (debut >= longueur) {
    exceptions::LanceIndexHorsBorne(debut, 0, longueur);
  }
  if (n > longueur - debut) {
    exceptions::LanceIndexHorsBorne(debut + n, 0, longueur);
  }
}

// Access.

std::uint64_t ChaineN::Longueur() const {
  return stockage ? stockage->longueur : 0;
}

bool ChaineN::EstVide() const {
  return Longueur() == 0;
}

unsigned short const* ChaineN::PreteUniCString() const {
  return Unites();
}

unsigned short ChaineN::operator[](unsigned long index) const {
  if (index >= Longueur()) {
    exceptions::LanceIndexHorsBorne(index, 0, Longueur());
  }
  return stockage->Unites()[index];
}

void ChaineN::MetsCarAIndex(unsigned short unite, unsigned long index) {
  // The read through operator[] checks the index before anything is written. Writing the unit that
  // is already there returns early, so a shared block is not duplicated for nothing.
  if ((*this)[index] == unite) {
    return;
  }
  Duplique();
  stockage->Unites()[index] = unite;
}

// Appending and prepending.

ChaineN& ChaineN::AjouteFin(unsigned short const* unites, unsigned long n) {
  RemplaceIntervalle(Longueur(), 0, unites, n);
  return *this;
}

ChaineN& ChaineN::AjouteFin(unsigned short const* unites) {
  if (unites) {
    AjouteFin(unites, LongueurUnitesTerminees(unites));
  }
  return *this;
}

ChaineN& ChaineN::AjouteFin(unsigned short unite) {
  return AjouteFin(&unite, 1);
}

ChaineN& ChaineN::AjouteFin(unsigned short unite, unsigned long n) {
  AjouteFin(std::vector<unsigned short>(n, unite).data(), n);
  return *this;
}

ChaineN& ChaineN::AjouteFin(char const* octets, eCodage codage, unsigned long n) {
  InsereOctets(Longueur(), octets, codage, n);
  return *this;
}

ChaineN& ChaineN::AjouteFin(char const* octets, eCodage codage) {
  if (octets) {
    InsereOctets(Longueur(), octets, codage, LongueurOctetsTermines(octets, codage));
  }
  return *this;
}

ChaineN& ChaineN::AjouteFin(ChaineN const& autre) {
  // An empty string takes over the other's block by assignment, without copying units. Otherwise
  // the units are appended; appending a string to itself also works, because RemplaceIntervalle
  // first copies units that come from its own block.
  if (EstVide()) {
    return *this = autre;
  }
  return AjouteFin(autre.Unites(), autre.Longueur());
}

ChaineN& ChaineN::AjouteDebut(unsigned short const* unites, unsigned long n) {
  RemplaceIntervalle(0, 0, unites, n);
  return *this;
}

ChaineN& ChaineN::AjouteDebut(unsigned short const* unites) {
  if (unites) {
    AjouteDebut(unites, LongueurUnitesTerminees(unites));
  }
  return *this;
}

ChaineN& ChaineN::AjouteDebut(unsigned short unite) {
  return AjouteDebut(&unite, 1);
}

ChaineN& ChaineN::AjouteDebut(char const* octets, eCodage codage, unsigned long n) {
  InsereOctets(0, octets, codage, n);
  return *this;
}

ChaineN& ChaineN::AjouteDebut(char const* octets, eCodage codage) {
  if (octets) {
    InsereOctets(0, octets, codage, LongueurOctetsTermines(octets, codage));
  }
  return *this;
}

ChaineN& ChaineN::AjouteDebut(ChaineN const& autre) {
  if (EstVide()) {
    return *this = autre;
  }
  return AjouteDebut(autre.Unites(), autre.Longueur());
}

ChaineN ChaineN::AjouteFin(unsigned short const* unites, unsigned long n) const {
  // Inside the lambda c is not const, so overload resolution picks the editing form. The const
  // forms below follow the same pattern and so keep no editing logic of their own.
  return Copie([&](ChaineN& c) { c.AjouteFin(unites, n); });
}
ChaineN ChaineN::AjouteFin(unsigned short const* unites) const {
  return Copie([&](ChaineN& c) { c.AjouteFin(unites); });
}
ChaineN ChaineN::AjouteFin(unsigned short unite) const {
  return Copie([&](ChaineN& c) { c.AjouteFin(unite); });
}
ChaineN ChaineN::AjouteFin(unsigned short unite, unsigned long n) const {
  return Copie([&](ChaineN& c) { c.AjouteFin(unite, n); });
}
ChaineN ChaineN::AjouteFin(char const* octets, eCodage codage, unsigned long n) const {
  return Copie([&](ChaineN& c) { c.AjouteFin(octets, codage, n); });
}
ChaineN ChaineN::AjouteFin(char const* octets, eCodage codage) const {
  return Copie([&](ChaineN& c) { c.AjouteFin(octets, codage); });
}
ChaineN ChaineN::AjouteFin(ChaineN const& autre) const {
  return Copie([&](ChaineN& c) { c.AjouteFin(autre); });
}
ChaineN ChaineN::AjouteDebut(unsigned short const* unites, unsigned long n) const {
  return Copie([&](ChaineN& c) { c.AjouteDebut(unites, n); });
}
ChaineN ChaineN::AjouteDebut(unsigned short const* unites) const {
  return Copie([&](ChaineN& c) { c.AjouteDebut(unites); });
}
ChaineN ChaineN::AjouteDebut(unsigned short unite) const {
  return Copie([&](ChaineN& c) { c.AjouteDebut(unite); });
}
ChaineN ChaineN::AjouteDebut(char const* octets, eCodage codage, unsigned long n) const {
  return Copie([&](ChaineN& c) { c.AjouteDebut(octets, codage, n); });
}
ChaineN ChaineN::AjouteDebut(char const* octets, eCodage codage) const {
  return Copie([&](ChaineN& c) { c.AjouteDebut(octets, codage); });
}
ChaineN ChaineN::AjouteDebut(ChaineN const& autre) const {
  return Copie([&](ChaineN& c) { c.AjouteDebut(autre); });
}

ChaineN operator+(ChaineN const& a, ChaineN const& b) {
  return a.AjouteFin(b);
}

// Removing and extracting.

ChaineN& ChaineN::EnleveIntervalle(unsigned long debut, unsigned long n) {
  // Removing nothing is accepted up to and including the end of the text, a position that
  // VerifieDebordement would refuse.
  if (n == 0 && debut <= Longueur()) {
    return *this;
  }
  VerifieDebordement(debut, n);
  RemplaceIntervalle(debut, n, nullptr, 0);
  return *this;
}

ChaineN& ChaineN::EnleveDebut(unsigned long n) {
  return EnleveIntervalle(0, n);
}

ChaineN& ChaineN::EnleveFin(unsigned long n) {
  // When n is larger than the length, the unsigned subtraction wraps to a huge start, which
  // VerifieDebordement then reports as out of range. With length 3 and n = 5 the start becomes
  // 2^64 - 2.
  return EnleveIntervalle(Longueur() - n, n);
}

ChaineN ChaineN::EnleveIntervalle(unsigned long debut, unsigned long n) const {
  return Copie([&](ChaineN& c) { c.EnleveIntervalle(debut, n); });
}
ChaineN ChaineN::EnleveDebut(unsigned long n) const {
  return Copie([&](ChaineN& c) { c.EnleveDebut(n); });
}
ChaineN ChaineN::EnleveFin(unsigned long n) const {
  return Copie([&](ChaineN& c) { c.EnleveFin(n); });
}

ChaineN ChaineN::SousChaine(unsigned long debut, unsigned long n) const {
  std::uint64_t const longueur = Longueur();
  if (n == 0 && debut <= longueur) {
    return kChaineNNulle;
  }
  // The whole text comes back as a copy that shares the block; a true part gets a block of its
  // own.
  if (debut == 0 && n == longueur) {
    return *this;
  }
  VerifieDebordement(debut, n);
  return ChaineN(Unites() + debut, n);
}

ChaineN ChaineN::SousChaine(unsigned long debut) const {
  return SousChaine(debut, Longueur() - debut);
}

// Replacing.

ChaineN& ChaineN::Remplace(unsigned long debut, unsigned long n, unsigned short unite) {
  VerifieDebordement(debut, n);
  RemplaceIntervalle(debut, n, &unite, 1);
  return *this;
}

ChaineN& ChaineN::Remplace(unsigned long debut, unsigned long n, ChaineN const& s) {
  VerifieDebordement(debut, n);
  RemplaceIntervalle(debut, n, s.Unites(), s.Longueur());
  return *this;
}

ChaineN& ChaineN::Remplace(ChaineN const& motif, ChaineN const& remplacement, unsigned int options,
                           unsigned long debut) {
  if (motif.EstVide()) {
    return *this;
  }
  // Occurrences found through a ligature are replaced over the units they really cover.
  std::vector<unsigned short> resultat;
  std::uint64_t lu = 0;
  std::uint64_t position = 0;
  std::uint64_t couverts = 0;
  bool trouve = false;
  // This pointer stays valid during the search because the string is not modified before Mets. The
  // result is built apart for that reason, and the replacement may then be this very string.
  unsigned short const* const texte = Unites();
  while (Cherche(motif, debut, options, position, couverts)) {
    trouve = true;
    resultat.insert(resultat.end(), texte + lu, texte + position);
    resultat.insert(resultat.end(), remplacement.Unites(), remplacement.Unites() + remplacement.Longueur());
    lu = position + couverts;
    // The search resumes behind the units just replaced and in the original text, so inserted text
    // is never searched again. Replacing "aa" by "b" in "aaa" finds position 0, resumes at 2 and
    // gives "ba".
    debut = lu;
  }
  if (!trouve) {
    return *this;
  }
  resultat.insert(resultat.end(), texte + lu, texte + Longueur());
  Mets(resultat.data(), resultat.size());
  return *this;
}

ChaineN& ChaineN::Remplace(unsigned short a, unsigned short b, unsigned int options, unsigned long debut) {
  unsigned long position = debut;
  while (Contient(a, &position, position, options)) {
    MetsCarAIndex(b, position);
    // Stepping past the unit just written is what ends the loop when b still equals a under the
    // options, as when a is replaced by A with case ignored.
    ++position;
  }
  return *this;
}

ChaineN& ChaineN::RemplaceMotEntier(ChaineN const& motif, ChaineN const& remplacement) {
  if (motif.EstVide()) {
    return *this;
  }
  // The replacement may be this very string.
  ChaineN const nouveau(remplacement);
  unsigned long position = 0;
  while (ContientMotEntier(motif, &position, position, 0)) {
    // The search runs with no options, so an occurrence covers exactly motif.Longueur() units.
    // Unlike Remplace, this edits the string in place, and the position then skips the inserted
    // text so that a replacement containing the motif is not replaced again.
    Remplace(position, motif.Longueur(), nouveau);
    position += nouveau.Longueur();
  }
  return *this;
}

ChaineN ChaineN::Remplace(unsigned long debut, unsigned long n, unsigned short unite) const {
  return Copie([&](ChaineN& c) { c.Remplace(debut, n, unite); });
}
ChaineN ChaineN::Remplace(unsigned long debut, unsigned long n, ChaineN const& s) const {
  return Copie([&](ChaineN& c) { c.Remplace(debut, n, s); });
}
ChaineN ChaineN::Remplace(ChaineN const& motif, ChaineN const& remplacement, unsigned int options,
                          unsigned long debut) const {
  return Copie([&](ChaineN& c) { c.Remplace(motif, remplacement, options, debut); });
}
ChaineN ChaineN::Remplace(unsigned short a, unsigned short b, unsigned int options, unsigned long debut) const {
  return Copie([&](ChaineN& c) { c.Remplace(a, b, options, debut); });
}
ChaineN ChaineN::RemplaceMotEntier(ChaineN const& motif, ChaineN const& remplacement) const {
  return Copie([&](ChaineN& c) { c.RemplaceMotEntier(motif, remplacement); });
}

// Comparing and searching.

bool ChaineN::UniCarEgalOption(unsigned short a, unsigned short b, unsigned int options) {
  // The same rules as UniChaine's; the ligature bit plays no part for single units.
  return UniChaine::UniCarEgalOption(a, b, options & (kIgnoreAccents | kIgnoreCasse | kEquivalenceTypographique));
}

std::int64_t ChaineN::Compare(ChaineN const& autre) const {
  if (!stockage) {
    return autre.stockage ? -1 : 0;
  }
  if (!autre.stockage) {
    return 1;
  }
  unsigned short const* a = Unites();
  unsigned short const* b = autre.Unites();
  for (;; ++a, ++b) {
    // Units are ordered by their numeric value, not by the rules of a language, so Z (90) comes
    // before a (97). When one text is the start of the other, its closing zero is the smaller
    // unit: "ab" comes before "abc".
    if (*a != *b) {
      return *a < *b ? -1 : 1;
    }
    if (*a == 0) {
      return 0;
    }
  }
}

// Answers how many units of this text the motif covers from debut, or kAucuneCorrespondance. The
// count may differ from the motif's length once ligatures are ignored, so callers must use it to
// find the end of the match. debut may equal the length, where an empty motif still matches.
std::uint64_t ChaineN::CouvreAuDebut(ChaineN const& motif, unsigned int options, std::uint64_t debut) const {
  std::uint64_t const longueur = Longueur();
  if (debut > longueur) {
    return kAucuneCorrespondance;
  }
  unsigned short const* const texte = Unites() ? Unites() + debut : nullptr;
  if (options & kIgnoreLigatures) {
    return ContientMalgrayLigature(texte, longueur - debut, motif.Unites(), motif.Longueur(), options);
  }
  if (motif.Longueur() > longueur - debut) {
    return kAucuneCorrespondance;
  }
  return UniCarPtrEgalOption(texte, motif.Unites(), motif.Longueur(), options) ? motif.Longueur()
                                                                               : kAucuneCorrespondance;
}

bool ChaineN::Cherche(ChaineN const& motif, std::uint64_t debut, unsigned int options, std::uint64_t& position,
                      std::uint64_t& couverts) const {
  // The start positions stop before the end of the text, so an empty motif is found at debut when
  // a unit stands there, but never in an empty text. On failure position keeps its value, while
  // couverts may have been overwritten.
  for (std::uint64_t p = debut; p < Longueur(); ++p) {
    couverts = CouvreAuDebut(motif, options, p);
    if (couverts != kAucuneCorrespondance) {
      position = p;
      return true;
    }
  }
  return false;
}

bool ChaineN::Egal(ChaineN const& autre, unsigned int options) const {
  if (options & kIgnoreLigatures) {
    // The walk is a prefix test, so equality also requires that it covered this whole text. "œuf"
    // against "oeuf" covers 3 units and the length is 3, hence equal although the lengths differ;
    // "œufs" against "oeuf" covers 3 of 4 and is not.
    return ContientMalgrayLigature(Unites(), Longueur(), autre.Unites(), autre.Longueur(), options) == Longueur();
  }
  return Longueur() == autre.Longueur() && UniCarPtrEgalOption(Unites(), autre.Unites(), Longueur(), options);
}

bool ChaineN::CommencePar(ChaineN const& motif, unsigned int options, unsigned long debut) const {
  return CouvreAuDebut(motif, options, debut) != kAucuneCorrespondance;
}

bool ChaineN::TerminePar(ChaineN const& motif, unsigned int options) const {
  if (options & kIgnoreLigatures) {
    return TermineParMalgrayLigature(Unites(), Longueur(), motif.Unites(), motif.Longueur(), options);
  }
  // The length test must come first: with a longer motif the subtraction below would wrap and the
  // comparison would read outside the block.
  return motif.Longueur() <= Longueur() &&
         UniCarPtrEgalOption(Unites() + (Longueur() - motif.Longueur()), motif.Unites(), motif.Longueur(), options);
}

bool ChaineN::Contient(ChaineN const& motif, unsigned long* position, unsigned long debut, unsigned int options) const {
  std::uint64_t trouve = 0;
  std::uint64_t couverts = 0;
  if (!Cherche(motif, debut, options, trouve, couverts)) {
    return false;
  }
  if (position) {
    *position = trouve;
  }
  return true;
}

bool ChaineN::Contient(unsigned short unite, unsigned long* position, unsigned long debut, unsigned int options) const {
  for (std::uint64_t p = debut; p < Longueur(); ++p) {
    if (UniCarEgalOption(Unites()[p], unite, options)) {
      if (position) {
        *position = p;
      }
      return true;
    }
  }
  return false;
}

bool ChaineN::ContientUnCarDe(ChaineN const& ensemble, unsigned long* position, unsigned long debut,
                              unsigned int options) const {
  // The outer loop runs over the text, so the position given is that of the first text unit found
  // in the set, whatever the order of the units in ensemble.
  for (std::uint64_t p = debut; p < Longueur(); ++p) {
    for (std::uint64_t k = 0; k < ensemble.Longueur(); ++k) {
      if (UniCarEgalOption(Unites()[p], ensemble.Unites()[k], options)) {
        if (position) {
          *position = p;
        }
        return true;
      }
    }
  }
  return false;
}

bool ChaineN::ContientMotEntier(ChaineN const& motif, unsigned long* position, unsigned long debut,
                                unsigned int options) const {
  // An empty motif has no first or last unit to stand as a word.
  if (motif.EstVide()) {
    return false;
  }
  unsigned short const premiere = motif.Unites()[0];
  unsigned short const derniere = motif.Unites()[motif.Longueur() - 1];
  std::uint64_t p = 0;
  std::uint64_t couverts = 0;
  // After a rejected occurrence the search restarts one unit further and not behind it, so
  // overlapping occurrences are tried too. For "chat" in "chaton chat", position 0 fails because
  // an o follows; position 7 ends with the text and passes if the space is flagged as a separator.
  for (std::uint64_t depart = debut; Cherche(motif, depart, options, p, couverts); depart = p + 1) {
    std::uint64_t const fin = p + couverts;
    // The start counts as a word limit at the beginning of the text, after a separator, or when
    // the motif itself begins with one. The end is judged the same way, and the test for the end
    // of the text comes before the read at fin.
    bool const debutMot = p == 0 || EstSeparateurMot(Unites()[p - 1]) || EstSeparateurMot(premiere);
    bool const finMot = fin == Longueur() || EstSeparateurMot(Unites()[fin]) || EstSeparateurMot(derniere);
    if (debutMot && finMot) {
      if (position) {
        *position = p;
      }
      return true;
    }
  }
  return false;
}

std::uint64_t ChaineN::LongueurPrefixeCommun(ChaineN const& autre) const {
  if (!stockage || !autre.stockage) {
    return 0;
  }
  std::uint64_t n = 0;
  // No length test is needed: a zero unit here stops the loop, and if the other text ends first,
  // its zero differs from the unit here. The count therefore also stops at a zero unit inside the
  // text.
  while (Unites()[n] != 0 && Unites()[n] == autre.Unites()[n]) {
    ++n;
  }
  return n;
}

std::uint64_t ChaineN::LongueurSuffixeCommun(ChaineN const& autre) const {
  if (!stockage || !autre.stockage) {
    return 0;
  }
  std::uint64_t n = 0;
  std::uint64_t const a = Longueur();
  std::uint64_t const b = autre.Longueur();
  // No zero unit marks the front of a block, so both lengths bound the walk. They also keep a
  // suffix from being counted beyond the shorter text.
  while (n < a && n < b && Unites()[a - 1 - n] == autre.Unites()[b - 1 - n]) {
    ++n;
  }
  return n;
}

std::uint64_t ChaineN::hash() const {
  // Starting from the length makes a string without a block and an emptied one both hash to 0. "A"
  // gives (1 << 4) ^ 0 ^ 65 = 81. The units enter unaltered, so strings that are equal only under
  // options such as ignored case may hash differently.
  std::uint64_t h = Longueur();
  for (std::uint64_t k = 0; k < Longueur(); ++k) {
    h = (h << 4) ^ (h >> 28) ^ Unites()[k];
  }
  return h;
}

// This string is the separator and goes between elements, not before the first or after the last:
// ", " with a, b and c gives "a, b, c". The result first shares the block of the first element,
// and copy on write leaves that element intact when more is appended.
ChaineN ChaineN::Joindre(std::vector<ChaineN> const& elements) const {
  ChaineN resultat;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    if (k > 0) {
      resultat.AjouteFin(*this);
    }
    resultat.AjouteFin(elements[k]);
  }
  return resultat;
}

ChaineN ChaineN::Joindre(ListeC<ChaineN> const& elements) const {
  std::vector<ChaineN> vecteur;
  for (auto const* noeud = elements.DonneTete(); noeud; noeud = noeud->suivant) {
    // Each copy put in the vector shares its block with the list's string, so gathering the
    // elements does not copy their text.
    vecteur.push_back(noeud->valeur);
  }
  return Joindre(vecteur);
}

ChaineN ChaineN::Joindre(ListeT<ChaineN, 2, 1, unsigned long> const& elements) const {
  std::vector<ChaineN> vecteur;
  for (auto iterateur = elements.DonneIterateur(); !iterateur.EstALaFin(); iterateur.Avance()) {
    vecteur.push_back(iterateur.Objet());
  }
  return Joindre(vecteur);
}

// constinit requires initialisation at compile time, so static objects in other source files can
// use this value during their own construction, whatever the order in which those files are
// initialised.
constinit const ChaineN kChaineNNulle;

}  // namespace ulx

// Conversions with UniChaine.

UniChaine::UniChaine(ulx::ChaineN const& chaine) : UniChaine(chaine.PreteUTF8(), kCodageUTF8, -1) {}

UniChaine T(ulx::ChaineN const& chaine) {
  return UniChaine(chaine.PreteUniCString(), static_cast<int>(chaine.Longueur()));
}

ulx::ChaineN T(UniChaine const& chaine) {
  // Every unit, a zero unit inside the text too: the lent UTF-16 form would stop there.
  QString const texte = chaine;
  // The pointer from utf16() belongs to the named QString, which must live until the constructor
  // has copied the units. The size is passed along so that the copy does not stop at an inner
  // zero.
  return ulx::ChaineN(reinterpret_cast<unsigned short const*>(texte.utf16()), static_cast<unsigned long>(texte.size()));
}

// Both UTF-16 byte orders map to the single UTF-16 value of UniChaine, so converting there and
// back turns kCodageUTF16BE into kCodageUTF16LE. A value without a case becomes UTF-8.
UniChaine::eCodage T(ulx::ChaineN::eCodage codage) {
  switch (codage) {
    case ulx::ChaineN::kCodageMacRoman:
      return UniChaine::kCodageMacRoman;
    case ulx::ChaineN::kCodageLatin9:
      return UniChaine::kCodageLatin9;
    case ulx::ChaineN::kCodageWinLatin1:
      return UniChaine::kCodageWinLatin1;
    case ulx::ChaineN::kCodageDOS:
      return UniChaine::kCodageDOS;
    case ulx::ChaineN::kCodageUTF16LE:
    case ulx::ChaineN::kCodageUTF16BE:
      return UniChaine::kCodageUTF16;
    default:
      return UniChaine::kCodageUTF8;
  }
}

// UTF-16 comes out as little-endian, the coding that InsereOctets copies without a converter. As
// in the other direction, a value without a case becomes UTF-8.
ulx::ChaineN::eCodage T(UniChaine::eCodage codage) {
  switch (codage) {
    case UniChaine::kCodageMacRoman:
      return ulx::ChaineN::kCodageMacRoman;
    case UniChaine::kCodageLatin9:
      return ulx::ChaineN::kCodageLatin9;
    case UniChaine::kCodageWinLatin1:
      return ulx::ChaineN::kCodageWinLatin1;
    case UniChaine::kCodageUTF16:
      return ulx::ChaineN::kCodageUTF16LE;
    case UniChaine::kCodageDOS:
      return ulx::ChaineN::kCodageDOS;
    default:
      return ulx::ChaineN::kCodageUTF8;
  }
}
