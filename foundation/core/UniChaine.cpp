// UniChaine: construction, decoding and encoding, the lent buffer and the combining-mark
// cache.
#include "UniChaine.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "Codages.h"
#include "UniCaractere.h"

// Turns byte texts into UTF-16 on the way in and back into zero-terminated bytes on the way out.
// Input in a given coding goes through Decode, and output for lending, measuring, streaming or
// hashing goes through Encode, which works on copies and leaves the source text alone. Two mutable
// members serve const methods: the lent buffer, overwritten by the next loan, and the cached
// combining-mark answer, which edits here set back to undetermined. Plain assignment frees the
// lent buffer, while Mets and the appending methods keep it.
const unsigned short UniChaine::sCarsCanoniques[6] = {0x000A, 0x0020, 0x00A0, 0x002D, 0x2014, 0x2013};
const unsigned short UniChaine::sCarCanoniqueLatin1NonMac = 0x25CA;

// Constant-initialised, so that other files' globals may copy it before main.
constinit const UniChaine kUniChaineNulle;

namespace {

// A null answer means that no table exists for the coding; Decode and Encode then fall back on
// Qt's Latin-1 conversion. The tables are globals, so the caller must not free them.
CodageUnOctet const* DonneCodageUnOctet(UniChaine::eCodage codage) {
  switch (codage) {
    case UniChaine::kCodageMacRoman:
      return &gCodageMacRoman;
    case UniChaine::kCodageLatin9:
      return &gCodageLatin9;
    case UniChaine::kCodageWinLatin1:
      return &gCodageWinLatin1;
    case UniChaine::kCodageDOS:
      return &gCodageDOS;
    default:
      return nullptr;
  }
}

std::size_t DonneTailleTerminateur(UniChaine::eCodage codage) {
  return codage == UniChaine::kCodageUTF16 ? 2 : 1;
}

// 16-bit units in host order, n of them or up to the first zero unit; a leading byte-order
// mark is dropped and, when it is the swapped one, the units after it are swapped. The
// bytes need not be aligned.
QString DecodeUTF16(void const* octets, int n) {
  auto const* p = static_cast<char const*>(octets);
  if (n < 0) {
    // A negative count means zero-terminated: n grows until a zero unit is read, and that unit is
    // not counted.
    n = 0;
    for (char16_t unite = 1;; ++n) {
      std::memcpy(&unite, p + 2 * static_cast<std::size_t>(n), sizeof unite);
      if (unite == 0) {
        break;
      }
    }
  }
  QString texte(n, Qt::Uninitialized);
  std::memcpy(texte.data(), p, 2 * static_cast<std::size_t>(n));
  if (texte.startsWith(QChar(0xFEFF))) {
    texte.remove(0, 1);
  } else if (texte.startsWith(QChar(0xFFFE))) {
    texte.remove(0, 1);
    // A mark read as U+FFFE shows that the units came in the other byte order. For example, the
    // units FFFE 4100 lose the first one and give 0041, the letter A.
    for (QChar& unite : texte) {
      unite = QChar(qbswap(unite.unicode()));
    }
  }
  return texte;
}

// The count n is in units for UTF-16 and in bytes for the other codings; a negative one stops at
// the first zero.
QString Decode(char const* octets, UniChaine::eCodage codage, int n) {
  if (codage == UniChaine::kCodageUTF8) {
    return QString::fromUtf8(octets, n < 0 ? qstrlen(octets) : n);
  }
  if (codage == UniChaine::kCodageUTF16) {
    return DecodeUTF16(octets, n);
  }
  CodageUnOctet const* const table = DonneCodageUnOctet(codage);
  if (!table) {
    // Without a table the text ends at the first zero byte even when n is given, whereas the table
    // loop below decodes zero bytes like any others.
    return QString::fromLatin1(octets, n < 0 ? qstrlen(octets) : qstrnlen(octets, n));
  }
  if (n < 0) {
    n = qstrlen(octets);
  }
  QString texte(n, Qt::Uninitialized);
  for (int i = 0; i < n; ++i) {
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 must reach the table
    // as 233, not as -23.
    texte[i] = QChar(table->DonneUnite(static_cast<unsigned char>(octets[i])));
  }
  return texte;
}

// The encoded form of the text, terminator included.
QByteArray Encode(UniChaine const& chaine, UniChaine::eCodage codage) {
  QByteArray forme;
  if (codage == UniChaine::kCodageUTF16) {
    QString const texte = chaine;
    // UTF-16 output ends at the first zero unit, so that the only zero unit is the terminator. A
    // text of a, b, U+0000, c gives 4 bytes here and 6 with the terminator.
    qsizetype const zero = texte.indexOf(QChar(0));
    forme = QByteArray(reinterpret_cast<char const*>(texte.utf16()), 2 * (zero < 0 ? texte.size() : zero));
  } else if (codage == UniChaine::kCodageUTF8) {
    forme = QString(chaine).toUtf8();
  } else {
    // Composition comes first because a one-byte coding writes one byte per unit: e followed by
    // U+0301 becomes the single unit U+00E9 instead of a letter and a separate mark. Both steps
    // act on a copy.
    UniChaine copie = chaine.DonneCompositionCanonique();
    copie.ConvertisCarsTypographiques(codage);
    QString const texte = copie;
    if (CodageUnOctet const* const table = DonneCodageUnOctet(codage)) {
      // Characters the coding lacks and zero units alike become BEL.
      forme.resize(texte.size());
      for (qsizetype i = 0; i < texte.size(); ++i) {
        int const octet = table->DonneOctet(texte[i].unicode());
        forme[i] = static_cast<char>(octet > 0 ? octet : 0x07);
      }
    } else {
      forme = texte.toLatin1();
      forme.truncate(qstrnlen(forme.constData(), forme.size()));
    }
  }
  forme.append(static_cast<qsizetype>(DonneTailleTerminateur(codage)), '\0');
  return forme;
}

}  // namespace

// Construction and assignment.

UniChaine::UniChaine(UniChaine const& autre) : texte(autre.texte), etatMarqueCombinante(autre.etatMarqueCombinante) {}

UniChaine::UniChaine(QString const& texte) : texte(texte) {}

// Starts from the empty text and appends to it, so null bytes leave it empty.
UniChaine::UniChaine(char const* octets, eCodage codage, int longueur) {
  AjouteFin(octets, codage, longueur);
}

UniChaine::UniChaine(std::string const& octets, eCodage codage) {
  Mets(octets, codage);
}

UniChaine::UniChaine(unsigned short const* unites, int longueur) {
  if (unites) {
    texte = DecodeUTF16(unites, longueur);
  }
}

UniChaine::UniChaine(wchar_t const* texte) {
  if (texte) {
    this->texte = QString::fromWCharArray(texte);
  }
}

UniChaine::UniChaine(eCodage codage, char const* format, ...) {
  // The format is decoded before vFormat reads the arguments; va_end has to run in this same
  // function.
  va_list arguments;
  va_start(arguments, format);
  vFormat(UniChaine(format, codage), arguments);
  va_end(arguments);
}

UniChaine::~UniChaine() = default;

UniChaine& UniChaine::operator=(QString const& texte) {
  // Every pointer lent earlier by this object dangles after this call.
  LibereTamponPrete();
  etatMarqueCombinante = kMarqueNonDeterminee;
  this->texte = texte;
  return *this;
}

UniChaine& UniChaine::operator=(UniChaine const& autre) {
  // The buffer is freed even when an object is assigned to itself; only the text is then left as
  // it was.
  LibereTamponPrete();
  return Mets(autre);
}

UniChaine& UniChaine::Mets(UniChaine const& autre) {
  if (&autre != this) {
    texte = autre.texte;
    // The other's answer is not taken over; the next request scans the text again.
    etatMarqueCombinante = kMarqueNonDeterminee;
  }
  return *this;
}

UniChaine& UniChaine::Mets(std::string const& octets, eCodage codage) {
  // For UTF-16 the count is in units.
  std::size_t const taille = codage == kCodageUTF16 ? octets.size() / 2 : octets.size();
  // Passing the count instead of -1 lets an empty string give an empty text without searching for
  // a terminator. An odd last byte in UTF-16 is dropped: 5 bytes make 2 units.
  return Mets(octets.data(), codage, static_cast<int>(taille));
}

UniChaine& UniChaine::Mets(char const* octets, eCodage codage, int longueur) {
  // Decoding does not touch the lent buffer, so the bytes may come from this object's own loan.
  texte = octets ? Decode(octets, codage, longueur) : QString();
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

void UniChaine::LibereTamponPrete() {
  tamponPrete.reset();
  // The capacity must fall to 0 with the buffer, or PreteForme would skip the allocation and copy
  // into a null pointer.
  capaciteTamponPrete = 0;
}

// Appending and prepending.

UniChaine& UniChaine::AjouteFin(UniChaine const& autre) {
  texte += autre.texte;
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::AjouteFin(UniChaine const& autre) const {
  UniChaine copie(*this);
  // Since copie is not const, this picks the overload that edits in place; on a const object the
  // call would come back here without end. The other const overloads rely on the same choice.
  return copie.AjouteFin(autre);
}

UniChaine& UniChaine::operator+=(UniChaine const& autre) {
  return AjouteFin(autre);
}

UniChaine& UniChaine::AjouteFin(char const* octets, eCodage codage, int longueur) {
  if (octets) {
    texte += Decode(octets, codage, longueur);
  }
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::AjouteFin(char const* octets, eCodage codage, int longueur) const {
  UniChaine copie(*this);
  return copie.AjouteFin(octets, codage, longueur);
}

UniChaine& UniChaine::AjouteFin(unsigned short unite) {
  // The explicit count of 1 lets U+0000 be appended as a real unit. Surrogates pass one at a time:
  // D83D then DE00 end up as the pair for U+1F600.
  texte += DecodeUTF16(&unite, 1);
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::AjouteFin(unsigned short unite) const {
  UniChaine copie(*this);
  return copie.AjouteFin(unite);
}

UniChaine& UniChaine::AjouteDebut(UniChaine const& autre) {
  texte.prepend(autre.texte);
  // Text put in front can change the answer both ways: a mark makes it true, and a U+0000 hides
  // the marks behind it.
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::AjouteDebut(UniChaine const& autre) const {
  UniChaine copie(*this);
  return copie.AjouteDebut(autre);
}

UniChaine& UniChaine::AjouteDebut(char const* octets, eCodage codage, int longueur) {
  if (octets) {
    texte.prepend(Decode(octets, codage, longueur));
  }
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::AjouteDebut(char const* octets, eCodage codage, int longueur) const {
  UniChaine copie(*this);
  return copie.AjouteDebut(octets, codage, longueur);
}

UniChaine& UniChaine::AjouteDebut(unsigned short unite) {
  texte.prepend(DecodeUTF16(&unite, 1));
  etatMarqueCombinante = kMarqueNonDeterminee;
  return *this;
}

UniChaine UniChaine::AjouteDebut(unsigned short unite) const {
  UniChaine copie(*this);
  return copie.AjouteDebut(unite);
}

UniChaine operator+(UniChaine const& gauche, UniChaine const& droite) {
  return gauche.AjouteFin(droite);
}

// Access.

unsigned int UniChaine::Longueur() const {
  return static_cast<unsigned int>(texte.size());
}

bool UniChaine::EstVide() const {
  return texte.isEmpty();
}

unsigned short UniChaine::operator[](unsigned int index) const {
  return index < Longueur() ? texte[index].unicode() : 0;
}

unsigned short UniChaine::operator[](int index) const {
  return index < 0 ? 0 : (*this)[static_cast<unsigned int>(index)];
}

UniChaine::operator QString() const {
  return texte;
}

// Lending an encoded buffer.

char* UniChaine::PreteForme(QByteArray const& forme) const {
  auto const taille = static_cast<std::uint32_t>(forme.size());
  // The buffer only grows. After a 4-byte form, a 3-byte one reuses it and a 6-byte one replaces
  // it, which invalidates pointers lent before. Even without a new allocation, the earlier
  // contents are overwritten.
  if (capaciteTamponPrete < taille) {
    tamponPrete = std::make_unique_for_overwrite<char[]>(taille);
    capaciteTamponPrete = taille;
  }
  std::memcpy(tamponPrete.get(), forme.constData(), taille);
  return tamponPrete.get();
}

char* UniChaine::PreteCString(eCodage codage, unsigned int taille, char* tampon) const {
  QByteArray const forme = Encode(*this, codage);
  // Without a caller's buffer the size is ignored and the whole form is lent.
  if (!tampon) {
    return PreteForme(forme);
  }
  // Cut to the caller's size, whole units for UTF-16, and always terminated.
  std::size_t m = std::min<std::size_t>(taille, forme.size());
  if (codage == kCodageUTF16) {
    // With UTF-16 and a size of 7, the text abc has an 8-byte form: m is cut to 7, then to 6, and
    // the terminator takes the last two bytes, leaving ab. A size of 1 falls to 0 and nothing is
    // written.
    m &= ~std::size_t{1};
  }
  if (m == 0) {
    return tampon;
  }
  std::memcpy(tampon, forme.constData(), m);
  std::memset(tampon + m - DonneTailleTerminateur(codage), 0, DonneTailleTerminateur(codage));
  return tampon;
}

unsigned short const* UniChaine::PreteUniCString() const {
  return reinterpret_cast<unsigned short const*>(PreteCString(kCodageUTF16));
}

unsigned int UniChaine::Longueur(eCodage codage) const {
  QByteArray const forme = Encode(*this, codage);
  // In bytes for UTF-16 too: twice the units before the first zero unit.
  if (codage == kCodageUTF16) {
    return static_cast<unsigned int>(forme.size() - 2);
  }
  // Counting stops at a U+0000 in UTF-8. The text U+00E9 counts 2 bytes in UTF-8 and 1 in a
  // one-byte coding.
  return static_cast<unsigned int>(qstrlen(forme.constData()));
}

std::ostream& operator<<(std::ostream& flux, UniChaine const& chaine) {
  QByteArray const forme = Encode(chaine, UniChaine::kCodageUTF8);
  // The size less one leaves out the terminator, while zero bytes within the text are written. The
  // loan replaces what the buffer held before.
  return flux.write(chaine.PreteForme(forme), forme.size() - 1);
}

std::int64_t UniChaine::hash() const {
  QByteArray const forme = Encode(*this, kCodageUTF8);
  char const* const octets = PreteForme(forme);
  std::int64_t somme = 0;
  for (qsizetype i = 0; i + 1 < forme.size(); ++i) {
    // The signed cast gives the same sum whether or not char is signed: U+00E9 is C3 A9, so -61 -
    // 87 = -148. Order does not count, so ab and ba both give 195. Computing the hash also
    // overwrites the lent buffer.
    somme += static_cast<std::int8_t>(octets[i]);
  }
  return somme;
}

// Combining marks and typography.

bool UniChaine::ContientUnCaractereAccentuayNonBaseUniCode() const {
  if (etatMarqueCombinante == kMarqueNonDeterminee) {
    // Set before the scan, so that an empty text, or one without a mark before its end or first
    // U+0000, keeps this answer.
    etatMarqueCombinante = kSansMarque;
    for (QChar const unite : texte) {
      if (unite.isNull()) {
        break;
      }
      if (unite.isMark()) {
        etatMarqueCombinante = kAvecMarque;
        break;
      }
    }
  }
  return etatMarqueCombinante == kAvecMarque;
}

UniChaine UniChaine::DonneCompositionCanonique() const {
  if (ContientUnCaractereAccentuayNonBaseUniCode()) {
    // The new object starts undetermined, which matters because marks without a composed form
    // remain after normalization.
    return UniChaine(QString(*this).normalized(QString::NormalizationForm_C));
  }
  return *this;
}

UniChaine& UniChaine::ConvertisCarsTypographiques(eCodage codage) {
  // These two codings can write every unit, so nothing needs a plain form.
  if (codage == kCodageUTF8 || codage == kCodageUTF16) {
    return *this;
  }
  auto const contient = [](unsigned short const* groupe, std::uint32_t taille, unsigned short unite) {
    return std::find(groupe, groupe + taille, unite) != groupe + taille;
  };
  // Each replacement is one unit for one, so the length and the indexes hold throughout the loop.
  for (qsizetype i = 0; i < texte.size(); ++i) {
    unsigned short const unite = texte[i].unicode();
    // Every unit of the groups and symbols lies above U+0084.
    if (unite < 0x0085) {
      continue;
    }
    unsigned short remplacement = unite;
    // Group number and canonical unit are paired by index, so both arrays must keep the same
    // order: a unit found in group 3 becomes U+002D. The search ends at the first group that
    // changes the unit.
    for (int groupe = 0; groupe < 6 && remplacement == unite; ++groupe) {
      if (contient(UniCaractere::sCarsARemplacer[groupe], UniCaractere::sNbCarsARemplacer[groupe], unite)) {
        remplacement = sCarsCanoniques[groupe];
      }
    }
    // The test looks at the result of the groups, not at the original unit, and applies to Apple
    // Roman alone; the six groups serve every one-byte coding.
    if (codage == kCodageMacRoman &&
        contient(UniCaractere::sSymbolesLatin1NonMac, UniCaractere::sNbSymbolesLatin1NonMac, remplacement)) {
      remplacement = sCarCanoniqueLatin1NonMac;
    }
    if (remplacement != unite) {
      texte[i] = QChar(remplacement);
    }
  }
  return *this;
}
