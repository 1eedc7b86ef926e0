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
  // An empty text.
  UniChaine() = default;
  // Shares the other's text and its combining-mark state; the lent buffer is never copied.
  UniChaine(UniChaine const& autre);
  // Shares the Qt string.
  UniChaine(QString const& texte);
  // The bytes decoded in the coding, up to the first zero byte for -1; null gives an empty text.
  UniChaine(char const* octets, eCodage codage, int longueur = -1);
  // All the string's bytes, zero bytes included, decoded in the coding.
  UniChaine(std::string const& octets, eCodage codage);
  // UTF-16 units up to the first zero for -1, a leading byte-order mark read and dropped; null: empty.
  UniChaine(unsigned short const* unites, int longueur = -1);
  // 32-bit code points up to the first zero, those above U+FFFF as surrogate pairs; null gives an empty text.
  UniChaine(wchar_t const* texte);
  // The string's UTF-8 form, up to its first zero byte.
  explicit UniChaine(ulx::ChaineN const& chaine);
  // The format decoded in the coding, then formatted as vFormat does.
  UniChaine(eCodage codage, char const* format, ...);
  // Frees the lent buffer.
  ~UniChaine() override;

  // Frees the lent buffer and shares the Qt string.
  UniChaine& operator=(QString const& texte);
  // Frees the lent buffer, then Mets.
  UniChaine& operator=(UniChaine const& autre);
  // Shares the other's text (nothing changes on itself); the lent buffer stays.
  UniChaine& Mets(UniChaine const& autre);
  // Replaces the text by the decoded bytes; the lent buffer stays.
  UniChaine& Mets(std::string const& octets, eCodage codage);
  // Replaces the text by the decoded bytes (null: empty); the lent buffer stays.
  UniChaine& Mets(char const* octets, eCodage codage, int longueur = -1);

  // Appending and prepending.
  // Appends the other text.
  UniChaine& AjouteFin(UniChaine const& autre);
  // The overload is chosen by the constness of the string, not by the use of the result: on a
  // non-const string, a.AjouteFin(b) changes a even where only the result is wanted. Use operator+
  // or std::as_const to get a copy.
  UniChaine AjouteFin(UniChaine const& autre) const;
  // Appends the other text.
  UniChaine& operator+=(UniChaine const& autre);
  // Appends the bytes decoded as the constructor decodes them; null appends nothing.
  UniChaine& AjouteFin(char const* octets, eCodage codage, int longueur = -1);
  UniChaine AjouteFin(char const* octets, eCodage codage, int longueur = -1) const;
  // Appends the unit as a one-unit UTF-16 text: U+FEFF and U+FFFE alone append nothing.
  UniChaine& AjouteFin(unsigned short unite);
  UniChaine AjouteFin(unsigned short unite) const;
  // Puts the other text in front.
  UniChaine& AjouteDebut(UniChaine const& autre);
  UniChaine AjouteDebut(UniChaine const& autre) const;
  // Puts the decoded bytes in front; null adds nothing.
  UniChaine& AjouteDebut(char const* octets, eCodage codage, int longueur = -1);
  UniChaine AjouteDebut(char const* octets, eCodage codage, int longueur = -1) const;
  // Puts the unit in front, as AjouteFin reads it.
  UniChaine& AjouteDebut(unsigned short unite);
  UniChaine AjouteDebut(unsigned short unite) const;

  // Access.
  // The number of UTF-16 units.
  unsigned int Longueur() const;
  // True when the text has no unit.
  bool EstVide() const;
  // The unit at the index, which must be below Longueur(); Longueur() itself gives 0.
  unsigned short operator[](unsigned int index) const;
  // 0 for a negative index, else as above.
  unsigned short operator[](int index) const;
  // The text, shared.
  operator QString() const;

  // Lending an encoded, zero-terminated buffer.
  // The text encoded, zero-terminated, in tampon (cut to taille; 0 writes nothing) or the lent buffer; lacking: 0x07.
  char* PreteCString(eCodage codage, unsigned int taille = 0, char* tampon = nullptr) const;
  // The zero-terminated UTF-16 units in the lent buffer, up to the first zero unit.
  unsigned short const* PreteUniCString() const;
  // The bytes of the encoded form before its terminator (twice the units for UTF-16); the lent buffer stays.
  unsigned int Longueur(eCodage codage) const;
  // Writes the UTF-8 form, through the lent buffer.
  friend std::ostream& operator<<(std::ostream& flux, UniChaine const& chaine);
  // The sum of the UTF-8 bytes taken as signed; 0 for an empty text.
  std::int64_t hash() const override;

  // Combining marks and typography.
  // True when a combining mark stands before the first U+0000; the answer is cached until the text changes.
  bool ContientUnCaractereAccentuayNonBaseUniCode() const;
  // The text in normalization form C; a copy when it holds no combining mark.
  UniChaine DonneCompositionCanonique() const;
  // Typographic units the coding lacks replaced by their plain forms; UTF-8 and UTF-16 change nothing.
  UniChaine& ConvertisCarsTypographiques(eCodage codage);

  // Editing in place.
  // Sets the unit; an index at or beyond the end first pads the text with U+0020 up to it.
  UniChaine& MetsCarAIndex(unsigned short unite, unsigned int index);
  // Empties the text; the lent buffer stays.
  UniChaine& Vide();
  // Removes the last n units; n at least the length empties the text.
  UniChaine& EnleveFin(unsigned int n);
  // Removes the first n units; n at least the length empties the text.
  UniChaine& EnleveDebut(unsigned int n);
  // Removes n units from debut, up to the end at most; debut at or beyond the end removes nothing.
  UniChaine& EnleveIntervalle(unsigned int debut, unsigned int n);
  // Cuts the text before its first line break; unchanged without one.
  UniChaine& CoupeAuPremierRC();
  // Removes everything up to and including the last line break; unchanged without one.
  UniChaine& CoupeAuDernierRC();
  // Replaces every occurrence of the unit.
  UniChaine& Remplace(unsigned short ancien, unsigned short nouveau);
  UniChaine Remplace(unsigned short ancien, unsigned short nouveau) const;
  // Replaces every occurrence of the pattern, left to right without overlap, case-sensitive.
  UniChaine& Remplace(UniChaine const& motif, UniChaine const& remplacement);
  UniChaine Remplace(UniChaine const& motif, UniChaine const& remplacement) const;
  // Replaces n units from debut, cut at the end; a negative debut or one beyond the end changes nothing.
  UniChaine& Remplace(int debut, int n, UniChaine const& remplacement);
  UniChaine Remplace(int debut, int n, UniChaine const& remplacement) const;
  // Replaces every whole-word occurrence; a replacement holding the word is not searched again.
  UniChaine& RemplaceMotEntier(UniChaine const& mot, UniChaine const& remplacement);
  UniChaine RemplaceMotEntier(UniChaine const& mot, UniChaine const& remplacement) const;

  // n units from debut (debut < 0: 0; n < 0 or too large: to the end); empty beyond the end or for n 0.
  UniChaine SousChaine(int debut, int n) const;

  // Searches; a position written on failure is -1.
  // The first occurrence at or after debut: its index in pos, or -1 and false.
  bool Contient(unsigned short unite, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  // The same for a text, case-sensitive; an empty text is found at debut.
  bool Contient(UniChaine const& texte, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  // The same under the comparison options; pos is written only when found.
  bool Contient(UniChaine const& texte, unsigned int* pos, unsigned int debut, int options) const;
  // The last occurrence starting at or before debut (-1: the last unit): its index in pos, or -1 and false.
  bool TrouveDernier(unsigned short unite, int* pos = nullptr, int debut = -1) const;
  // The same for a text, case-sensitive.
  bool TrouveDernier(UniChaine const& texte, int* pos = nullptr, int debut = -1) const;
  // The first index at or after debut whose unit is in the set; pos is written only when found.
  bool ContientUnCarDe(UniChaine const& ensemble, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  // The first whole-word occurrence at or after debut, case-sensitive; pos holds it when found.
  bool ContientMotEntier(UniChaine const& mot, unsigned int* pos = nullptr, unsigned int debut = 0) const;
  // The same under the comparison options.
  bool ContientMotEntier(UniChaine const& mot, unsigned int* pos, unsigned int debut, int options) const;
  // True when pos is inside the text at a word separator that is not a line break; false beyond the end.
  bool AUnSeparateurDeMot(unsigned int const& pos) const;
  // True when pos is inside the text at a line break or one of ! . ? U+2029 U+2026; false beyond the end.
  bool AUnSeparateurDePhrase(unsigned int const& pos) const;
  // True when pos is inside the text at a line break; false beyond the end.
  bool AUnRetourDeChariot(unsigned int const& pos) const;
  // Stores the word separators' indexes from the last back, at most max; false without one.
  bool ContientUnSeparateurDeMot(int* positions, unsigned int max) const;
  // The first of 0-9 then A-Z, case ignored, that does not occur, in c; false with "Z" when all 36 occur.
  bool PossedeCaractereAlphaNumeriqueAbsent(char& c) const;
  // The equal units at the start of both, up to the first difference, a U+0000 or the shorter length.
  unsigned int LongueurPrefixeCommun(UniChaine const& autre) const;
  // The same at the end.
  unsigned int LongueurSuffixeCommun(UniChaine const& autre) const;

  // Comparisons.
  // Exact equality of the texts.
  bool Egal(UniChaine const& autre) const;
  // Equality of the whole texts under the comparison options; 0 is exact.
  bool Egal(UniChaine const& autre, int options) const;
  // Exact equality.
  bool operator==(UniChaine const& autre) const;
  // Exact inequality.
  bool operator!=(UniChaine const& autre) const;
  // True when the text starts with s, case-sensitive; an empty s always.
  bool CommencePar(UniChaine const& s) const;
  // True when the text from debut starts with s under the options; false for debut beyond the end.
  bool CommencePar(UniChaine const& s, int options, unsigned int debut = 0) const;
  // True when the text ends with s, case-sensitive; an empty s always.
  bool TerminePar(UniChaine const& s) const;
  // True when the text ends with s under the options (a ligature matching its two letters).
  bool TerminePar(UniChaine const& s, int options) const;
  // Negative, 0 or positive by the units' values, a prefix first.
  int Compare(UniChaine const& autre) const;
  // Ordered by the current locale's collation, texts it finds equal by Compare.
  bool operator<(UniChaine const& autre) const;
  // Whether two units match under the options (ligatures apart): base, then case, then typographic, then blank form.
  static bool UniCarEgalOption(unsigned short a, unsigned short b, unsigned int options);
  // Whether range d1, l1 of s1 matches range d2, l2 of s2; without ligatures, unequal lengths never do.
  static bool UniCarPtrEgalOption(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2,
                                  int options);
  // The same, a ligature on one side matching its two letters on the other; true only when both ranges end together.
  static bool ContientMalgrayLigature(UniChaine const& s1, int d1, int l1, UniChaine const& s2, int d2, int l2,
                                      int options);

  // Numbers.
  // The value in the base (0: 10), minus sign for negatives, lower-case letters; width and flags are not applied.
  static UniChaine DepuisNombre(int valeur, int base = 10, int largeur = 0, bool avecZeros = false,
                                bool aGauche = false);
  // The same for an unsigned value.
  static UniChaine DepuisNombre(unsigned int valeur, int base = 10, int largeur = 0, bool avecZeros = false,
                                bool aGauche = false);
  // Fixed notation with exactly that many decimals, "." as the point.
  static UniChaine DepuisNombre(double valeur, int decimales);
  // French layout: groups of three digits, "," and the decimals (0 to 9; ",0" for 0); the integer part below 2^31.
  static UniChaine DonneNombreFormatay(double valeur, bool entierSeulement, int decimales);
  // The integer in French layout, rounded to the nearest.
  static UniChaine DonneNombreFormatay(int valeur);

  // Formatting.
  // The format's % conversions filled in, unpadded; an unknown one adds nothing, a final lone % stops.
  UniChaine& vFormat(UniChaine format, va_list arguments);
  // vFormat with the arguments that follow.
  UniChaine& Format(UniChaine format, ...);
  // Replaces the text by Qt's printf formatting of the format.
  UniChaine& sprintf(char const* format, ...);
  // The same with an argument list.
  UniChaine& vsprintf(char const* format, va_list arguments);
  // The same with the format decoded in the coding.
  UniChaine& sprintf(eCodage codage, char const* format, ...);
  // The same with an argument list.
  UniChaine& vsprintf(eCodage codage, char const* format, va_list arguments);

  // Tokens and backslash escapes.
  // The parts between separators, empty ones kept or not; escaped, an odd run of \ keeps a separator.
  std::vector<UniChaine> Jetonise(unsigned short separateur, bool garderVides, bool echappements) const;
  // Jetonise without escapes, as a list.
  std::list<UniChaine> JetoniseEnListe(unsigned short separateur, bool garderVides) const;
  // The parts joined by this text (none: empty); escaped by a one-unit separator, Jetonise splits them back.
  UniChaine Joindre(std::vector<UniChaine> const& parties, bool echapper) const;
  // Puts a backslash before every backslash, then before every extra character.
  UniChaine& EncodeBackslash(UniChaine const& supplementaires);
  UniChaine EncodeBackslash(UniChaine const& supplementaires) const;
  // Undoes EncodeBackslash: halves the backslash pairs, then drops the backslash before every extra character.
  UniChaine& DecodeBackslash(UniChaine const& supplementaires);
  UniChaine DecodeBackslash(UniChaine const& supplementaires) const;
  // A backslash, then this text's units without their backslashes.
  UniChaine ListeCaracteresTraitementBackslashAvecCaracteresSupplementaires() const;

  // Line ends.
  // Every line end in the coding's form (Apple Roman CR, ISO 8859-15 LF, CP1252 CR LF); other codings change nothing.
  UniChaine& ConvertisRetoursDeCharriot(eCodage codage);

  // Text analyser form.
  // Marks with 0x05 the thin spaces in tampon, which holds this text's Apple Roman form; answers tampon.
  char* ConvertisEspacesPourAnalyseur(char* tampon) const;
  // That form in a new array the caller frees, its length before the first zero byte in longueur.
  char* CreeCStringPourAnalyseur(int& longueur) const;
  // The same form in the lent buffer.
  char* PreteCStringPourAnalyseur() const;
  // Replaces every U+0005 by the unit.
  UniChaine& ConvertisEspacesAnalyseur(unsigned short unite);
  // The composition's interval as positions in this text; unchanged without a combining mark.
  void IntervallePourIntervalleDansComposition(unsigned int debut, unsigned int fin, unsigned int& debutTexte,
                                               unsigned int& finTexte) const;

  // Percent escaping.
  // UTF-8 percent-encoded but unreserved characters, ":", "/" and those left; those forced always.
  UniChaine DonneChaineEchappayPourcent(UniChaine const& laisses, UniChaine const& forces) const;
  // Each % and two hexadecimal digits made that byte, all else kept, read as UTF-8; the argument is unread.
  UniChaine DonneChaineDesechappeePourcent(UniChaine const& inutilise) const;

  // Transforms.
  // Removes the blanks at both ends.
  UniChaine& NettoieBlancs();
  // Inner runs of blanks made one space, a blank at either end kept; a single blank stays.
  UniChaine& ConsolideBlancs();
  // Qt's lower-casing of the whole text (a unit may become several).
  UniChaine& Minusculise();
  UniChaine Minusculise() const;
  // Qt's upper-casing of the whole text.
  UniChaine& Majusculise();
  UniChaine Majusculise() const;
  // The first unit in lower case when it is not already; an empty text is unchanged.
  UniChaine& MinusculisePremiereLettre();
  // The first unit in upper case when it is not already; an empty text is unchanged.
  UniChaine& MajusculisePremiereLettre();
  // A copy with its first unit in upper case.
  UniChaine DonneChaineMajusculiseePremiereLettre() const;
  // Every apostrophe form made the unit, in a text of two units or more.
  void NormaliseApostrophe(unsigned short unite);
  // Every unit replaced by its unaccented base.
  UniChaine DonneChaineSansAccents() const;
  // Every unit replaced by the lower case of its base.
  UniChaine DonneChaineMinusculiseSansAccents() const;
  // œ Œ æ Æ written as oe OE ae AE; ß stays.
  UniChaine& Deligature();
  // The folded letters and digits, a space, then the text itself.
  UniChaine DonneChainePourTri() const;
  // ASCII letters 13 places on and digits 5 places on; twice gives the text back.
  UniChaine& CrypterRot13();
  // Removes every closed tag from < to >; a tag never closed stays.
  UniChaine& NettoieHTML();
  // The hexadecimal digits read in order, any other unit skipped, modulo 2^32; 0 for an empty text.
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
