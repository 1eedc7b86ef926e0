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
  constexpr ChaineN() = default;
  ChaineN(ChaineN const& autre);
  explicit ChaineN(unsigned short const* unites);
  ChaineN(unsigned short const* unites, unsigned long n);
  ChaineN(char const* octets, eCodage codage);
  ChaineN(char const* octets, eCodage codage, unsigned long n);
  ChaineN(std::string const& octets, eCodage codage);
  ~ChaineN();
  ChaineN& operator=(ChaineN const& autre);

  // Number texts: digits of the base (2 to 16), padded to the width with zeros or spaces.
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

  void Mets(unsigned short const* unites);
  void Mets(unsigned short const* unites, unsigned long n);
  void Mets(char const* octets, eCodage codage);
  void Mets(char const* octets, eCodage codage, unsigned long n);
  void Mets(ChaineN const& autre);
  // Keeps the block for reuse.
  void Vide();

  // Access.
  std::uint64_t Longueur() const;
  bool EstVide() const;
  // The zero-terminated units; null for a string that never had storage.
  unsigned short const* PreteUniCString() const;
  unsigned short operator[](unsigned long index) const;
  void MetsCarAIndex(unsigned short unite, unsigned long index);

  // Appending and prepending; with bytes in UTF-16 codings, n counts 16-bit units.
  ChaineN& AjouteFin(unsigned short const* unites, unsigned long n);
  ChaineN AjouteFin(unsigned short const* unites, unsigned long n) const;
  ChaineN& AjouteFin(unsigned short const* unites);
  ChaineN AjouteFin(unsigned short const* unites) const;
  ChaineN& AjouteFin(unsigned short unite);
  ChaineN AjouteFin(unsigned short unite) const;
  ChaineN& AjouteFin(unsigned short unite, unsigned long n);
  ChaineN AjouteFin(unsigned short unite, unsigned long n) const;
  ChaineN& AjouteFin(char const* octets, eCodage codage, unsigned long n);
  ChaineN AjouteFin(char const* octets, eCodage codage, unsigned long n) const;
  ChaineN& AjouteFin(char const* octets, eCodage codage);
  ChaineN AjouteFin(char const* octets, eCodage codage) const;
  ChaineN& AjouteFin(ChaineN const& autre);
  ChaineN AjouteFin(ChaineN const& autre) const;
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
  ChaineN& EnleveIntervalle(unsigned long debut, unsigned long n);
  ChaineN EnleveIntervalle(unsigned long debut, unsigned long n) const;
  ChaineN& EnleveDebut(unsigned long n);
  ChaineN EnleveDebut(unsigned long n) const;
  ChaineN& EnleveFin(unsigned long n);
  ChaineN EnleveFin(unsigned long n) const;
  ChaineN SousChaine(unsigned long debut, unsigned long n) const;
  ChaineN SousChaine(unsigned long debut) const;

  // Replacing.
  ChaineN& Remplace(unsigned long debut, unsigned long n, unsigned short unite);
  ChaineN Remplace(unsigned long debut, unsigned long n, unsigned short unite) const;
  ChaineN& Remplace(unsigned long debut, unsigned long n, ChaineN const& s);
  ChaineN Remplace(unsigned long debut, unsigned long n, ChaineN const& s) const;
  ChaineN& Remplace(ChaineN const& motif, ChaineN const& remplacement, unsigned int options = 0,
                    unsigned long debut = 0);
  ChaineN Remplace(ChaineN const& motif, ChaineN const& remplacement, unsigned int options = 0,
                   unsigned long debut = 0) const;
  ChaineN& Remplace(unsigned short a, unsigned short b, unsigned int options = 0, unsigned long debut = 0);
  ChaineN Remplace(unsigned short a, unsigned short b, unsigned int options = 0, unsigned long debut = 0) const;
  ChaineN& RemplaceMotEntier(ChaineN const& motif, ChaineN const& remplacement);
  ChaineN RemplaceMotEntier(ChaineN const& motif, ChaineN const& remplacement) const;

  // Comparing and searching.
  std::int64_t Compare(ChaineN const& autre) const;
  bool operator<(ChaineN const& autre) const { return Compare(autre) < 0; }
  bool operator<=(ChaineN const& autre) const { return Compare(autre) <= 0; }
  bool operator>(ChaineN const& autre) const { return Compare(autre) > 0; }
  bool operator>=(ChaineN const& autre) const { return Compare(autre) >= 0; }
  bool Egal(ChaineN const& autre, unsigned int options = 0) const;
  bool operator==(ChaineN const& autre) const { return Egal(autre, 0); }
  bool operator!=(ChaineN const& autre) const { return !Egal(autre, 0); }
  bool CommencePar(ChaineN const& motif, unsigned int options = 0, unsigned long debut = 0) const;
  bool TerminePar(ChaineN const& motif, unsigned int options = 0) const;
  bool Contient(ChaineN const& motif, unsigned long* position = nullptr, unsigned long debut = 0,
                unsigned int options = 0) const;
  bool Contient(unsigned short unite, unsigned long* position = nullptr, unsigned long debut = 0,
                unsigned int options = 0) const;
  bool ContientUnCarDe(ChaineN const& ensemble, unsigned long* position = nullptr, unsigned long debut = 0,
                       unsigned int options = 0) const;
  bool ContientMotEntier(ChaineN const& motif, unsigned long* position = nullptr, unsigned long debut = 0,
                         unsigned int options = 0) const;
  std::uint64_t LongueurPrefixeCommun(ChaineN const& autre) const;
  std::uint64_t LongueurSuffixeCommun(ChaineN const& autre) const;
  std::uint64_t hash() const;
  ChaineN Joindre(std::vector<ChaineN> const& elements) const;
  ChaineN Joindre(ListeC<ChaineN> const& elements) const;
  ChaineN Joindre(ListeT<ChaineN, 2, 1, unsigned long> const& elements) const;

  static bool UniCarEgalOption(unsigned short a, unsigned short b, unsigned int options);

  // Formatting: %%, %s (ChaineN*), %d %u %x %X (int, or unsigned 64-bit after l), %f, %p, %c.
  ChaineN& vFormat(ChaineN format, va_list arguments);
  ChaineN& Format(ChaineN format, ...);

  // The text encoded in the coding and zero-terminated in it, cut at a unit boundary to fit
  // the caller's buffer; without one, in the encoded copy that the string lends.
  char* PreteCString(eCodage codage, unsigned long taille = 0, char* tampon = nullptr) const;
  char* PreteUTF8(unsigned long taille = 0, char* tampon = nullptr) const;
  char* PreteMacRoman(unsigned long taille = 0, char* tampon = nullptr) const;

  // The text and its zero unit in the coding; answers the stream's position before.
  std::uint64_t Ecris(FluxSortie& flux, eCodage codage) const;
  std::uint64_t Ecris(FluxSortie& flux) const;
  // The text up to a zero unit; throws OperationInvalide when the stream ends first.
  void Lis(FluxEntree& flux, eCodage codage);
  void Lis(FluxEntree& flux);

  ChaineN DonneChaineEchappayPourcent(ChaineN const& permis, ChaineN const& forces) const;
  ChaineN DonneChaineDesechappeePourcent() const;
  int DonneEntier() const;
  double DonneDouble() const;

  // Transforms by the character table.
  ChaineN& Desaccentue();
  ChaineN Desaccentue() const;
  ChaineN& Majusculise();
  ChaineN Majusculise() const;
  ChaineN& Minusculise();
  ChaineN Minusculise() const;
  ChaineN& MajusculisePremiereLettre();
  ChaineN MajusculisePremiereLettre() const;
  ChaineN& MinusculisePremiereLettre();
  ChaineN MinusculisePremiereLettre() const;
  ChaineN& MinusculiseSansAccent();
  ChaineN MinusculiseSansAccent() const;
  ChaineN& NettoieBlancs();
  ChaineN NettoieBlancs() const;
  ChaineN& ConsolideBlancs();
  ChaineN ConsolideBlancs() const;
  ChaineN& NormaliseApostrophe(unsigned short unite);
  ChaineN NormaliseApostrophe(unsigned short unite) const;
  ChaineN& Inverse();
  ChaineN Inverse() const;
  ChaineN& Deligature();
  ChaineN Deligature() const;
  ChaineN& Ligature();
  ChaineN Ligature() const;

  bool EstToutEnMajuscules() const;
  bool EstToutEnMajusculesSaufDerniereLettre() const;
  bool ContientMajuscule() const;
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
