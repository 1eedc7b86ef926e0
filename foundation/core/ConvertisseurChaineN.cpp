// ConvertisseurChaineN: the converters of each coding and the process-wide objects that
// serve them.
#include "ConvertisseurChaineN.h"

#include <atomic>
#include <vector>

#include "Flux.h"
#include "ULXExceptions.h"

namespace ulx {

namespace {

constexpr unsigned char kOctetInconnu = '?';
// First unit that no longer fits in one UTF-8 byte; the next limit is the first that no longer
// fits in two. TailleUniCarConverti and ConvertiUniCar must test the same limits, or announced
// sizes and written bytes would disagree.
constexpr unsigned int kLimiteUnOctet = 0x80;
constexpr unsigned int kLimiteDeuxOctets = 0x800;
// The lead markers serve twice: as bits set when encoding and as thresholds that give the sequence
// length when decoding.
constexpr unsigned char kTeteTroisOctets = 0xE0;
constexpr unsigned char kTeteDeuxOctets = 0xC0;
constexpr unsigned char kSuite = 0x80;
constexpr unsigned char kMasqueSuite = 0x3F;

// The bytes of the UTF-8 unit that the lead byte starts; a sequence cut short by the end
// of the bytes takes its lead byte alone.
unsigned long LongueurSequenceUTF8(unsigned char tete, unsigned long reste) {
  // The longer form is tested first because its lead bytes also pass the two-byte threshold. A
  // byte from 0x80 to 0xBF in lead position counts as a sequence of one.
  unsigned long const longueur = tete >= kTeteTroisOctets ? 3 : tete >= kTeteDeuxOctets ? 2 : 1;
  // With E2 82 left, 3 exceeds 2, so the answer is 1 and 0xE2 becomes a unit by itself. The result
  // is at least 1, which keeps the caller's loop advancing.
  return longueur <= reste ? longueur : 1;
}

unsigned short DecodeUTF8(unsigned char const* octets, unsigned long longueur) {
  switch (longueur) {
    case 3:
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C, that is 0x20AC.
      return static_cast<unsigned short>(((octets[0] & 0x0F) << 12) | ((octets[1] & kMasqueSuite) << 6) |
                                         (octets[2] & kMasqueSuite));
    case 2:
      return static_cast<unsigned short>(((octets[0] & 0x1F) << 6) | (octets[1] & kMasqueSuite));
    default:
      return octets[0];
  }
}

// Created once; a thread that loses the race to create one deletes its own.
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNUTF8{nullptr};
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNUTF16LE{nullptr};
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNUTF16BE{nullptr};
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNMacRoman{nullptr};
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNWinLatin1{nullptr};
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNLatin9{nullptr};
std::atomic<ConvertisseurChaineN*> kConvertisseurChaineNDOS{nullptr};

template <typename Type>
ConvertisseurChaineN const& DonneOuCree(std::atomic<ConvertisseurChaineN*>& place) {
  // The acquire load pairs with the release in the exchange below, so a thread that sees the
  // pointer also sees the finished object.
  ConvertisseurChaineN* existant = place.load(std::memory_order_acquire);
  if (existant) {
    return *existant;
  }
  auto* const nouveau = new Type;
  // A failed exchange stores the winner's pointer in existant, which is why the last line can
  // dereference it.
  if (place.compare_exchange_strong(existant, nouveau, std::memory_order_acq_rel)) {
    return *nouveau;
  }
  delete nouveau;
  return *existant;
}

}  // namespace

ConvertisseurChaineN const& ConvertisseurPourCodage(ChaineN::eCodage codage) {
  switch (codage) {
    case ChaineN::kCodageLatin9:
      return DonneOuCree<ConvertisseurChaineNLatin9>(kConvertisseurChaineNLatin9);
    case ChaineN::kCodageWinLatin1:
      return DonneOuCree<ConvertisseurChaineNWinLatin1>(kConvertisseurChaineNWinLatin1);
    case ChaineN::kCodageDOS:
      return DonneOuCree<ConvertisseurChaineNDOS>(kConvertisseurChaineNDOS);
    case ChaineN::kCodageUTF8:
      return DonneOuCree<ConvertisseurChaineNUTF8>(kConvertisseurChaineNUTF8);
    case ChaineN::kCodageUTF16LE:
      return DonneOuCree<ConvertisseurChaineNUTF16LE>(kConvertisseurChaineNUTF16LE);
    case ChaineN::kCodageUTF16BE:
      return DonneOuCree<ConvertisseurChaineNUTF16BE>(kConvertisseurChaineNUTF16BE);
    default:
      return DonneOuCree<ConvertisseurChaineNMacRoman>(kConvertisseurChaineNMacRoman);
  }
}

// Callers must have finished with every converter reference before this runs. Each slot goes back
// to null, so a later request creates a new object.
void ChaineN::LibereConvertisseurPourCodage() {
  for (auto* place : {&kConvertisseurChaineNUTF8, &kConvertisseurChaineNUTF16BE, &kConvertisseurChaineNUTF16LE,
                      &kConvertisseurChaineNMacRoman, &kConvertisseurChaineNWinLatin1, &kConvertisseurChaineNLatin9,
                      &kConvertisseurChaineNDOS}) {
    delete place->exchange(nullptr);
  }
}

void ConvertisseurChaineN::DeConv(ChaineN& chaine, FluxEntree& flux) const {
  // Donne answers 0 on an exhausted stream, which a decoder could pass on as the terminator; this
  // test keeps a missing text from reading as an empty one.
  if (flux.EstALaFin()) {
    throw exceptions::OperationInvalide();
  }
  // Units gather here first, so an exception midway leaves chaine untouched.
  std::vector<unsigned short> unites;
  for (;;) {
    unsigned short unite = 0;
    DeConvertiUniCar(&unite, flux);
    if (unite == 0) {
      break;
    }
    // Tested after the zero check, so the terminator may be the stream's last unit, but any other
    // unit must be followed by more bytes.
    if (flux.EstALaFin()) {
      throw exceptions::OperationInvalide();
    }
    unites.push_back(unite);
  }
  chaine.AjouteFin(unites.data(), unites.size());
}

std::uint64_t ConvertisseurChaineNUTF8::TailleUniCarConverti(unsigned short unite) const {
  return unite < kLimiteUnOctet ? 1 : unite < kLimiteDeuxOctets ? 2 : 3;
}

std::uint64_t ConvertisseurChaineNUTF8::ConvertiUniCar(unsigned short unite, char* octets) const {
  auto* const sortie = reinterpret_cast<unsigned char*>(octets);
  if (unite < kLimiteUnOctet) {
    sortie[0] = static_cast<unsigned char>(unite);
    return 1;
  }
  if (unite < kLimiteDeuxOctets) {
    // 0xE9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    sortie[0] = static_cast<unsigned char>(kTeteDeuxOctets | (unite >> 6));
    sortie[1] = static_cast<unsigned char>(kSuite | (unite & kMasqueSuite));
    return 2;
  }
  sortie[0] = static_cast<unsigned char>(kTeteTroisOctets | (unite >> 12));
  sortie[1] = static_cast<unsigned char>(kSuite | ((unite >> 6) & kMasqueSuite));
  sortie[2] = static_cast<unsigned char>(kSuite | (unite & kMasqueSuite));
  return 3;
}

void ConvertisseurChaineNUTF8::ConvertiUniCar(unsigned short unite, FluxSortie& flux) const {
  // Three bytes suffice, since a 16-bit unit never takes more.
  char octets[3];
  auto const n = ConvertiUniCar(unite, octets);
  for (std::uint64_t i = 0; i < n; ++i) {
    flux.Mets(static_cast<unsigned char>(octets[i]));
  }
}

std::uint64_t ConvertisseurChaineNUTF8::TailleChaineDeConvertie(char const* octets, unsigned long n) const {
  std::uint64_t unites = 0;
  // Steps by the same length rule as DeConvertiUniCar, so the count matches what decoding yields:
  // 41 C3 A9 gives 2.
  for (unsigned long i = 0; i < n; ++unites) {
    i += LongueurSequenceUTF8(static_cast<unsigned char>(octets[i]), n - i);
  }
  return unites;
}

std::uint64_t ConvertisseurChaineNUTF8::DeConvertiUniCar(unsigned short* unite, char const* octets,
                                                         unsigned long reste) const {
  auto const* const entree = reinterpret_cast<unsigned char const*>(octets);
  unsigned long const longueur = LongueurSequenceUTF8(entree[0], reste);
  *unite = DecodeUTF8(entree, longueur);
  return longueur;
}

void ConvertisseurChaineNUTF8::DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const {
  unsigned char octets[3] = {flux.Donne()};
  // The stream's remaining length is unknown, so 3 is passed to get the full length; a cut
  // sequence then throws instead of falling back to its lead byte.
  unsigned long const longueur = LongueurSequenceUTF8(octets[0], 3);
  for (unsigned long i = 1; i < longueur; ++i) {
    // Checked before each read, because the 0 that Donne gives at the end would otherwise be taken
    // for a real byte.
    if (flux.EstALaFin()) {
      throw exceptions::OperationInvalide();
    }
    octets[i] = flux.Donne();
  }
  *unite = DecodeUTF8(octets, longueur);
}

std::uint64_t ConvertisseurChaineNUTF16::TailleUniCarConverti(unsigned short) const {
  return 2;
}

std::uint64_t ConvertisseurChaineNUTF16::ConvertiUniCar(unsigned short unite, char* octets) const {
  auto const fort = static_cast<char>(unite >> 8);
  auto const faible = static_cast<char>(unite & 0xFF);
  // 0x20AC is written 20 AC in big-endian order and AC 20 in little-endian order.
  octets[0] = grandBoutiste ? fort : faible;
  octets[1] = grandBoutiste ? faible : fort;
  return 2;
}

void ConvertisseurChaineNUTF16::ConvertiUniCar(unsigned short unite, FluxSortie& flux) const {
  char octets[2];
  ConvertiUniCar(unite, octets);
  flux.Mets(reinterpret_cast<unsigned char const*>(octets), 2);
}

std::uint64_t ConvertisseurChaineNUTF16::TailleChaineDeConvertie(char const*, unsigned long n) const {
  return n;
}

std::uint64_t ConvertisseurChaineNUTF16::DeConvertiUniCar(unsigned short* unite, char const* octets,
                                                          unsigned long) const {
  // Going through unsigned char prevents sign extension, which would fill the high bits for bytes
  // from 0x80 up.
  auto const premier = static_cast<unsigned char>(octets[0]);
  auto const second = static_cast<unsigned char>(octets[1]);
  *unite = static_cast<unsigned short>(grandBoutiste ? (premier << 8) | second : (second << 8) | premier);
  return 2;
}

void ConvertisseurChaineNUTF16::DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const {
  unsigned char octets[2];
  // A single leftover byte counts as a truncated unit and throws, as does an empty stream.
  if (flux.Donne(2, octets) != 2) {
    throw exceptions::OperationInvalide();
  }
  DeConvertiUniCar(unite, reinterpret_cast<char const*>(octets), 2);
}

std::uint64_t ConvertisseurChaineNCodageUnOctet::TailleUniCarConverti(unsigned short) const {
  return 1;
}

std::uint64_t ConvertisseurChaineNCodageUnOctet::ConvertiUniCar(unsigned short unite, char* octets) const {
  int const octet = codage.DonneOctet(unite);
  // Byte 0 is a valid answer, so only a negative result selects the replacement, and such a unit
  // reads back as '?'.
  octets[0] = static_cast<char>(octet >= 0 ? octet : kOctetInconnu);
  return 1;
}

void ConvertisseurChaineNCodageUnOctet::ConvertiUniCar(unsigned short unite, FluxSortie& flux) const {
  char octet;
  ConvertiUniCar(unite, &octet);
  flux.Mets(static_cast<unsigned char>(octet));
}

std::uint64_t ConvertisseurChaineNCodageUnOctet::TailleChaineDeConvertie(char const*, unsigned long n) const {
  return n;
}

std::uint64_t ConvertisseurChaineNCodageUnOctet::DeConvertiUniCar(unsigned short* unite, char const* octets,
                                                                  unsigned long) const {
  *unite = codage.DonneUnite(static_cast<unsigned char>(octets[0]));
  return 1;
}

void ConvertisseurChaineNCodageUnOctet::DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const {
  *unite = codage.DonneUnite(flux.Donne());
}

}  // namespace ulx
