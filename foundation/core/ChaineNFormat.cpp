// ChaineN: number texts, formatting, the lent byte forms, streams, percent escaping, number
// parsing and the transforms by the character table.
#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ChaineN.h"
#include "ConvertisseurChaineN.h"
#include "Flux.h"
#include "UniCaractere.h"

namespace ulx {

namespace {

// Indexed by a digit's value from 0 to 15. Number texts and percent escapes share it, so
// hexadecimal digits come out in capitals everywhere, for %x as for %X.
constexpr char kChiffres[] = "0123456789ABCDEF";
constexpr unsigned long kBaseDecimale = 10;
constexpr unsigned long kBaseHexadecimale = 16;
constexpr unsigned long kBaseMin = 2;
// A number text is built right to left in this many units: any 64-bit value in base 2 with its sign.
constexpr std::size_t kTailleTamponNombre = 100;
// Beyond this many decimals the scaled fraction no longer fits 64 bits: the rest are zeros.
constexpr unsigned long kDecimalesMax = 19;
constexpr unsigned long kDecimalesParDefaut = 10;
constexpr std::size_t kTailleTamponLigature = 10;
constexpr unsigned short kPourcent = '%';
constexpr unsigned short kEspace = ' ';

ChaineN const kChaineNZeroX("0x", ChaineN::kCodageUTF8);
// The percent sign is absent on purpose of the escaping: a literal one becomes %25 unless the
// caller permits it.
ChaineN const kCaracteresRFC2396Acceptes(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789;/?:@&=+$,[]-_.!~*'()", ChaineN::kCodageUTF8);

// The unit is the index, without a range test, so the table needs an entry for every 16-bit value.
InfoUniCaractere const& Info(unsigned short unite) {
  return gInfoUniCaractere[unite];
}

bool EstBlanc(unsigned short unite) {
  return Info(unite).drapeaux[0] & kBlanc;
}

// The digits of the magnitude, the sign before them, padded to the width: zeros go after
// the sign, and a text aligned left is padded with spaces so that its value stays.
ChaineN TexteNombre(bool negatif, std::uint64_t magnitude, unsigned long base, unsigned long largeur, bool zeros,
                    bool gauche) {
  // A base outside 2 to 16 falls back to decimal instead of failing; this also keeps the division
  // below from meeting a base of 0 and the digit index within kChiffres.
  if (base < kBaseMin || base > kBaseHexadecimale) {
    base = kBaseDecimale;
  }
  unsigned short tampon[kTailleTamponNombre];
  std::size_t debut = kTailleTamponNombre;
  // The body runs once before the test, so a magnitude of 0 still gives the digit "0".
  do {
    tampon[--debut] = static_cast<unsigned short>(kChiffres[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  std::size_t const chiffres = kTailleTamponNombre - debut;
  std::size_t const longueur = chiffres + (negatif ? 1 : 0);
  ChaineN texte;
  // The sign counts in the width. For -42 in width 6, longueur is 3 and remplissage 3: the result
  // is "   -42", "-00042" with zeros, or "-42   " aligned left. The comparison comes first because
  // the unsigned subtraction would wrap for a text wider than the width. Padding goes to the
  // string and not to tampon, so the width is not bound by the buffer's size.
  std::uint64_t const remplissage = largeur > longueur ? largeur - longueur : 0;
  bool const avecZeros = zeros && !gauche;
  if (remplissage > 0 && !gauche && !avecZeros) {
    texte.AjouteFin(kEspace, remplissage);
  }
  if (negatif) {
    texte.AjouteFin(static_cast<unsigned short>('-'));
  }
  if (remplissage > 0 && avecZeros) {
    texte.AjouteFin(static_cast<unsigned short>('0'), remplissage);
  }
  texte.AjouteFin(tampon + debut, chiffres);
  if (remplissage > 0 && gauche) {
    texte.AjouteFin(kEspace, remplissage);
  }
  return texte;
}

// For -5 the conversion gives 2^64 - 5, and subtracting that from 0 wraps round to 5. Negating the
// signed value itself would overflow for the lowest value of its type.
template <typename Signe>
std::uint64_t Magnitude(Signe valeur) {
  // Through unsigned arithmetic, so that the most negative value has its magnitude too.
  return valeur < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(valeur) : static_cast<std::uint64_t>(valeur);
}

}  // namespace

// Number texts.

ChaineN::ChaineN(int valeur, unsigned long base, unsigned long largeur, bool zeros, bool gauche)
    : ChaineN(TexteNombre(valeur < 0, Magnitude(valeur), base, largeur, zeros, gauche)) {}

ChaineN::ChaineN(unsigned int valeur, unsigned long base, unsigned long largeur, bool zeros, bool gauche)
    : ChaineN(TexteNombre(false, valeur, base, largeur, zeros, gauche)) {}

ChaineN::ChaineN(long valeur, unsigned long base, unsigned long largeur, bool zeros, bool gauche)
    : ChaineN(TexteNombre(valeur < 0, Magnitude(valeur), base, largeur, zeros, gauche)) {}

ChaineN::ChaineN(unsigned long valeur, unsigned long base, unsigned long largeur, bool zeros, bool gauche)
    : ChaineN(TexteNombre(false, valeur, base, largeur, zeros, gauche)) {}

ChaineN::ChaineN(long long valeur, unsigned long base, unsigned long largeur, bool zeros, bool gauche)
    : ChaineN(TexteNombre(valeur < 0, Magnitude(valeur), base, largeur, zeros, gauche)) {}

ChaineN::ChaineN(unsigned long long valeur, unsigned long base, unsigned long largeur, bool zeros, bool gauche)
    : ChaineN(TexteNombre(false, valeur, base, largeur, zeros, gauche)) {}

ChaineN::ChaineN(double valeur, unsigned long decimales) {
  bool const negatif = valeur < 0;
  // NaN counts as 0, its fraction too, and a magnitude beyond 64 bits as the largest one.
  double const magnitude = std::isnan(valeur) ? 0.0 : std::fabs(valeur);
  constexpr double kDeuxPuissance64 = 18446744073709551616.0;
  double const entiere = std::floor(magnitude);
  std::uint64_t const partieEntiere =
      entiere >= kDeuxPuissance64 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(entiere);
  if (negatif) {
    AjouteFin(static_cast<unsigned short>('-'));
  }
  AjouteFin(TexteNombre(false, partieEntiere, kBaseDecimale, 0, false, false));
  if (decimales == 0) {
    return;
  }
  unsigned long const calculees = std::min(decimales, kDecimalesMax);
  // One product by the exact power of ten: 0.29 with 2 decimals gives 28.999…, so 0.28.
  double echelle = 1;
  for (unsigned long k = 0; k < calculees; ++k) {
    echelle *= 10;
  }
  double const fraction = (entiere >= kDeuxPuissance64 ? 0.0 : magnitude - entiere) * echelle;
  AjouteFin(static_cast<unsigned short>('.'));
  AjouteFin(
      TexteNombre(false, static_cast<std::uint64_t>(std::floor(fraction)), kBaseDecimale, calculees, true, false));
  AjouteFin(static_cast<unsigned short>('0'), decimales - calculees);
}

// Formatting.

ChaineN::ChaineN(eCodage codage, char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Decoding comes first because vFormat reads 16-bit units, so the format may hold any character
  // of its coding.
  vFormat(ChaineN(format, codage), arguments);
  va_end(arguments);
}

// The format is a ChaineN already, so no coding is needed. The arguments after it are not checked:
// their types must match the conversions that vFormat reads.
ChaineN& ChaineN::Format(ChaineN format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vFormat(format, arguments);
  va_end(arguments);
  return *this;
}

// Reads the format once from left to right: percent sign, optional l, optional minus, zeros, width
// or star, then the conversion letter. The l must come straight after the percent sign, as in
// "%l08x". The format is taken by value, so this string can be its own format although it is
// emptied first; a %s argument pointing to this string, however, sees only what has been written
// so far.
ChaineN& ChaineN::vFormat(ChaineN format, va_list arguments) {
  Vide();
  std::uint64_t const n = format.Longueur();
  unsigned short const* const unites = format.PreteUniCString();
  std::uint64_t i = 0;
  // Answers 0 at the end of the format, so the tests below can look ahead without checking the
  // bound themselves.
  auto const suivante = [&]() -> unsigned short { return i < n ? unites[i] : 0; };
  while (i < n) {
    unsigned short const unite = unites[i++];
    if (unite != kPourcent) {
      AjouteFin(unite);
      continue;
    }
    // A percent sign with nothing after it ends the formatting and is dropped: "100%" gives "100".
    if (suivante() == 0) {
      return *this;
    }
    if (suivante() == kPourcent) {
      AjouteFin(kPourcent);
      ++i;
      continue;
    }
    bool const long64 = suivante() == 'l';
    if (long64) {
      ++i;
    }
    bool gauche = false;
    bool zeros = false;
    bool avecLargeur = false;
    unsigned long largeur = 0;
    if (suivante() == '-') {
      gauche = true;
      ++i;
    }
    while (suivante() == '0') {
      zeros = true;
      ++i;
    }
    while (suivante() >= '0' && suivante() <= '9') {
      largeur = largeur * 10 + (suivante() - '0');
      avecLargeur = true;
      ++i;
    }
    // The width comes from an int argument taken before the value itself. A negative one means
    // left alignment, so -6 gives width 6 aligned left; it replaces a minus, zeros or width
    // written before the star.
    if (suivante() == '*') {
      int const valeur = va_arg(arguments, int);
      largeur = static_cast<unsigned long>(Magnitude(valeur));
      gauche = valeur < 0;
      zeros = false;
      avecLargeur = true;
      ++i;
    }
    // A format that stops before its conversion letter, such as "%5", keeps the text made so far
    // and takes no further argument.
    if (i >= n) {
      return *this;
    }
    switch (unites[i++]) {
      case 's': {
        auto const* const texte = va_arg(arguments, ChaineN const*);
        // A null pointer counts as an empty text but is still padded. The local copy keeps the
        // argument's text steady while this string grows, even when both are the same object.
        ChaineN const valeur = texte ? *texte : kChaineNNulle;
        std::uint64_t const remplissage = largeur > valeur.Longueur() ? largeur - valeur.Longueur() : 0;
        if (!gauche) {
          AjouteFin(kEspace, remplissage);
        }
        AjouteFin(valeur);
        if (gauche) {
          AjouteFin(kEspace, remplissage);
        }
        break;
      }
      case 'd':
      case 'u':
      case 'x':
      case 'X': {
        unsigned long const base = (unites[i - 1] == 'x' || unites[i - 1] == 'X') ? kBaseHexadecimale : kBaseDecimale;
        // The type read must be the one passed, or the later arguments are read wrongly too: 64
        // bits unsigned after l, a plain int otherwise.
        if (long64) {
          AjouteFin(ChaineN(va_arg(arguments, unsigned long long), base, largeur, zeros, gauche));
        } else {
          AjouteFin(ChaineN(va_arg(arguments, int), base, largeur, zeros, gauche));
        }
        break;
      }
      case 'f':
        // Here the number after the percent sign is the count of decimals, not a width: "%2f"
        // gives 2 decimals, "%0f" none, and a bare "%f" takes the default.
        AjouteFin(ChaineN(va_arg(arguments, double), avecLargeur || zeros ? largeur : kDecimalesParDefaut));
        break;
      case 'p':
        AjouteFin(kChaineNZeroX);
        AjouteFin(ChaineN(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(arguments, void*))),
                          kBaseHexadecimale));
        break;
      case 'c':
        AjouteFin(static_cast<unsigned short>(va_arg(arguments, int)));
        break;
      // An unknown letter is skipped, writes nothing and takes no argument.
      default:
        break;
    }
  }
  return *this;
}

// Byte texts and streams.

char* ChaineN::PreteCString(eCodage codage, unsigned long taille, char* tampon) const {
  ConvertisseurChaineN const& convertisseur = ConvertisseurPourCodage(codage);
  std::uint64_t const zero = convertisseur.TailleUniCarConverti(0);
  std::uint64_t budget = 0;
  char* destination = tampon;
  // The caller's buffer serves only with a size other than 0; a buffer with size 0 is left
  // untouched and the lent copy is answered, so callers must use the returned pointer.
  if (tampon && taille != 0) {
    if (taille < zero) {
      tampon[0] = 0;
      return tampon;
    }
    // Room for the zero unit is set aside first, so a cut text still ends properly. In UTF-8 with
    // a size of 5, "abcé" has 4 bytes to fill: the letters take 3, "é" would need 2 more, so the
    // result is "abc".
    budget = taille - zero;
  } else {
    for (std::uint64_t k = 0; k < Longueur(); ++k) {
      budget += convertisseur.TailleUniCarConverti(PreteUniCString()[k]);
    }
    // Replaces the copy lent before, whose pointer dies here. PreteUTF8, PreteMacRoman,
    // DonneEntier, DonneDouble and the stream operator can all come this way, so an earlier loan
    // must be copied if it is to outlive them.
    copieEncodee = std::make_unique<char[]>(budget + zero);
    destination = copieEncodee.get();
  }
  std::uint64_t ecrits = 0;
  for (std::uint64_t k = 0; k < Longueur(); ++k) {
    unsigned short const unite = PreteUniCString()[k];
    if (ecrits + convertisseur.TailleUniCarConverti(unite) > budget) {
      break;
    }
    ecrits += convertisseur.ConvertiUniCar(unite, destination + ecrits);
  }
  convertisseur.ConvertiUniCar(0, destination + ecrits);
  return destination;
}

char* ChaineN::PreteUTF8(unsigned long taille, char* tampon) const {
  return PreteCString(kCodageUTF8, taille, tampon);
}

char* ChaineN::PreteMacRoman(unsigned long taille, char* tampon) const {
  return PreteCString(kCodageMacRoman, taille, tampon);
}

std::ostream& operator<<(std::ostream& flux, ChaineN const& chaine) {
  return flux << chaine.PreteUTF8();
}

std::uint64_t ChaineN::Ecris(FluxSortie& flux, eCodage codage) const {
  std::uint64_t const position = flux.DonnePosition();
  // In the coding asked for, with that coding's zero unit, so that Lis reads it back.
  ConvertisseurChaineN const& convertisseur = ConvertisseurPourCodage(codage);
  for (std::uint64_t k = 0; k < Longueur(); ++k) {
    convertisseur.ConvertiUniCar(PreteUniCString()[k], flux);
  }
  convertisseur.ConvertiUniCar(0, flux);
  return position;
}

std::uint64_t ChaineN::Ecris(FluxSortie& flux) const {
  return Ecris(flux, kCodageUTF8);
}

void ChaineN::Lis(FluxEntree& flux, eCodage codage) {
  Vide();
  ConvertisseurPourCodage(codage).DeConv(*this, flux);
}

void ChaineN::Lis(FluxEntree& flux) {
  Lis(flux, kCodageUTF8);
}

// Percent escaping.

ChaineN ChaineN::DonneChaineEchappayPourcent(ChaineN const& permis, ChaineN const& forces) const {
  if (EstVide()) {
    return kChaineNNulle;
  }
  ConvertisseurChaineN const& utf8 = ConvertisseurPourCodage(kCodageUTF8);
  ChaineN resultat;
  for (std::uint64_t k = 0; k < Longueur(); ++k) {
    unsigned short const unite = PreteUniCString()[k];
    // The forced set wins over both others: a unit in forces is escaped even if permis or the
    // accepted characters hold it.
    if (!forces.Contient(unite) && (permis.Contient(unite) || kCaracteresRFC2396Acceptes.Contient(unite))) {
      resultat.AjouteFin(unite);
      continue;
    }
    // One 16-bit unit takes at most 3 bytes in UTF-8.
    char octets[3];
    auto const nombre = utf8.ConvertiUniCar(unite, octets);
    for (std::uint64_t b = 0; b < nombre; ++b) {
      // Without the unsigned cast, a byte from 0x80 up could be negative and index before
      // kChiffres. For "é" the bytes C3 and A9 give "%C3%A9".
      auto const octet = static_cast<unsigned char>(octets[b]);
      resultat.AjouteFin(kPourcent);
      resultat.AjouteFin(static_cast<unsigned short>(kChiffres[octet >> 4]));
      resultat.AjouteFin(static_cast<unsigned short>(kChiffres[octet & 0x0F]));
    }
  }
  return resultat;
}

ChaineN ChaineN::DonneChaineDesechappeePourcent() const {
  if (EstVide()) {
    return kChaineNNulle;
  }
  // The bytes are gathered first and decoded together, because one character may be spread over
  // several escapes: "%C3%A9" gives 195 and 169, which only as a pair make "é".
  std::string octets;
  std::uint64_t const n = Longueur();
  unsigned short const* const unites = PreteUniCString();
  for (std::uint64_t i = 0; i < n;) {
    // An escape needs two units after the percent sign; a sign nearer the end stays as plain text.
    if (unites[i] == kPourcent && i + 2 < n) {
      octets.push_back(static_cast<char>(16 * HexAEntier(unites[i + 1]) + HexAEntier(unites[i + 2])));
      i += 3;
    } else {
      octets.push_back(static_cast<char>(unites[i] & 0xFF));
      ++i;
    }
  }
  return ChaineN(octets.data(), kCodageUTF8, octets.size());
}

int HexAEntier(unsigned short unite) {
  if (unite >= '0' && unite <= '9') {
    return unite - '0';
  }
  if (unite >= 'A' && unite <= 'F') {
    return unite - 'A' + 10;
  }
  if (unite >= 'a' && unite <= 'f') {
    return unite - 'a' + 10;
  }
  return 0;
}

int ChaineN::DonneEntier() const {
  // As atoi, without its undefined result on overflow.
  return static_cast<int>(std::strtol(PreteMacRoman(), nullptr, 10));
}

double ChaineN::DonneDouble() const {
  // Reads the number at the start of the text and ignores what follows it; 0 without one. The
  // decimal separator is that of the C locale in force.
  return std::strtod(PreteMacRoman(), nullptr);
}

// Transforms.

template <typename Transformation>
ChaineN& ChaineN::TransformeUnites(Transformation transformation) {
  // Each unit is replaced by exactly one, so the length stays. The pointer is asked for anew at
  // each step, since the first write to a shared block moves this string to a block of its own.
  for (std::uint64_t k = 0; k < Longueur(); ++k) {
    MetsCarAIndex(transformation(PreteUniCString()[k]), k);
  }
  return *this;
}

ChaineN& ChaineN::Desaccentue() {
  return TransformeUnites([](unsigned short u) { return Info(u).base; });
}

ChaineN& ChaineN::Majusculise() {
  return TransformeUnites([](unsigned short u) { return Info(u).majuscule; });
}

ChaineN& ChaineN::Minusculise() {
  return TransformeUnites([](unsigned short u) { return Info(u).minuscule; });
}

ChaineN& ChaineN::MinusculiseSansAccent() {
  // Two lookups in order: the base of the unit first, then the lower case of that base.
  return TransformeUnites([](unsigned short u) { return Info(Info(u).base).minuscule; });
}

ChaineN& ChaineN::MajusculisePremiereLettre() {
  if (!EstVide()) {
    MetsCarAIndex(Info((*this)[0]).majuscule, 0);
  }
  return *this;
}

ChaineN& ChaineN::MinusculisePremiereLettre() {
  if (!EstVide()) {
    MetsCarAIndex(Info((*this)[0]).minuscule, 0);
  }
  return *this;
}

ChaineN& ChaineN::NettoieBlancs() {
  std::uint64_t const n = Longueur();
  std::uint64_t debut = 0;
  while (debut < n && EstBlanc((*this)[debut])) {
    ++debut;
  }
  // A text that is empty or wholly blank ends here. The loop from the end relies on it: only a
  // unit that is not blank stops it before the index passes below 0.
  if (debut == n) {
    Vide();
    return *this;
  }
  std::uint64_t fin = 0;
  while (EstBlanc((*this)[n - 1 - fin])) {
    ++fin;
  }
  EnleveDebut(debut);
  EnleveFin(fin);
  return *this;
}

// Turns each run of blanks into one space, and a single other blank between letters too: "a", tab,
// "b" gives "a b". The result is built only from the first change on, so a text already in order
// is not written and its block can stay shared.
ChaineN& ChaineN::ConsolideBlancs() {
  std::uint64_t const n = Longueur();
  unsigned short const* const unites = PreteUniCString();
  std::vector<unsigned short> resultat;
  bool change = false;
  for (std::uint64_t i = 0; i < n;) {
    // A lone space stays, and so does a lone blank at the very end.
    if (EstBlanc(unites[i]) && i + 1 < n && (unites[i] != kEspace || EstBlanc(unites[i + 1]))) {
      if (!change) {
        resultat.assign(unites, unites + i);
        change = true;
      }
      resultat.push_back(kEspace);
      while (i < n && EstBlanc(unites[i])) {
        ++i;
      }
      continue;
    }
    if (change) {
      resultat.push_back(unites[i]);
    }
    ++i;
  }
  if (change) {
    Mets(resultat.data(), resultat.size());
  }
  return *this;
}

ChaineN& ChaineN::NormaliseApostrophe(unsigned short unite) {
  // A text of a single unit is left alone, even if that unit is an apostrophe.
  if (Longueur() < 2) {
    return *this;
  }
  return TransformeUnites([unite](unsigned short u) { return (Info(u).drapeaux[1] & kApostrophe) ? unite : u; });
}

ChaineN& ChaineN::Inverse() {
  std::uint64_t const n = Longueur();
  // Both units are read before either is written. With an odd length the middle one stays in
  // place.
  for (std::uint64_t i = 0; i < n / 2; ++i) {
    unsigned short const a = (*this)[i];
    unsigned short const b = (*this)[n - 1 - i];
    MetsCarAIndex(b, i);
    MetsCarAIndex(a, n - 1 - i);
  }
  return *this;
}

ChaineN& ChaineN::Deligature() {
  for (std::uint64_t p = 0; p < Longueur(); ++p) {
    // Filled with zeros because the constructor below reads up to a zero unit.
    unsigned short lettres[kTailleTamponLigature] = {};
    if (UniCaractere::DecompositionLigature((*this)[p], lettres, kTailleTamponLigature)) {
      ChaineN const remplacement(lettres);
      Remplace(p, 1, remplacement);
      // Moves to the last inserted letter, and the loop then steps past it, so the expansion is
      // not examined again. Two letters put in at 3 leave p at 4, and the search goes on at 5.
      p += remplacement.Longueur() - 1;
    }
  }
  return *this;
}

ChaineN& ChaineN::Ligature() {
  for (std::uint64_t p = 0; p < Longueur(); ++p) {
    // Each entry holds the ligature first, then its letters up to a zero unit. The first entry
    // that matches wins, so the table's order decides between sequences that begin alike.
    for (auto const& ligature : UniCaractere::gInfosLigature) {
      std::uint64_t const lettres = std::char_traits<char16_t>::length(reinterpret_cast<char16_t const*>(ligature + 1));
      // The length is tested first so that the comparison does not read beyond the text.
      if (Longueur() - p >= lettres && std::equal(ligature + 1, ligature + 1 + lettres, PreteUniCString() + p)) {
        Remplace(p, lettres, ligature[0]);
        break;
      }
    }
  }
  return *this;
}

// Inside the lambda the copy is not const, so the call picks the version that works in place; on a
// const reference it would call itself without end. The const forms below work the same way. On a
// string that is not const, the plain call changes the string itself.
ChaineN ChaineN::Desaccentue() const {
  return Copie([](ChaineN& c) { c.Desaccentue(); });
}
ChaineN ChaineN::Majusculise() const {
  return Copie([](ChaineN& c) { c.Majusculise(); });
}
ChaineN ChaineN::Minusculise() const {
  return Copie([](ChaineN& c) { c.Minusculise(); });
}
ChaineN ChaineN::MajusculisePremiereLettre() const {
  return Copie([](ChaineN& c) { c.MajusculisePremiereLettre(); });
}
ChaineN ChaineN::MinusculisePremiereLettre() const {
  return Copie([](ChaineN& c) { c.MinusculisePremiereLettre(); });
}
ChaineN ChaineN::MinusculiseSansAccent() const {
  return Copie([](ChaineN& c) { c.MinusculiseSansAccent(); });
}
ChaineN ChaineN::NettoieBlancs() const {
  return Copie([](ChaineN& c) { c.NettoieBlancs(); });
}
ChaineN ChaineN::ConsolideBlancs() const {
  return Copie([](ChaineN& c) { c.ConsolideBlancs(); });
}
ChaineN ChaineN::NormaliseApostrophe(unsigned short unite) const {
  return Copie([unite](ChaineN& c) { c.NormaliseApostrophe(unite); });
}
ChaineN ChaineN::Inverse() const {
  return Copie([](ChaineN& c) { c.Inverse(); });
}
ChaineN ChaineN::Deligature() const {
  return Copie([](ChaineN& c) { c.Deligature(); });
}
ChaineN ChaineN::Ligature() const {
  return Copie([](ChaineN& c) { c.Ligature(); });
}

// Case tests.

bool ChaineN::EstToutEnMajuscules() const {
  // This method is const, so Majusculise answers a copy and the text stays as it is. Units that
  // the table leaves unchanged do not count against the result.
  return *this == Majusculise();
}

bool ChaineN::EstToutEnMajusculesSaufDerniereLettre() const {
  if (EstVide()) {
    return false;
  }
  // With one or two units the exception for the last letter does not apply: "Ab" is refused, while
  // "ABc" is accepted.
  if (Longueur() <= 2) {
    return EstToutEnMajuscules();
  }
  ChaineN majuscules = Majusculise();
  // Puts the original last unit back so that it cannot make a difference: "ABCd" becomes "ABCD",
  // then "ABCd" again, and compares equal.
  majuscules.MetsCarAIndex((*this)[Longueur() - 1], Longueur() - 1);
  return *this == majuscules;
}

bool ChaineN::ContientMajuscule() const {
  // True as soon as lowering the case would change at least one unit.
  return *this != Minusculise();
}

bool ChaineN::CommenceParMajuscule() const {
  return !EstVide() && (Info((*this)[0]).drapeaux[1] & kLettreMajuscule);
}

// An ordered container takes two elements as the same key when neither comes before the other, so
// a tie left between different texts would make it drop one of them.
int TriChaineNLocale::Compare(ChaineN const& a, ChaineN const& b) const {
  int const ordre = QString::localeAwareCompare(QString(T(a)), QString(T(b)));
  // The locale may find distinct texts equal; the unit order then decides.
  return ordre != 0 ? ordre : static_cast<int>(a.Compare(b));
}

}  // namespace ulx
