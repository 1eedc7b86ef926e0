// UniChaine, the system's Unicode string: UTF-16 text shared through QString, with
// codings to and from bytes, a lent encoded buffer, editing, comparison and formatting.
#pragma once

#include <QString>

#include <cstdarg>
#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Objet.h"

namespace ulx {
class ChaineN;
}

// A modifiable string value. Methods that return a reference edit the string and return it, so
// calls can be chained; those that return a UniChaine leave it alone. Copies share their text
// through QString, but each string has its own lent buffer. Lending and the mark state alter
// mutable members inside const methods, so even const use of one string from several threads needs
// outside locking.
class UniChaine : public ulx::Objet {
 public:
  // Codings of byte texts.
  enum eCodage {
    // The codings other than UTF-8 and UTF-16 have one byte per character and go through a table;
    // text encoded into them is composed and has its typographic units replaced first.
    kCodageMacRoman = -1000,
    kCodageLatin9 = -999,
    kCodageWinLatin1 = -998,
    kCodageUTF8 = -997,
    kCodageUTF16 = -996,  // 16-bit units in host order
    kCodageDOS = -995     // code page 850
  };

  // Bits of the option-aware comparisons.
  enum eOptionsComparaison {
    // One bit each, to be combined with |: ignoring accents and case is 0x02 | 0x04 = 0x06.
    kIgnoreLigatures = 0x01,
    kIgnoreAccents = 0x02,
    kIgnoreCasse = 0x04,
    kEquivalenceTypographique = 0x08,
    kEquivalenceBlancs = 0x10
  };

  // Canonical unit of each typographic group of UniCaractere::sCarsARemplacer.
  static const unsigned short sCarsCanoniques[6];
  // Replacement, in Apple Roman, of the Latin-1 symbols that coding lacks.
  static const unsigned short sCarCanoniqueLatin1NonMac;

  // Construction and assignment.
  UniChaine() = default;
  // Takes over the text and its mark state but not the lent buffer: a pointer lent by the source
  // belongs to the source alone.
  UniChaine(UniChaine const& autre);
  // Implicit, and matched by the conversion to QString below, so either type can be passed where
  // the other is expected.
  UniChaine(QString const& texte);
  // The length counts bytes, or 16-bit units for UTF-16. A negative length reads up to the first
  // zero, which must then be present.
  UniChaine(char const* octets, eCodage codage, int longueur = -1);
  UniChaine(std::string const& octets, eCodage codage);
  // The length is in units; null gives an empty string, and a leading byte-order mark is dropped.
  UniChaine(unsigned short const* unites, int longueur = -1);
  UniChaine(wchar_t const* texte);
  // The string's UTF-8 form, up to its first zero byte.
  explicit UniChaine(ulx::ChaineN const& chaine);
  // The coding applies to the format text itself and comes first, unlike in the constructor from
  // bytes.
  UniChaine(eCodage codage, char const* format, ...);
  ~UniChaine() override;

  UniChaine& operator=(QString const& texte);
  UniChaine& operator=(UniChaine const& autre);
  // Unlike operator=, Mets keeps the lent buffer, so a pointer lent before survives it.
  UniChaine& Mets(UniChaine const& autre);
  UniChaine& Mets(std::string const& octets, eCodage codage);
  UniChaine& Mets(char const* octets, eCodage codage, int longueur = -1);

  // Appending and prepending.
  UniChaine& AjouteFin(UniChaine const& autre);
  // The overload is chosen by the constness of the string, not by the use of the result: on a
  // non-const string, a.AjouteFin(b) changes a even where only the result is wanted. Use operator+
  // or std::as_const to get a copy.
  UniChaine AjouteFin(UniChaine const& autre) const;
  UniChaine& operator+=(UniChaine const& autre);
  UniChaine& AjouteFin(char const* octets, eCodage codage, int longueur = -1);
  UniChaine AjouteFin(char const* octets, eCodage codage, int longueur = -1) const;
  UniChaine& AjouteFin(unsigned short unite);
  UniChaine AjouteFin(unsigned short unite) const;
  UniChaine& AjouteDebut(UniChaine const& autre);
  UniChaine AjouteDebut(UniChaine const& autre) const;
  UniChaine& AjouteDebut(char const* octets, eCodage codage, int longueur = -1);
  UniChaine AjouteDebut(char const* octets, eCodage codage, int longueur = -1) const;
  UniChaine& AjouteDebut(unsigned short unite);
  UniChaine AjouteDebut(unsigned short unite) const;

  // Access.
  unsigned int Longueur() const;
  // Zero units count as text: a string holding a single one is not empty, though its UTF-16 form
  // is.
  bool EstVide() const;
  unsigned short operator[](unsigned int index) const;
  // Takes plain int indexes such as literals without ambiguity; a negative one gives 0.
  unsigned short operator[](int index) const;
  operator QString() const;

  // Lending an encoded, zero-terminated buffer.
  char* PreteCString(eCodage codage, unsigned int taille = 0, char* tampon = nullptr) const;
  // The pointer belongs to the string. It ends with the string, with an assignment through
  // operator= or with a later loan that needs more room; any later loan, hash() or output to a
  // stream overwrites what it shows.
  unsigned short const* PreteUniCString() const;
  // In bytes, without the terminator, so not comparable with Longueur(): a lone 0x00E9 gives 2 in
  // UTF-8 and 2 in UTF-16, against 1 unit.
  unsigned int Longueur(eCodage codage) const;
  friend std::ostream& operator<<(std::ostream& flux, UniChaine const& chaine);
  // Replaces the address-based hash of Objet with one computed from the text, so the value changes
  // when the text does.
  std::int64_t hash() const override;

  // Combining marks and typography.
  bool ContientUnCaractereAccentuayNonBaseUniCode() const;
  UniChaine DonneCompositionCanonique() const;
  // Edits this string; call it on a copy, as Encode does, when the original must keep its
  // typography.
  UniChaine& ConvertisCarsTypographiques(eCodage codage);

  // Editing in place.
  UniChaine& MetsCarAIndex(unsigned short unite, unsigned int index);
  UniChaine& Vide();
  UniChaine& EnleveFin(unsigned int n);
  UniChaine& EnleveDebut(unsigned int n);
  UniChaine& EnleveIntervalle(unsigned int debut, unsigned int n);
  UniChaine& CoupeAuPremierRC();
  UniChaine& CoupeAuDernierRC();
  UniChaine& Remplace(unsigned short ancien, unsigned short nouveau);
  UniChaine Remplace(unsigned short ancien, unsigned short nouveau) const;
  UniChaine& Remplace(UniChaine const& motif, UniChaine const& remplacement);
  UniChaine Remplace(UniChaine const& motif, UniChaine const& remplacement) const;
  UniChaine& Remplace(int debut, int n, UniChaine const& remplacement);
  UniChaine Remplace(int debut, int n, UniChaine const& remplacement) const;
  UniChaine& RemplaceMotEntier(UniChaine const& mot, UniChaine const& remplacement);
  UniChaine RemplaceMotEntier(UniChaine const& mot, UniChaine const& remplacement) const;

  UniChaine SousChaine(int debut, int n) const;

  // Searches; a position written on failure is -1.
  bool Contient(unsigned short unite, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  // Through the unsigned pointer, a failure reads as 4294967295, so test the returned bool and not
  // the sign of the position.
  bool Contient(UniChaine const& texte, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  // The position and start have no defaults here, so the options are always the fourth argument
  // and cannot be taken for a start.
  bool Contient(UniChaine const& texte, unsigned int* pos, unsigned int debut, int options) const;
  // The position is signed here, so a failure does read as -1.
  bool TrouveDernier(unsigned short unite, int* pos = nullptr, int debut = -1) const;
  bool TrouveDernier(UniChaine const& texte, int* pos = nullptr, int debut = -1) const;
  bool ContientUnCarDe(UniChaine const& ensemble, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  bool ContientMotEntier(UniChaine const& mot, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  bool ContientMotEntier(UniChaine const& mot, unsigned int* pos, unsigned int debut, int options) const;
  bool AUnSeparateurDeMot(unsigned int const& pos) const;
  bool AUnSeparateurDePhrase(unsigned int const& pos) const;
  bool AUnRetourDeChariot(unsigned int const& pos) const;
  bool ContientUnSeparateurDeMot(int* positions, unsigned int max) const;
  bool PossedeCaractereAlphaNumeriqueAbsent(char& c) const;
  unsigned int LongueurPrefixeCommun(UniChaine const& autre) const;
  unsigned int LongueurSuffixeCommun(UniChaine const& autre) const;

  // Comparisons.
  bool Egal(UniChaine const& autre) const;
  bool Egal(UniChaine const& autre, int options) const;
  bool operator==(UniChaine const& autre) const;
  bool operator!=(UniChaine const& autre) const;
  bool CommencePar(UniChaine const& s) const;
  bool CommencePar(UniChaine const& s, int options, unsigned int debut = 0) const;
  bool TerminePar(UniChaine const& s) const;
  bool TerminePar(UniChaine const& s, int options) const;
  int Compare(UniChaine const& autre) const;
  bool operator<(UniChaine const& autre) const;
  static bool UniCarEgalOption(unsigned short a, unsigned short b, unsigned int options);
  static bool UniCarPtrEgalOption(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2,
                                  int options);
  static bool ContientMalgrayLigature(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2,
                                      int options);

  // Numbers.
  static UniChaine DepuisNombre(int valeur, int base = 10, int largeur = 0, bool avecZeros = false,
                                bool aGauche = false);
  // With an unsigned long argument the int and unsigned int overloads are equally good and the
  // call does not compile; cast first, as Nombre does in the exceptions.
  static UniChaine DepuisNombre(unsigned int valeur, int base = 10, int largeur = 0, bool avecZeros = false,
                                bool aGauche = false);
  // The number of decimals has no default: DepuisNombre(2.5) alone would be ambiguous between the
  // two integer overloads.
  static UniChaine DepuisNombre(double valeur, int decimales);
  static UniChaine DonneNombreFormatay(double valeur, bool entierSeulement, int decimales);
  static UniChaine DonneNombreFormatay(int valeur);

  // Formatting.
  UniChaine& vFormat(UniChaine format, va_list arguments);
  // The format is taken by value because va_start has undefined behaviour on a reference
  // parameter.
  UniChaine& Format(UniChaine format, ...);
  UniChaine& sprintf(char const* format, ...);
  // The argument list is used up by the call: the caller still has to call va_end, and needs
  // va_copy to read the arguments twice.
  UniChaine& vsprintf(char const* format, va_list arguments);
  UniChaine& sprintf(eCodage codage, char const* format, ...);
  UniChaine& vsprintf(eCodage codage, char const* format, va_list arguments);

  // Tokens and backslash escapes.
  std::vector<UniChaine> Jetonise(unsigned short separateur, bool garderVides, bool echappements) const;
  std::list<UniChaine> JetoniseEnListe(unsigned short separateur, bool garderVides) const;
  UniChaine Joindre(std::vector<UniChaine> const& parties, bool echapper) const;
  UniChaine& EncodeBackslash(UniChaine const& supplementaires);
  UniChaine EncodeBackslash(UniChaine const& supplementaires) const;
  UniChaine& DecodeBackslash(UniChaine const& supplementaires);
  UniChaine DecodeBackslash(UniChaine const& supplementaires) const;
  UniChaine ListeCaracteresTraitementBackslashAvecCaracteresSupplementaires() const;

  // Line ends.
  UniChaine& ConvertisRetoursDeCharriot(eCodage codage);

  // Text analyser form.
  char* ConvertisEspacesPourAnalyseur(char* tampon) const;
  char* CreeCStringPourAnalyseur(int& longueur) const;
  char* PreteCStringPourAnalyseur() const;
  UniChaine& ConvertisEspacesAnalyseur(unsigned short unite);
  void IntervallePourIntervalleDansComposition(unsigned int debut, unsigned int fin, unsigned int& debutTexte,
                                               unsigned int& finTexte) const;

  // Percent escaping.
  UniChaine DonneChaineEchappayPourcent(UniChaine const& laisses, UniChaine const& forces) const;
  UniChaine DonneChaineDesechappeePourcent(UniChaine const& inutilise) const;

  // Transforms.
  UniChaine& NettoieBlancs();
  UniChaine& ConsolideBlancs();
  UniChaine& Minusculise();
  UniChaine Minusculise() const;
  UniChaine& Majusculise();
  UniChaine Majusculise() const;
  UniChaine& MinusculisePremiereLettre();
  UniChaine& MajusculisePremiereLettre();
  UniChaine DonneChaineMajusculiseePremiereLettre() const;
  void NormaliseApostrophe(unsigned short unite);
  UniChaine DonneChaineSansAccents() const;
  UniChaine DonneChaineMinusculiseSansAccents() const;
  UniChaine& Deligature();
  UniChaine DonneChainePourTri() const;
  UniChaine& CrypterRot13();
  UniChaine& NettoieHTML();
  unsigned int DonneEntierHex() const;

 private:
  // Copies the encoded form, terminator included, into the lent buffer.
  char* PreteForme(QByteArray const& forme) const;
  // Ends the life of lent pointers, so it belongs in operator= and not in Mets.
  void LibereTamponPrete();
  // The mark state that the text will have once part of it is replaced by the given text.
  std::uint8_t DonneEtatApresRemplacement(UniChaine const& remplacement) const;

  // Whether the text holds a combining mark: known only while the text is unchanged.
  static constexpr std::uint8_t kMarqueNonDeterminee = 255;
  // Also the state of a text whose only marks come after a zero unit, since the scan stops there.
  static constexpr std::uint8_t kSansMarque = 0;
  static constexpr std::uint8_t kAvecMarque = 1;

  // May hold zero units; whether they survive encoding depends on the coding.
  QString texte;
  // Mutable because lending is const; null until the first loan.
  mutable std::unique_ptr<char[]> tamponPrete;
  // Bytes allocated, not bytes in use; 0 exactly when there is no buffer.
  mutable std::uint32_t capaciteTamponPrete = 0;
  // A method that may add or remove a mark in texte must reset this. If the state stayed
  // kSansMarque after 0x0301 was appended, DonneCompositionCanonique would return the text
  // uncomposed.
  mutable std::uint8_t etatMarqueCombinante = kMarqueNonDeterminee;
};

UniChaine operator+(UniChaine const& gauche, UniChaine const& droite);

// Without this exact match, UniChaine + QString would be ambiguous: either operand converts to the
// other's type, and QString has its own operator+.
inline UniChaine operator+(UniChaine const& gauche, QString const& droite) {
  return gauche + UniChaine(droite);
}

// A QChar does not convert to UniChaine in one step, so it goes through QString. Without this
// overload the left side would convert instead and the result would be a QString.
inline UniChaine operator+(UniChaine const& gauche, QChar const& droite) {
  return gauche + UniChaine(QString(droite));
}

// The process-wide empty string; read and copied, never changed.
extern const UniChaine kUniChaineNulle;
