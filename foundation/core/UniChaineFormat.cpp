// UniChaine: numbers to text, formatting, tokens and escapes, line ends, the
// analyser form, percent escaping and the text transforms.
#include "UniChaine.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "UniCaractere.h"

namespace {

constexpr QChar kBackslash = u'\\';
// This unit and the byte below must keep the same value: ConvertisEspacesPourAnalyseur writes the
// byte, and ConvertisEspacesAnalyseur looks for the unit.
constexpr unsigned short kMarqueAnalyseur = 0x0005;
constexpr char kOctetMarqueAnalyseur = 0x05;
constexpr unsigned short kEspacesFinsAnalyseur[] = {0x2006, 0x2008, 0x2009, 0x200A, 0x202F};
// U+FFFF is a Unicode noncharacter. Two in a row stand for a line end during
// ConvertisRetoursDeCharriot, so a pair already in the text would become a line end too.
constexpr QChar kMarqueFinDeLigne = QChar(0xFFFF);

struct Ligature {
  unsigned short unite;
  char const* lettres;
};
constexpr Ligature kLigatures[] = {{UniCaractere::koeLig, "oe"},
                                   {UniCaractere::kOELig, "OE"},
                                   {UniCaractere::kaeLig, "ae"},
                                   {UniCaractere::kAELig, "AE"}};

UniChaine UnCaractere(QChar caractere) {
  return UniChaine(QString(caractere));
}

int BaseValide(int base) {
  // A base Qt cannot write in falls back to decimal, like 0.
  return base >= 2 && base <= 36 ? base : 10;
}

// Qt's printf formatting of a UTF-8 format.
QString FormateQt(QByteArray const& formatUtf8, va_list arguments) {
  return QString::vasprintf(formatUtf8.constData(), arguments);
}

// An odd run means that its last backslash escapes whatever follows; in an even run the
// backslashes escape each other, and a separator after them is a real one.
bool TermineParUnNombreImpairDeBackslashs(QString const& texte) {
  qsizetype n = 0;
  for (qsizetype i = texte.size(); i > 0 && texte[i - 1] == kBackslash; --i) {
    ++n;
  }
  return n % 2 == 1;
}

// The value in decimal, a space between groups of three digits from the right.
QString GroupeParMilliers(long long valeur) {
  QString const chiffres = QString::number(valeur);
  QString groupe;
  for (qsizetype i = 0; i < chiffres.size(); ++i) {
    // A space goes in wherever a multiple of three digits remains. With 1234567 that is before i =
    // 1, with 6 left, and i = 4, with 3 left: "1 234 567". The value must not be negative, because
    // a minus sign would count as a digit.
    if (i > 0 && (chiffres.size() - i) % 3 == 0) {
      groupe += u' ';
    }
    groupe += chiffres[i];
  }
  return groupe;
}

}  // namespace

// Numbers.

UniChaine UniChaine::DepuisNombre(int valeur, int base, int, bool, bool) {
  return UniChaine(QString::number(valeur, BaseValide(base)));
}

UniChaine UniChaine::DepuisNombre(unsigned int valeur, int base, int, bool, bool) {
  return UniChaine(QString::number(valeur, BaseValide(base)));
}

UniChaine UniChaine::DepuisNombre(double valeur, int decimales) {
  return UniChaine(QString::number(valeur, 'f', decimales));
}

UniChaine UniChaine::DonneNombreFormatay(double valeur, bool entierSeulement, int decimales) {
  bool const negatif = valeur < 0;
  double const v = std::fabs(valeur);
  long long puissance = 1;
  // puissance is 10 to the power decimales and must fit a long long, which allows 18 decimals at
  // most.
  for (int i = 0; i < decimales; ++i) {
    puissance *= 10;
  }
  long long entier = static_cast<long long>(std::floor(v));
  // Rounds to the requested decimals: 1234.567 with 2 gives floor(56.7 + 0.5) = 57, hence "1
  // 234,57".
  long long fraction = static_cast<long long>(std::floor(double(puissance) * (v - double(entier)) + 0.5));
  // Without decimals the rounding above already decided: half of 1 would be 0.
  if (fraction == puissance || (entierSeulement && decimales > 0 && fraction >= puissance / 2)) {
    // Rounding can fill the fraction completely. 1.999 with 2 decimals gives 100, equal to
    // puissance, so the whole part becomes 2 and the text "2,00" instead of "1,100".
    ++entier;
    fraction = 0;
  }
  QString texte = GroupeParMilliers(entier);
  if (!entierSeulement) {
    // Leading zeros must be put back, since the fraction is held as a number: 1.05 has fraction 5,
    // written "05".
    texte += u',' + QString::number(fraction).rightJustified(decimales, u'0');
  }
  // The sign is added last, to stay out of the digit grouping.
  if (negatif) {
    texte.prepend(u'-');
  }
  return UniChaine(texte);
}

UniChaine UniChaine::DonneNombreFormatay(int valeur) {
  // An int has no fraction, so the single decimal passed here never changes the result.
  return DonneNombreFormatay(double(valeur), true, 1);
}

// Formatting.

UniChaine& UniChaine::vFormat(UniChaine format, va_list arguments) {
  // format is received by value, so this object may serve as its own format although it is emptied
  // here. An object passed for %s must be a different one, as it is read after this point.
  Vide();
  unsigned int const n = format.Longueur();
  unsigned int i = 0;
  while (i < n) {
    unsigned short const unite = format[i++];
    if (unite != u'%') {
      // Appended as it stands: a lone byte-order mark is text here, not a mark.
      texte += QChar(unite);
      continue;
    }
    // A lone percent sign at the very end is dropped.
    if (i >= n) {
      break;
    }
    // The minus sign is accepted but has no effect on the output.
    if (format[i] == u'-') {
      ++i;
    }
    bool zeros = false;
    while (i < n && format[i] == u'0') {
      zeros = true;
      ++i;
    }
    bool avecLargeur = false;
    int largeur = 0;
    // The digits are read for every conversion, yet only %f uses them.
    while (i < n && format[i] >= u'0' && format[i] <= u'9') {
      avecLargeur = true;
      largeur = largeur * 10 + (format[i] - u'0');
      ++i;
    }
    // Past the end the conversion unit is the terminating zero, which converts nothing.
    unsigned short const conversion = format[i++];
    switch (conversion) {
      case u'%':
        AjouteFin(static_cast<unsigned short>(u'%'));
        break;
      case u's':
        // %s expects a pointer to a UniChaine, not a char pointer. A null one adds nothing but
        // still uses up its argument.
        if (UniChaine const* texte = va_arg(arguments, UniChaine const*)) {
          AjouteFin(*texte);
        }
        break;
      case u'd':
      case u'u':
        AjouteFin(DepuisNombre(va_arg(arguments, int), 10));
        break;
      case u'x':
      case u'X':
        AjouteFin(DepuisNombre(va_arg(arguments, int), 16));
        break;
      case u'p':
        AjouteFin(UniChaine(QStringLiteral("0x") +
                            QString::number(reinterpret_cast<quintptr>(va_arg(arguments, void*)), 16)));
        break;
      case u'f':
        // The number is a count of decimals, not a width: "%3f" writes 1.5 as "1.500", "%0f"
        // writes no decimals, and a bare "%f" writes 10.
        AjouteFin(DepuisNombre(va_arg(arguments, double), avecLargeur || zeros ? largeur : 10));
        break;
      case u'c':
        AjouteFin(static_cast<unsigned short>(va_arg(arguments, int) & 0xFFFF));
        break;
      // An unknown conversion prints nothing and takes no argument. A precision is not understood
      // either: in "%.2f" the point is the conversion, and "2f" comes out as text.
      default:
        break;
    }
  }
  return *this;
}

UniChaine& UniChaine::Format(UniChaine format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vFormat(format, arguments);
  va_end(arguments);
  return *this;
}

UniChaine& UniChaine::sprintf(char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vsprintf(format, arguments);
  va_end(arguments);
  return *this;
}

UniChaine& UniChaine::vsprintf(char const* format, va_list arguments) {
  // The format is Latin-1 text; Qt reads formats as UTF-8.
  return Mets(UniChaine(FormateQt(QString::fromLatin1(format).toUtf8(), arguments)));
}

UniChaine& UniChaine::sprintf(eCodage codage, char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vsprintf(codage, format, arguments);
  va_end(arguments);
  return *this;
}

// codage describes the bytes of the format only. Qt reads a char pointer given for %s as UTF-8
// whatever the codage.
UniChaine& UniChaine::vsprintf(eCodage codage, char const* format, va_list arguments) {
  return Mets(UniChaine(FormateQt(QString(UniChaine(format, codage)).toUtf8(), arguments)));
}

// Tokens and backslash escapes.

std::vector<UniChaine> UniChaine::Jetonise(unsigned short separateur, bool garderVides, bool echappements) const {
  // With escapes the empty parts are dropped only once the escaped separators are
  // joined again, or "a\;;b" would lose its empty part and come back as "a;b".
  QStringList parties =
      texte.split(QChar(separateur), garderVides || echappements ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
  std::vector<UniChaine> jetons;
  jetons.reserve(std::size_t(parties.size()));
  UniChaine const supplementaires = UnCaractere(QChar(separateur));
  for (qsizetype k = 0; k < parties.size(); ++k) {
    if (!echappements) {
      jetons.emplace_back(parties[k]);
      continue;
    }
    QString jeton = parties[k];
    // Joins the parts that were cut at an escaped separator, testing the new end each time. With
    // ';', the text "a\;b;c" splits into "a\", "b" and "c"; the first two become "a\;b", decoded
    // to "a;b", and "c" stays apart. A last part ending in a backslash has nothing to join.
    while (k + 1 < parties.size() && TermineParUnNombreImpairDeBackslashs(jeton)) {
      jeton += QChar(separateur) + parties[k + 1];
      // Removing the absorbed part lets the outer loop go on at k + 1 without meeting it twice.
      parties.removeAt(k + 1);
    }
    UniChaine decode(jeton);
    decode.DecodeBackslash(supplementaires);
    if (garderVides || !decode.EstVide()) {
      jetons.push_back(decode);
    }
  }
  return jetons;
}

std::list<UniChaine> UniChaine::JetoniseEnListe(unsigned short separateur, bool garderVides) const {
  // Escapes are not handled in this form, so a backslash stays an ordinary character.
  std::vector<UniChaine> const jetons = Jetonise(separateur, garderVides, false);
  return std::list<UniChaine>(jetons.begin(), jetons.end());
}

UniChaine UniChaine::Joindre(std::vector<UniChaine> const& parties, bool echapper) const {
  if (parties.empty()) {
    return kUniChaineNulle;
  }
  // This object is the separator. It is escaped inside the parts only when it is a single unit,
  // because EncodeBackslash treats each unit of its list separately. With ";", the parts "a;b" and
  // "c" give "a\;b;c", which Jetonise can split back with escapes on.
  bool const encoder = echapper && Longueur() == 1;
  UniChaine resultat;
  for (std::size_t i = 0; i < parties.size(); ++i) {
    if (i > 0) {
      resultat.AjouteFin(*this);
    }
    resultat.AjouteFin(encoder ? parties[i].EncodeBackslash(*this) : parties[i]);
  }
  return resultat;
}

UniChaine UniChaine::ListeCaracteresTraitementBackslashAvecCaracteresSupplementaires() const {
  QString liste = texte;
  // Any backslash given by the caller is removed before one is put in front, so it is handled
  // exactly once and first.
  liste.remove(kBackslash);
  return UniChaine(kBackslash + liste);
}

UniChaine& UniChaine::EncodeBackslash(UniChaine const& supplementaires) {
  UniChaine const liste = supplementaires.ListeCaracteresTraitementBackslashAvecCaracteresSupplementaires();
  // The backslash has to come first: handled after ';', it would double the one just added and
  // turn "\;" into "\\;". For the same reason supplementaires must not name a unit twice.
  for (QChar const caractere : liste.texte) {
    Remplace(UnCaractere(caractere), UniChaine(QString(kBackslash) + caractere));
  }
  return *this;
}

UniChaine UniChaine::EncodeBackslash(UniChaine const& supplementaires) const {
  UniChaine copie(*this);
  return copie.EncodeBackslash(supplementaires);
}

UniChaine& UniChaine::DecodeBackslash(UniChaine const& supplementaires) {
  UniChaine const liste = supplementaires.ListeCaracteresTraitementBackslashAvecCaracteresSupplementaires();
  // Pairs of backslashes are reduced before the other escapes, which suits text made by
  // EncodeBackslash with the same list. "\\\;" becomes "\\;" and then "\;", the text that was
  // encoded.
  for (QChar const caractere : liste.texte) {
    Remplace(UniChaine(QString(kBackslash) + caractere), UnCaractere(caractere));
  }
  return *this;
}

UniChaine UniChaine::DecodeBackslash(UniChaine const& supplementaires) const {
  UniChaine copie(*this);
  return copie.DecodeBackslash(supplementaires);
}

// Line ends.

UniChaine& UniChaine::ConvertisRetoursDeCharriot(eCodage codage) {
  // Mac takes "\r", Latin-9 "\n" and Windows "\r\n"; any other codage leaves the text as it is.
  QString cible;
  switch (codage) {
    case kCodageMacRoman:
      cible = QStringLiteral("\r");
      break;
    case kCodageLatin9:
      cible = QStringLiteral("\n");
      break;
    case kCodageWinLatin1:
      cible = QString(2, kMarqueFinDeLigne);
      break;
    default:
      return *this;
  }
  QString const marque(2, kMarqueFinDeLigne);
  // The two-unit ends are set aside first, or each half would be converted by itself and one line
  // end would become two.
  texte.replace(QStringLiteral("\r\n"), marque);
  texte.replace(u'\r', cible);
  texte.replace(u'\n', cible);
  texte.replace(marque, cible);
  if (codage == kCodageWinLatin1) {
    // Windows ends are written only once no single return or line feed is left to convert. Written
    // earlier, "\r\n" made from a lone "\r" would have its "\n" replaced again.
    texte.replace(marque, QStringLiteral("\r\n"));
  }
  return *this;
}

// Text analyser form.

char* UniChaine::ConvertisEspacesPourAnalyseur(char* tampon) const {
  // tampon must hold the zero-terminated encoded form of this text. With combining marks present,
  // a unit's index here no longer gives its byte there.
  bool const compose = ContientUnCaractereAccentuayNonBaseUniCode();
  // The encoded form has no zero byte of its own; a position past its end (bytes
  // and units out of step) must not overwrite the terminator or what follows.
  std::size_t const octets = std::strlen(tampon);
  for (unsigned int k = 0; k < Longueur(); ++k) {
    unsigned short const unite = texte[k].unicode();
    if (std::find(std::begin(kEspacesFinsAnalyseur), std::end(kEspacesFinsAnalyseur), unite) ==
        std::end(kEspacesFinsAnalyseur)) {
      continue;
    }
    // The byte position is the length of the composed text before the unit. For e, U+0301 and
    // U+2009, the space is at k = 2, but the two units before it compose to one, so byte 1 is
    // marked.
    unsigned int const position = compose ? SousChaine(0, int(k)).DonneCompositionCanonique().Longueur() : k;
    if (position < octets) {
      tampon[position] = kOctetMarqueAnalyseur;
    }
  }
  return tampon;
}

char* UniChaine::CreeCStringPourAnalyseur(int& longueur) const {
  unsigned int const taille = Longueur() + 1;
  // The caller owns this array and must release it with delete[].
  char* tampon = new char[taille];
  PreteCString(kCodageMacRoman, taille, tampon);
  ConvertisEspacesPourAnalyseur(tampon);
  // Measured on the bytes actually written, without the terminator, rather than taken from the
  // number of units.
  longueur = int(std::strlen(tampon));
  return tampon;
}

char* UniChaine::PreteCStringPourAnalyseur() const {
  // The buffer obtained from PreteCString is altered in place, and this method allocates none of
  // its own.
  return ConvertisEspacesPourAnalyseur(PreteCString(kCodageMacRoman));
}

UniChaine& UniChaine::ConvertisEspacesAnalyseur(unsigned short unite) {
  // The way back cannot tell the listed spaces apart, since they all became the same mark; unite
  // replaces every one of them.
  return Remplace(kMarqueAnalyseur, unite);
}

void UniChaine::IntervallePourIntervalleDansComposition(unsigned int debut, unsigned int fin, unsigned int& debutTexte,
                                                        unsigned int& finTexte) const {
  debutTexte = debut;
  finTexte = fin;
  // Without combining marks, positions in the text and in its composition are the same.
  if (!ContientUnCaractereAccentuayNonBaseUniCode()) {
    return;
  }
  long long const n = Longueur();
  // Length of the composition of the first q + 1 units.
  auto longueurComposee = [this](long long q) {
    return static_cast<long long>(SousChaine(0, int(q + 1)).DonneCompositionCanonique().Longueur());
  };
  auto avance = [&](unsigned int& position, unsigned int cible) {
    while (position < n) {
      // Moves by the number of composed units still missing, until none is. In e, U+0301, a, b,
      // composed position 1 starts at unit 1: two units compose to 1, so d = 2 - 1 = 1. At unit 2,
      // three units compose to 2, d is 0, and the answer is 2. The arithmetic is signed because d
      // can be negative.
      long long const d = (static_cast<long long>(cible) + 1) - longueurComposee(position);
      position = static_cast<unsigned int>(position + d);
      if (d <= 0) {
        break;
      }
    }
  };
  avance(debutTexte, debut);
  // The shift found for the start gives the end a head start. If the caller passed one variable
  // for both, adding it would apply the shift twice.
  if (&debutTexte != &finTexte) {
    finTexte += debutTexte - debut;
  }
  avance(finTexte, fin);
}

// Percent escaping.

UniChaine UniChaine::DonneChaineEchappayPourcent(UniChaine const& laisses, UniChaine const& forces) const {
  // ":" and "/" are left readable in addition to laisses, while units in forces are escaped even
  // if normally kept. "a b/c" becomes "a%20b/c", and é becomes its two UTF-8 bytes, "%C3%A9".
  QByteArray const echappe =
      QUrl::toPercentEncoding(texte, QString(laisses).toLatin1() + ":/", QString(forces).toLatin1());
  return UniChaine(QString::fromLatin1(echappe.constData(), qstrnlen(echappe.constData(), echappe.size())));
}

UniChaine UniChaine::DonneChaineDesechappeePourcent(UniChaine const&) const {
  // Only "%" and two hexadecimal digits stand for a byte; anything else is copied as it stands.
  QByteArray const octets = texte.toUtf8();
  QByteArray decodes;
  decodes.reserve(octets.size());
  for (qsizetype i = 0; i < octets.size(); ++i) {
    // The bound comes before the digits are read, so "100%" or a final "%4" is copied unchanged.
    // The casts matter because isxdigit is undefined for negative char values.
    if (octets[i] == '%' && i + 2 < octets.size() && std::isxdigit(static_cast<unsigned char>(octets[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(octets[i + 2]))) {
      decodes.append(static_cast<char>(QByteArray(octets.constData() + i + 1, 2).toInt(nullptr, 16)));
      // Skips the two digits, so a decoded percent sign is not read again: "%2541" gives "%41",
      // not "A".
      i += 2;
    } else {
      decodes.append(octets[i]);
    }
  }
  // Converted only at the end, because one character may be spread over several escapes, like
  // "%C3%A9" for é.
  return UniChaine(QString::fromUtf8(decodes));
}

// Transforms.

UniChaine& UniChaine::NettoieBlancs() {
  texte = texte.trimmed();
  return *this;
}

UniChaine& UniChaine::ConsolideBlancs() {
  if (texte.isEmpty()) {
    return *this;
  }
  qsizetype const n = texte.size();
  QChar const premier = texte[0];
  QChar const dernier = texte[n - 1];
  bool const gardePremier = premier.isSpace();
  // A text of one blank keeps it once: the first unit is also the last.
  bool const gardeDernier = n > 1 && dernier.isSpace();
  // simplified() strips both ends and reduces inner runs to one space, so the outer blanks were
  // noted beforehand and return as the very units they were. A tab, "a", two spaces, "b" and a
  // space become the tab, "a b" and the space.
  texte = texte.simplified();
  if (gardePremier) {
    texte.prepend(premier);
  }
  if (gardeDernier) {
    texte.append(dernier);
  }
  return *this;
}

UniChaine& UniChaine::Minusculise() {
  texte = texte.toLower();
  return *this;
}

UniChaine UniChaine::Minusculise() const {
  UniChaine copie(*this);
  return copie.Minusculise();
}

UniChaine& UniChaine::Majusculise() {
  // Qt can lengthen the text here, as ß becomes "SS", so positions taken earlier may no longer
  // fit.
  texte = texte.toUpper();
  return *this;
}

UniChaine UniChaine::Majusculise() const {
  UniChaine copie(*this);
  return copie.Majusculise();
}

UniChaine& UniChaine::MinusculisePremiereLettre() {
  // A first letter already flagged as lower case is left alone, which also spares the mark state
  // that MetsCarAIndex resets. The table gives one unit for one unit, so the length stays the
  // same.
  if (!texte.isEmpty() && !(DonneInfoUniCaractere(texte[0].unicode()).drapeaux[2] & kLettreMinuscule)) {
    MetsCarAIndex(DonneInfoUniCaractere(texte[0].unicode()).minuscule, 0);
  }
  return *this;
}

UniChaine& UniChaine::MajusculisePremiereLettre() {
  if (!texte.isEmpty() && !(DonneInfoUniCaractere(texte[0].unicode()).drapeaux[1] & kLettreMajuscule)) {
    MetsCarAIndex(DonneInfoUniCaractere(texte[0].unicode()).majuscule, 0);
  }
  return *this;
}

UniChaine UniChaine::DonneChaineMajusculiseePremiereLettre() const {
  UniChaine copie(*this);
  return copie.MajusculisePremiereLettre();
}

void UniChaine::NormaliseApostrophe(unsigned short unite) {
  // A text of a single unit is left alone, so a lone apostrophe keeps its form.
  if (texte.size() < 2) {
    return;
  }
  for (QChar& caractere : texte) {
    if (DonneInfoUniCaractere(caractere.unicode()).drapeaux[1] & kApostrophe) {
      caractere = QChar(unite);
    }
  }
  etatMarqueCombinante = kMarqueNonDeterminee;
}

UniChaine UniChaine::DonneChaineSansAccents() const {
  QString sansAccents = texte;
  for (QChar& caractere : sansAccents) {
    // Each unit is exchanged for one unit, so the length is unchanged and a separate combining
    // mark is not dropped but mapped like the others.
    caractere = QChar(DonneInfoUniCaractere(caractere.unicode()).base);
  }
  return UniChaine(sansAccents);
}

UniChaine UniChaine::DonneChaineMinusculiseSansAccents() const {
  QString plie = texte;
  for (QChar& caractere : plie) {
    // Base first, then lower case, the order UniCarEgalOption uses. Two texts it finds equal unit
    // by unit with accents and case ignored thus give identical results here.
    caractere = QChar(DonneInfoUniCaractere(DonneInfoUniCaractere(caractere.unicode()).base).minuscule);
  }
  return UniChaine(plie);
}

UniChaine& UniChaine::Deligature() {
  for (Ligature const& ligature : kLigatures) {
    // One unit becomes two letters, so each ligature lengthens the text by one: "œuf" becomes
    // "oeuf".
    Remplace(UnCaractere(QChar(ligature.unite)), UniChaine(ligature.lettres, kCodageUTF8));
  }
  return *this;
}

UniChaine UniChaine::DonneChainePourTri() const {
  UniChaine plie = DonneChaineMinusculiseSansAccents();
  plie.Deligature();
  QString cle;
  for (QChar const caractere : std::as_const(plie.texte)) {
    // Blanks and punctuation are left out of the first part of the key, so they do not weigh in
    // the main order.
    if (DonneInfoUniCaractere(caractere.unicode()).drapeaux[1] & kLettreOuChiffre) {
      cle += caractere;
    }
  }
  // The original text follows as a tie-breaker for entries that fold alike. "Été 2" gives the key
  // "ete2 Été 2".
  cle += u' ';
  cle += texte;
  return UniChaine(cle);
}

UniChaine& UniChaine::CrypterRot13() {
  for (QChar& caractere : texte) {
    char16_t const u = caractere.unicode();
    // Letters turn by 13 of 26 and digits by 5 of 10, half a circle each, so a second call
    // restores the text: n becomes a, 7 becomes 2, and back. Accented letters and other units are
    // not touched.
    if (u >= u'a' && u <= u'z') {
      caractere = QChar(u'a' + (u - u'a' + 13) % 26);
    } else if (u >= u'A' && u <= u'Z') {
      caractere = QChar(u'A' + (u - u'A' + 13) % 26);
    } else if (u >= u'0' && u <= u'9') {
      caractere = QChar(u'0' + (u - u'0' + 5) % 10);
    }
  }
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine& UniChaine::NettoieHTML() {
  // One pass: the units of an open tag wait aside, dropped when it closes and put
  // back when the text ends first. Scanning again from where a removed tag began
  // reads the unit after its ">", so this is the same scan.
  QString propre;
  QString balise;
  bool dansBalise = false;
  for (QChar const caractere : std::as_const(texte)) {
    if (!dansBalise) {
      if (caractere == u'<') {
        dansBalise = true;
        balise = caractere;
      } else {
        propre += caractere;
      }
    } else if (caractere == u'>') {
      dansBalise = false;
      balise.clear();
    } else {
      // A further "<" inside an open tag is only one more unit of it: "a<b<c>d" gives "ad".
      balise += caractere;
    }
  }
  if (dansBalise) {
    // A "<" that is never closed was no tag, so "1 < 2" comes out whole.
    propre += balise;
  }
  // Units are only ever removed, so an equal size means an unchanged text, whose mark state can be
  // kept.
  if (propre.size() != texte.size()) {
    texte = propre;
    etatMarqueCombinante = kMarqueNonDeterminee;
  }
  return *this;
}

unsigned int UniChaine::DonneEntierHex() const {
  unsigned int resultat = 0;
  // Units that are not hexadecimal digits are skipped rather than ending the number. "0x1F" reads
  // 0, passes over x, then reads 1 and 1 * 16 + 15 = 31. No digit at all gives 0, and a value too
  // large wraps, keeping its lowest digits.
  for (QChar const caractere : texte) {
    char16_t const u = caractere.unicode();
    if (u >= u'0' && u <= u'9') {
      resultat = resultat * 16 + (u - u'0');
    } else if (u >= u'a' && u <= u'f') {
      resultat = resultat * 16 + (u - u'a' + 10);
    } else if (u >= u'A' && u <= u'F') {
      resultat = resultat * 16 + (u - u'A' + 10);
    }
  }
  return resultat;
}
