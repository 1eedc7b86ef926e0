// ulx::ChaineN, the foundation's own UTF-16 string independent of Qt: a reference-counted
// block shared by copies until one changes it, with a lent copy encoded in a byte coding.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ListeT.h"
#include "UniChaine.h"

namespace ulx {

class FluxEntree;
class FluxSortie;

class ChaineN {
 public:
  enum eCodage : std::int32_t {
    kCodageMacRoman = 0,  // also every value not listed here
    kCodageLatin9 = 1,
    kCodageWinLatin1 = 2,
    kCodageDOS = 3,
    kCodageUTF8 = 4,
    kCodageUTF16LE = 5,
    kCodageUTF16BE = 6
  };
  static constexpr eCodage kCodageDefautPlateforme = kCodageUTF8;
  static constexpr eCodage kCodageSystemeFichier = kCodageUTF8;

  // Bits of the comparing and searching operations, as for UniChaine.
  enum eOptionsComparaison : unsigned int {
    kIgnoreLigatures = UniChaine::kIgnoreLigatures,
    kIgnoreAccents = UniChaine::kIgnoreAccents,
    kIgnoreCasse = UniChaine::kIgnoreCasse,
    kEquivalenceTypographique = UniChaine::kEquivalenceTypographique
  };

  // Construction and assignment.
  // An empty text without storage.
  constexpr ChaineN() = default;
  // Shares the other's block; no encoded copy.
  ChaineN(ChaineN const& autre);
  // The units up to the first zero unit; null gives the empty text.
  explicit ChaineN(unsigned short const* unites);
  // n units, zero units included.
  ChaineN(unsigned short const* unites, unsigned long n);
  // Zero-terminated bytes decoded in the coding (UTF-16 up to a zero unit); null gives the empty text.
  ChaineN(char const* octets, eCodage codage);
  // n bytes decoded in the coding (n units for UTF-16).
  ChaineN(char const* octets, eCodage codage, unsigned long n);
  // All the string's bytes decoded in the coding.
  ChaineN(std::string const& octets, eCodage codage);
  // Releases the block (freed with its last sharer) and the encoded copy.
  ~ChaineN();
  // Shares the other's block; nothing when both already share one or both have none.
  ChaineN& operator=(ChaineN const& autre);

  // Number texts: digits of the base (2 to 16), padded to the width with zeros or spaces.
  // The digits, "-" first when negative, "0" for 0; zeros go after the sign, left alignment pads with spaces.
  explicit ChaineN(int valeur, unsigned long base = 10, unsigned long largeur = 0, bool zeros = false,
                   bool gauche = false);
  explicit ChaineN(unsigned int valeur, unsigned long base = 10, unsigned long largeur = 0, bool zeros = false,
                   bool gauche = false);
  explicit ChaineN(long valeur, unsigned long base = 10, unsigned long largeur = 0, bool zeros = false,
                   bool gauche = false);
  explicit ChaineN(unsigned long valeur, unsigned long base = 10, unsigned long largeur = 0, bool zeros = false,
                   bool gauche = false);
  explicit ChaineN(long long valeur, unsigned long base = 10, unsigned long largeur = 0, bool zeros = false,
                   bool gauche = false);
  explicit ChaineN(unsigned long long valeur, unsigned long base = 10, unsigned long largeur = 0, bool zeros = false,
                   bool gauche = false);
  // Fixed point; the decimals are truncated.
  ChaineN(double valeur, unsigned long decimales);
  // The format bytes decoded in the coding, then formatted as by vFormat.
  ChaineN(eCodage codage, char const* format, ...);

  // Vide, then AjouteFin with the same arguments; the Mets below alike.
  void Mets(unsigned short const* unites);
  void Mets(unsigned short const* unites, unsigned long n);
  void Mets(char const* octets, eCodage codage);
  void Mets(char const* octets, eCodage codage, unsigned long n);
  // Shares the other's text; nothing when both already share one block.
  void Mets(ChaineN const& autre);
  // Keeps the block for reuse.
  void Vide();

  // Access.
  // The number of units; 0 without storage.
  std::uint64_t Longueur() const;
  // True without storage or with no unit.
  bool EstVide() const;
  // The zero-terminated units; null for a string that never had storage.
  unsigned short const* PreteUniCString() const;
  // The unit at the index; IndexHorsBorne (index, 0, length) at or beyond the end.
  unsigned short operator[](unsigned long index) const;
  // Sets the unit, copying a shared block only when it changes; IndexHorsBorne at or beyond the end.
  void MetsCarAIndex(unsigned short unite, unsigned long index);

  // Appending and prepending; with bytes in UTF-16 codings, n counts 16-bit units.
  // Appends n units; n 0 adds nothing.
  ChaineN& AjouteFin(unsigned short const* unites, unsigned long n);
  ChaineN AjouteFin(unsigned short const* unites, unsigned long n) const;
  // Appends the units up to the first zero unit; null adds nothing.
  ChaineN& AjouteFin(unsigned short const* unites);
  ChaineN AjouteFin(unsigned short const* unites) const;
  // Appends one unit.
  ChaineN& AjouteFin(unsigned short unite);
  ChaineN AjouteFin(unsigned short unite) const;
  // Appends the unit n times.
  ChaineN& AjouteFin(unsigned short unite, unsigned long n);
  ChaineN AjouteFin(unsigned short unite, unsigned long n) const;
  // Appends n bytes decoded in the coding; n 0 adds nothing.
  ChaineN& AjouteFin(char const* octets, eCodage codage, unsigned long n);
  ChaineN AjouteFin(char const* octets, eCodage codage, unsigned long n) const;
  // Appends zero-terminated bytes decoded in the coding; null adds nothing.
  ChaineN& AjouteFin(char const* octets, eCodage codage);
  ChaineN AjouteFin(char const* octets, eCodage codage) const;
  // Appends the other's units; an empty string shares the other's block instead.
  ChaineN& AjouteFin(ChaineN const& autre);
  ChaineN AjouteFin(ChaineN const& autre) const;
  // Each AjouteDebut as its AjouteFin, before the first unit; a null pointer adds nothing.
  ChaineN& AjouteDebut(unsigned short const* unites, unsigned long n);
  ChaineN AjouteDebut(unsigned short const* unites, unsigned long n) const;
  ChaineN& AjouteDebut(unsigned short const* unites);
  ChaineN AjouteDebut(unsigned short const* unites) const;
  ChaineN& AjouteDebut(unsigned short unite);
  ChaineN AjouteDebut(unsigned short unite) const;
  ChaineN& AjouteDebut(char const* octets, eCodage codage, unsigned long n);
  ChaineN AjouteDebut(char const* octets, eCodage codage, unsigned long n) const;
  ChaineN& AjouteDebut(char const* octets, eCodage codage);
  ChaineN AjouteDebut(char const* octets, eCodage codage) const;
  ChaineN& AjouteDebut(ChaineN const& autre);
  ChaineN AjouteDebut(ChaineN const& autre) const;

  // Removing and extracting; a range outside the text throws IndexHorsBorne, changing nothing.
  // Removes n units from debut; n 0 at debut up to the length removes nothing.
  ChaineN& EnleveIntervalle(unsigned long debut, unsigned long n);
  ChaineN EnleveIntervalle(unsigned long debut, unsigned long n) const;
  // Removes the first n units.
  ChaineN& EnleveDebut(unsigned long n);
  ChaineN EnleveDebut(unsigned long n) const;
  // Removes the last n units; more than the length throws.
  ChaineN& EnleveFin(unsigned long n);
  ChaineN EnleveFin(unsigned long n) const;
  // The n units from debut; n 0 at debut up to the length gives the empty text, the whole text shares the block.
  ChaineN SousChaine(unsigned long debut, unsigned long n) const;
  // The units from debut to the end; debut equal to the length gives the empty text.
  ChaineN SousChaine(unsigned long debut) const;

  // Replacing.
  // The n units from debut become the unit; debut must be below the length (no insertion at the end).
  ChaineN& Remplace(unsigned long debut, unsigned long n, unsigned short unite);
  ChaineN Remplace(unsigned long debut, unsigned long n, unsigned short unite) const;
  // The n units from debut become s's; debut must be below the length (no insertion at the end).
  ChaineN& Remplace(unsigned long debut, unsigned long n, ChaineN const& s);
  ChaineN Remplace(unsigned long debut, unsigned long n, ChaineN const& s) const;
  // Every occurrence from debut, left to right without overlap, replaced as matched; an empty motif changes nothing.
  ChaineN& Remplace(ChaineN const& motif, ChaineN const& remplacement, unsigned int options = 0,
                    unsigned long debut = 0);
  ChaineN Remplace(ChaineN const& motif, ChaineN const& remplacement, unsigned int options = 0,
                   unsigned long debut = 0) const;
  // Every unit from debut that matches a under the options becomes b.
  ChaineN& Remplace(unsigned short a, unsigned short b, unsigned int options = 0, unsigned long debut = 0);
  ChaineN Remplace(unsigned short a, unsigned short b, unsigned int options = 0, unsigned long debut = 0) const;
  // Every whole-word occurrence replaced, exactly compared; an empty motif changes nothing.
  ChaineN& RemplaceMotEntier(ChaineN const& motif, ChaineN const& remplacement);
  ChaineN RemplaceMotEntier(ChaineN const& motif, ChaineN const& remplacement) const;

  // Comparing and searching.
  // -1, 0 or 1 by the units up to a zero unit; a string without storage before an empty one with storage.
  std::int64_t Compare(ChaineN const& autre) const;
  bool operator<(ChaineN const& autre) const { return Compare(autre) < 0; }
  bool operator<=(ChaineN const& autre) const { return Compare(autre) <= 0; }
  bool operator>(ChaineN const& autre) const { return Compare(autre) > 0; }
  bool operator>=(ChaineN const& autre) const { return Compare(autre) >= 0; }
  // Equality of the whole texts under the options; two empty texts are equal, with or without storage.
  bool Egal(ChaineN const& autre, unsigned int options = 0) const;
  bool operator==(ChaineN const& autre) const { return Egal(autre, 0); }
  bool operator!=(ChaineN const& autre) const { return !Egal(autre, 0); }
  // Whether the text from debut starts with motif under the options; false when debut is beyond the end.
  bool CommencePar(ChaineN const& motif, unsigned int options = 0, unsigned long debut = 0) const;
  // Whether the text ends with motif under the options; false when motif is longer (ligatures apart).
  bool TerminePar(ChaineN const& motif, unsigned int options = 0) const;
  // The first occurrence at or after debut, in position when given; an empty text contains nothing.
  bool Contient(ChaineN const& motif, unsigned long* position = nullptr, unsigned long debut = 0,
                unsigned int options = 0) const;
  // The first unit at or after debut that matches under the options, in position when given.
  bool Contient(unsigned short unite, unsigned long* position = nullptr, unsigned long debut = 0,
                unsigned int options = 0) const;
  // The first unit at or after debut that matches a unit of the set, in position when given.
  bool ContientUnCarDe(ChaineN const& ensemble, unsigned long* position = nullptr, unsigned long debut = 0,
                       unsigned int options = 0) const;
  // The first occurrence at or after debut that stands as a whole word, in position when given.
  bool ContientMotEntier(ChaineN const& motif, unsigned long* position = nullptr, unsigned long debut = 0,
                         unsigned int options = 0) const;
  // The equal non-zero leading units; 0 when either has no storage.
  std::uint64_t LongueurPrefixeCommun(ChaineN const& autre) const;
  // The equal trailing units; 0 when either has no storage.
  std::uint64_t LongueurSuffixeCommun(ChaineN const& autre) const;
  // The units folded into the length by shifts and XOR; 0 for the empty text.
  std::uint64_t hash() const;
  // The elements in order with this text between each two; none gives the empty text (each Joindre alike).
  ChaineN Joindre(std::vector<ChaineN> const& elements) const;
  ChaineN Joindre(ListeC<ChaineN> const& elements) const;
  ChaineN Joindre(ListeT<ChaineN, 2, 1, unsigned long> const& elements) const;

  // Whether two units match: equal, or equal once unaccented, lower-cased, then in typographic form as asked.
  static bool UniCarEgalOption(unsigned short a, unsigned short b, unsigned int options);

  // Formatting: %%, %s (ChaineN*), %d %u %x %X (int, or unsigned 64-bit after l), %f, %p, %c.
  // The format with its directives filled in; an unknown conversion adds nothing, a cut directive ends it.
  ChaineN& vFormat(ChaineN format, va_list arguments);
  // vFormat over the arguments that follow.
  ChaineN& Format(ChaineN format, ...);

  // The text encoded in the coding and zero-terminated in it, cut at a unit boundary to fit
  // the caller's buffer; without one, in the encoded copy that the string lends.
  // Never null; a buffer too small for the zero unit gets a single zero byte.
  char* PreteCString(eCodage codage, unsigned long taille = 0, char* tampon = nullptr) const;
  // PreteCString in UTF-8.
  char* PreteUTF8(unsigned long taille = 0, char* tampon = nullptr) const;
  // PreteCString in Mac OS Roman.
  char* PreteMacRoman(unsigned long taille = 0, char* tampon = nullptr) const;

  // The text and its zero unit in the coding; answers the stream's position before.
  std::uint64_t Ecris(FluxSortie& flux, eCodage codage) const;
  // Ecris in UTF-8.
  std::uint64_t Ecris(FluxSortie& flux) const;
  // The text up to a zero unit; throws OperationInvalide when the stream ends first.
  // Empties the string first; it stays empty when the exception leaves.
  void Lis(FluxEntree& flux, eCodage codage);
  // Lis in UTF-8.
  void Lis(FluxEntree& flux);

  // Every unit but the RFC 2396 ones and those permitted as %XX of its UTF-8 bytes, forced ones always; empty: empty.
  ChaineN DonneChaineEchappayPourcent(ChaineN const& permis, ChaineN const& forces) const;
  // Every %XX with two units after it made a byte, the others their low byte, read as UTF-8; empty: empty.
  ChaineN DonneChaineDesechappeePourcent() const;
  // atoi of the Mac OS Roman form; 0 for a text that does not start with a number.
  int DonneEntier() const;
  // atof of the Mac OS Roman form; 0 for a text that does not start with a number.
  double DonneDouble() const;

  // Transforms by the character table.
  // Every unit unaccented.
  ChaineN& Desaccentue();
  ChaineN Desaccentue() const;
  // Every unit in upper case, by the character table.
  ChaineN& Majusculise();
  ChaineN Majusculise() const;
  // Every unit in lower case, by the character table.
  ChaineN& Minusculise();
  ChaineN Minusculise() const;
  // The first unit in upper case; an empty text is unchanged.
  ChaineN& MajusculisePremiereLettre();
  ChaineN MajusculisePremiereLettre() const;
  // The first unit in lower case; an empty text is unchanged.
  ChaineN& MinusculisePremiereLettre();
  ChaineN MinusculisePremiereLettre() const;
  // Every unit unaccented, then in lower case.
  ChaineN& MinusculiseSansAccent();
  ChaineN MinusculiseSansAccent() const;
  // Removes the blanks at both ends; only blanks give the empty text.
  ChaineN& NettoieBlancs();
  ChaineN NettoieBlancs() const;
  // Runs of blanks made one space; a lone blank other than a space too, unless it ends the text.
  ChaineN& ConsolideBlancs();
  ChaineN ConsolideBlancs() const;
  // Every apostrophe form made the unit, in a text of two units or more.
  ChaineN& NormaliseApostrophe(unsigned short unite);
  ChaineN NormaliseApostrophe(unsigned short unite) const;
  // The units in reverse order, a surrogate pair too.
  ChaineN& Inverse();
  ChaineN Inverse() const;
  // Each ligature written as its letters (Œ OE, œ oe, Æ AE, æ ae, ß sz).
  ChaineN& Deligature();
  ChaineN Deligature() const;
  // Each exact run of a ligature's letters made the ligature: oeoe gives œœ.
  ChaineN& Ligature();
  ChaineN Ligature() const;

  // True when the text equals its upper-case copy; an empty text too.
  bool EstToutEnMajuscules() const;
  // The same but for the last unit, in a text of three units or more; false for an empty text.
  bool EstToutEnMajusculesSaufDerniereLettre() const;
  // True when the text differs from its lower-case copy.
  bool ContientMajuscule() const;
  // True when the first unit has the upper-case flag; false for an empty text.
  bool CommenceParMajuscule() const;

  // Deletes the process-wide converters; a later request creates them again.
  static void LibereConvertisseurPourCodage();

  // The capacity of the block in units; 0 without storage.
  std::uint64_t DonneCapacite() const;

 private:
  struct Stockage;

  // Room for n units; a shared block is copied when it must grow.
  void Assure(std::uint64_t n);
  // Makes the block this string's own.
  void Duplique();
  void Libere();
  // Replaces n units from debut by the given ones, after testing the range.
  void RemplaceIntervalle(std::uint64_t debut, std::uint64_t n, unsigned short const* unites, std::uint64_t nombre);
  void InsereOctets(std::uint64_t position, char const* octets, eCodage codage, std::uint64_t n);
  void VerifieDebordement(std::uint64_t debut, std::uint64_t n) const;
  unsigned short* Unites() const;
  // Where the motif occurs from debut and how many units of the text it covers.
  bool Cherche(ChaineN const& motif, std::uint64_t debut, unsigned int options, std::uint64_t& position,
               std::uint64_t& couverts) const;
  std::uint64_t CouvreAuDebut(ChaineN const& motif, unsigned int options, std::uint64_t debut) const;
  template <typename Edition>
  ChaineN Copie(Edition edition) const {
    ChaineN copie(*this);
    edition(copie);
    return copie;
  }
  template <typename Transformation>
  ChaineN& TransformeUnites(Transformation transformation);

  Stockage* stockage = nullptr;
  mutable std::unique_ptr<char[]> copieEncodee;
};

ChaineN operator+(ChaineN const& a, ChaineN const& b);
std::ostream& operator<<(std::ostream& flux, ChaineN const& chaine);

// The value of one hexadecimal digit; 0 for any other unit.
int HexAEntier(unsigned short unite);

// Ordering for containers, by the user's locale.
class TriChaineNLocale {
 public:
  int Compare(ChaineN const& a, ChaineN const& b) const;
  bool operator()(ChaineN const& a, ChaineN const& b) const { return Compare(a, b) < 0; }
};

extern const ChaineN kChaineNNulle;

}  // namespace ulx

// Conversions between the two strings and between their codings.
UniChaine T(ulx::ChaineN const& chaine);
ulx::ChaineN T(UniChaine const& chaine);
UniChaine::eCodage T(ulx::ChaineN::eCodage codage);
ulx::ChaineN::eCodage T(UniChaine::eCodage codage);
