// Fichier: the file stream's opening, codings and byte-order marks, lines and contents, and
// the static tests on paths.
#include "Fichier.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "RoutinesFichier.h"

namespace ulx {

namespace {

// The standard stream reads at most this many bytes in one call.
constexpr unsigned long kPasLectureMax = 2147483647;
constexpr unsigned int kEssaisSuppression = 3;
constexpr int kOctetLF = 0x0A;
constexpr int kOctetCR = 0x0D;
constexpr char16_t kUniteLF = 0x000A;
constexpr char16_t kUniteCR = 0x000D;
constexpr unsigned char kBOMUTF8[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char kBOMUTF16BE[] = {0xFE, 0xFF};
constexpr unsigned char kBOMUTF16LE[] = {0xFF, 0xFE};
// All bits set, the same value as a failed tellg or tellp cast to unsigned. DonneLongueur turns it
// back into -1.
constexpr std::uint64_t kPositionInvalide = std::numeric_limits<std::uint64_t>::max();

// A length read from the stream as a long: -1 when unknown or beyond what a long holds (2 GiB
// where long has 32 bits), rather than a length cut to its low bits.
long DonneLongueur(std::uint64_t position) {
  auto const longueur = static_cast<std::int64_t>(position);
  if (longueur < 0 || longueur > std::numeric_limits<long>::max()) {
    return -1;
  }
  return static_cast<long>(longueur);
}

template <std::size_t n>
bool CommencePar(unsigned char const* octets, std::size_t nombre, unsigned char const (&marque)[n]) {
  // The length is tested first, so a file shorter than the mark is never compared beyond the bytes
  // read.
  return nombre >= n && std::equal(marque, marque + n, octets);
}

}  // namespace

Fichier::Fichier() = default;

Fichier::Fichier(UniChemin const& chemin, int mode, UniChaine::eCodage codage, bool sansBOM) {
  Ouvre(chemin, mode, codage, sansBOM);
}

Fichier::Fichier(UniChemin const& chemin, int mode, ChaineN::eCodage codage, bool sansBOM) {
  Ouvre(chemin, mode, codage, sansBOM);
}

Fichier::~Fichier() {
  Ferme();
}

void Fichier::Ouvre(UniChemin const& nouveauChemin, int nouveauMode, UniChaine::eCodage codage, bool sansBOM) {
  // The fields are set before Init, which takes the path and the mode from them.
  chemin = nouveauChemin;
  mode = nouveauMode;
  codageUniChaine = codage;
  codageChaineN = T(codage);
  Init(sansBOM, false);
}

void Fichier::Ouvre(UniChemin const& nouveauChemin, int nouveauMode, ChaineN::eCodage codage, bool sansBOM) {
  chemin = nouveauChemin;
  mode = nouveauMode;
  codageChaineN = codage;
  codageUniChaine = T(codage);
  Init(sansBOM, false);
}

void Fichier::Init(bool sansBOM, bool adopte) {
  // A Fichier opened again closes its earlier stream instead of losing it.
  Ferme();
  ordreMarqueUTF16.reset();
  ordinaire = false;
  flux = std::make_unique<std::fstream>();
  std::ios::openmode ouverture = std::ios::binary;
  // Reading wins when both bits are set. Writing empties the file unless kAjout is there too.
  if (mode & kLecture) {
    ouverture |= std::ios::in;
  } else if (mode & kEcriture) {
    ouverture |= std::ios::out | ((mode & kAjout) ? std::ios::app : std::ios::trunc);
  } else {
    // The stream exists but is in failure, so EstEnBonEtat answers false without anything having
    // been opened.
    flux->setstate(std::ios::failbit);
    return;
  }
  char const* const octetsChemin = chemin.PreteCString(UniChaine::kCodageUTF8);
  flux->open(octetsChemin, ouverture);
  // What the path names, links followed, looked at once. A folder opens for reading like a
  // file, then reads as a file without end.
  struct stat statut {};
  // Looked at after the opening, so that a file just created by it is found.
  bool const examine = flux->is_open() && ::stat(octetsChemin, &statut) == 0;
  if (examine && S_ISDIR(statut.st_mode)) {
    flux->close();
    flux->setstate(std::ios::failbit);
    return;
  }
  ordinaire = examine && S_ISREG(statut.st_mode);
  // The mark is looked for when the mode is exactly kLecture, without a further bit. Otherwise a
  // mark in the file is read as content.
  if (flux->good() && mode == kLecture && !sansBOM) {
    LisBOM(adopte);
  }
}

void Fichier::LisBOM(bool adopte) {
  unsigned char debut[4] = {};
  flux->read(reinterpret_cast<char*>(debut), sizeof debut);
  auto const lus = static_cast<std::size_t>(flux->gcount());
  // An empty file stays at its end.
  if (lus == 0) {
    return;
  }
  // A file of one to three bytes sets the end and failure flags on this read of four. Left set,
  // the failure flag would make the seek below fail.
  flux->clear();
  std::streamoff suite = 0;
  // These stand when no mark is found.
  UniChaine::eCodage codage = UniChaine::kCodageUTF8;
  ChaineN::eCodage codageN = ChaineN::kCodageDefautPlateforme;
  if (CommencePar(debut, lus, kBOMUTF8)) {
    suite = 3;
    codageN = ChaineN::kCodageUTF8;
  } else if (CommencePar(debut, lus, kBOMUTF16BE)) {
    suite = 2;
    codage = UniChaine::kCodageUTF16;
    codageN = ChaineN::kCodageUTF16BE;
    ordreMarqueUTF16 = std::endian::big;
  } else if (CommencePar(debut, lus, kBOMUTF16LE) && !(lus == 4 && debut[2] == 0 && debut[3] == 0)) {
    // FF FE 00 00 marks UTF-32; FF FE alone, UTF-16 whatever its first unit.
    suite = 2;
    codage = UniChaine::kCodageUTF16;
    codageN = ChaineN::kCodageUTF16LE;
    ordreMarqueUTF16 = std::endian::little;
  }
  // Just after the mark, or back to 0 without one: EF BB BF 41 resumes at 41.
  flux->seekg(suite);
  // Both forms of Ouvre pass false: the mark is skipped and its UTF-16 order remembered, but the
  // caller's codings stand.
  if (adopte) {
    codageUniChaine = codage;
    codageChaineN = codageN;
  }
}

bool Fichier::Ferme() {
  if (!flux) {
    return true;
  }
  bool const ouvert = flux->is_open();
  bool const sain = !flux->bad();
  if (ouvert) {
    flux->close();
  }
  // A stream that never opened closes with true. Otherwise a failure flag answers false, whether
  // set by close, when the last buffered bytes cannot be written, or by an earlier operation.
  bool const ferme = !ouvert || (sain && !flux->fail());
  flux.reset();
  return ferme;
}

bool Fichier::EstEnBonEtat() const {
  return flux && flux->good();
}

bool Fichier::EstALaFin() const {
  return !flux || flux->eof();
}

std::uint64_t Fichier::DonnePosition() const {
  if (!flux) {
    return kPositionInvalide;
  }
  // A failed stream gives -1, which becomes kPositionInvalide.
  return static_cast<std::uint64_t>(static_cast<std::streamoff>(mode == kLecture ? flux->tellg() : flux->tellp()));
}

unsigned char Fichier::Donne() {
  if (!flux) {
    return 0;
  }
  // At the end get gives -1, returned as 255 like a real byte FF; EstALaFin tells the two apart.
  return static_cast<unsigned char>(flux->get());
}

unsigned long Fichier::Donne(unsigned long n, unsigned char* octets) {
  if (!flux) {
    return 0;
  }
  unsigned long total = 0;
  while (total < n) {
    auto const pas = std::min(kPasLectureMax, n - total);
    flux->read(reinterpret_cast<char*>(octets + total), static_cast<std::streamsize>(pas));
    auto const lus = static_cast<unsigned long>(flux->gcount());
    total += lus;
    // Fewer bytes than asked means the end or an error, so the total may be below n. For
    // 3000000000 bytes the steps are 2147483647 and 852516353.
    if (lus < pas) {
      break;
    }
  }
  return total;
}

unsigned long Fichier::DonneLePlus(unsigned long n, unsigned char* octets) {
  if (!flux) {
    return 0;
  }
  // readsome takes what is available at once, so 0 does not prove that the end is reached.
  return static_cast<unsigned long>(flux->readsome(reinterpret_cast<char*>(octets), static_cast<std::streamsize>(n)));
}

void Fichier::RetireDonne() {
  if (flux) {
    flux->unget();
  }
}

void Fichier::PositionneAuDebut() {
  if (!flux) {
    return;
  }
  if (mode == kLecture) {
    flux->seekg(0, std::ios::beg);
  } else {
    flux->seekp(0, std::ios::beg);
  }
}

void Fichier::Positionne(unsigned long position) {
  if (!flux) {
    return;
  }
  if (mode == kLecture) {
    flux->seekg(static_cast<std::streamoff>(position), std::ios::beg);
  } else {
    flux->seekp(static_cast<std::streamoff>(position), std::ios::beg);
  }
}

void Fichier::PositionneALaFin() {
  if (!flux) {
    return;
  }
  if (mode == kLecture) {
    flux->seekg(0, std::ios::end);
  } else {
    flux->seekp(0, std::ios::end);
  }
}

// A line ends at LF, CR or CR LF, and its end is not kept. The bytes go into the shared line
// buffer, which the next line read overwrites.
bool Fichier::LisOctetsLigne() {
  ligne.Vide();
  if (!EstEnBonEtat()) {
    return false;
  }
  int octet = flux->get();
  // No first byte means no line: a file ending in LF has no empty line after it.
  if (!flux->good()) {
    return false;
  }
  while (flux->good()) {
    if (octet == kOctetLF) {
      break;
    }
    if (octet == kOctetCR) {
      // Peeked at, not taken: after a lone CR the next byte begins the following line.
      if (flux->peek() == kOctetLF) {
        flux->get();
      }
      break;
    }
    ligne.Mets(static_cast<unsigned char>(octet));
    // At the end of the file this fails and stops the loop; the last line is still answered even
    // without a line end.
    octet = flux->get();
  }
  TermineLigne();
  return true;
}

bool Fichier::LisUnite(std::endian ordre, char16_t& unite) {
  int const premier = flux->get();
  int const second = flux->get();
  if (!flux->good()) {
    return false;
  }
  // The bytes 00 41 in big-endian order and 41 00 in little-endian order both give 0x0041.
  unite = ordre == std::endian::big ? static_cast<char16_t>(premier << 8 | second)
                                    : static_cast<char16_t>(second << 8 | premier);
  return true;
}

// Each unit is built in the file's order, so that line ends can be recognised, then stored in the
// order the receiving text expects.
bool Fichier::LisUnitesLigne(std::endian ordreFichier, std::endian ordreLigne) {
  ligne.Vide();
  if (!EstEnBonEtat()) {
    return false;
  }
  char16_t unite = 0;
  // An odd last byte is no unit: the file ends before it.
  if (!LisUnite(ordreFichier, unite)) {
    return false;
  }
  do {
    if (unite == kUniteLF) {
      break;
    }
    if (unite == kUniteCR) {
      // The unit after a CR is put back unless it is LF; one byte was taken to see it.
      int const premier = flux->get();
      int const second = flux->peek();
      bool const lf = flux->good() && (ordreFichier == std::endian::big ? premier == 0 && second == kOctetLF
                                                                        : premier == kOctetLF && second == 0);
      if (lf) {
        flux->get();
      } else if (premier != std::char_traits<char>::eof()) {
        // In big-endian order, 00 0D 00 41 takes the second 00, sees 41 and puts 00 back, so the
        // next line starts on a whole unit. At the end of the file there is no byte to put back.
        flux->unget();
      }
      break;
    }
    unsigned char const fort = static_cast<unsigned char>(unite >> 8);
    unsigned char const faible = static_cast<unsigned char>(unite & 0xFF);
    ligne.Mets(ordreLigne == std::endian::big ? fort : faible);
    ligne.Mets(ordreLigne == std::endian::big ? faible : fort);
  } while (LisUnite(ordreFichier, unite));
  TermineLigne();
  return true;
}

void Fichier::TermineLigne() {
  // Two zero bytes: the terminator of every coding, UTF-16 included.
  ligne.Mets(static_cast<unsigned char>(0));
  ligne.Mets(static_cast<unsigned char>(0));
}

bool Fichier::DonneLigne(UniChaine& texte) {
  // UniChaine's UTF-16 is in host order; the file's, the order its mark gave.
  bool const lue = codageUniChaine == UniChaine::kCodageUTF16
                       ? LisUnitesLigne(ordreMarqueUTF16.value_or(std::endian::native), std::endian::native)
                       : LisOctetsLigne();
  if (!lue) {
    return false;
  }
  texte.Mets(ligne.PreteOctets(), codageUniChaine, -1);
  return true;
}

bool Fichier::DonneLigne(ChaineN& texte) {
  bool lue = false;
  if (codageChaineN == ChaineN::kCodageUTF16LE || codageChaineN == ChaineN::kCodageUTF16BE) {
    std::endian const ordre = codageChaineN == ChaineN::kCodageUTF16BE ? std::endian::big : std::endian::little;
    // The ChaineN coding names its byte order itself, so the line keeps the order of the file.
    lue = LisUnitesLigne(ordre, ordre);
  } else {
    lue = LisOctetsLigne();
  }
  if (!lue) {
    return false;
  }
  texte.Mets(ligne.PreteOctets(), codageChaineN);
  return true;
}

bool Fichier::DonneLigne(char* tampon, long n) {
  if (!flux || n < 1) {
    return false;
  }
  if (flux->good()) {
    // At most n - 1 bytes are stored, then a zero byte. Only LF ends the line here, so the CR of a
    // CR LF stays in the buffer.
    flux->getline(tampon, n);
    std::streamsize const extraits = flux->gcount();
    // A line that fills the buffer sets the failure flag: the rest comes with the next call.
    if (flux->fail() && !flux->eof() && !flux->bad() && extraits == n - 1) {
      // With n = 4, "abcdef" comes as "abc", then "def". Without the clear, the second call would
      // throw.
      flux->clear();
    }
    // The count includes the LF, so an empty line answers true and the end of the file false.
    return extraits > 0;
  }
  if (flux->eof()) {
    return false;
  }
  // Reached when the stream failed without being at its end, as after an opening that did not
  // succeed.
  throw std::runtime_error("### Erreur dans ulx::Fichier::DonneLigne()");
}

unsigned long Fichier::Mets(unsigned char octet) {
  if (!EstEnBonEtat()) {
    return 0;
  }
  flux->put(static_cast<char>(octet));
  return flux->good() ? 1 : 0;
}

unsigned long Fichier::Mets(unsigned char const* octets, unsigned long n) {
  unsigned long ecrits = 0;
  // One byte at a time, so the count stops exactly at the first byte refused. Bytes accepted may
  // still wait in the stream's buffer.
  while (ecrits < n && Mets(octets[ecrits]) == 1) {
    ++ecrits;
  }
  return ecrits;
}

bool Fichier::Ecris(char const* octets, long n) {
  if (!flux) {
    return false;
  }
  flux->write(octets, n);
  return !flux->fail();
}

bool Fichier::EstFichierOrdinaire() const {
  return flux && flux->is_open() && ordinaire;
}

std::unique_ptr<char[]> Fichier::DonneToutLeFichier(long* taille) {
  // A device or a pipe gives no end, or one that it does not hold.
  if (!EstFichierOrdinaire()) {
    *taille = -1;
    return nullptr;
  }
  // Reading to the end sets the stream's flags; an open file can still be read whole.
  if (!flux->bad()) {
    flux->clear();
  }
  // The size is the position at the end; the content is then read from byte 0, any byte-order mark
  // included.
  PositionneALaFin();
  long const position = DonneLongueur(DonnePosition());
  *taille = position;
  if (position < 0) {
    return nullptr;
  }
  // An empty file gives a non-null array and a size of 0, unlike the null of a failure. No zero
  // byte is added, so the caller must use the size.
  auto contenu = std::make_unique<char[]>(static_cast<std::size_t>(position));
  PositionneAuDebut();
  Donne(static_cast<unsigned long>(position), reinterpret_cast<unsigned char*>(contenu.get()));
  return contenu;
}

std::unique_ptr<char[]> Fichier::DonneToutLeTexte(long* lu) {
  // A file whose size cannot be read, or that is no regular file, gives the empty text.
  long taille = 0;
  bool const ordinaire = EstFichierOrdinaire();
  if (ordinaire) {
    if (!flux->bad()) {
      // An earlier read that met the end leaves flags that would stop the moves and the read
      // below.
      flux->clear();
    }
    PositionneALaFin();
    // An unknown size of -1 becomes 0 and so leads to the empty text.
    taille = std::max(DonneLongueur(DonnePosition()), 0L);
  }
  auto contenu = std::make_unique<char[]>(static_cast<std::size_t>(taille) + 1);
  unsigned long nombre = 0;
  if (ordinaire) {
    PositionneAuDebut();
    nombre = Donne(static_cast<unsigned long>(taille), reinterpret_cast<unsigned char*>(contenu.get()));
  }
  // The terminator follows the bytes actually read, at most taille, and the extra byte allocated
  // leaves room for it: 5 bytes read put it at index 5 of 6.
  contenu[nombre] = 0;
  if (lu) {
    *lu = static_cast<long>(nombre);
  }
  return contenu;
}

void Fichier::EcrisTexte(char const* octets, bool deuxOctets) {
  if (!flux) {
    return;
  }
  // A UTF-16 text ends at its first zero unit, the others at their first zero byte.
  std::size_t longueur = 0;
  if (deuxOctets) {
    // Whole units are compared, as one zero byte is ordinary in UTF-16: 41 00 42 00 00 00 stops at
    // length 4. The text must therefore end with two zero bytes.
    while (octets[longueur] != 0 || octets[longueur + 1] != 0) {
      longueur += 2;
    }
  } else {
    longueur = std::strlen(octets);
  }
  flux->write(octets, static_cast<std::streamsize>(longueur));
}

Fichier& Fichier::operator<<(UniChaine const& texte) {
  EcrisTexte(texte.PreteCString(codageUniChaine), codageUniChaine == UniChaine::kCodageUTF16);
  return *this;
}

Fichier& Fichier::operator<<(ChaineN const& texte) {
  EcrisTexte(texte.PreteCString(codageChaineN),
             codageChaineN == ChaineN::kCodageUTF16LE || codageChaineN == ChaineN::kCodageUTF16BE);
  return *this;
}

Fichier& Fichier::operator<<(Fichier& (*manipulateur)(Fichier&)) {
  // Lets endl and fixed, which take and return a Fichier, be written in a chain of <<.
  return manipulateur(*this);
}

// The standard leaves the type returned by std::setprecision unnamed, hence the decltype.
Fichier& Fichier::operator<<(decltype(std::setprecision(0)) precision) {
  if (flux) {
    *flux << precision;
  }
  return *this;
}

bool Fichier::FichierExiste(UniChemin const& chemin, bool* estDossier) {
  if (!RoutinesFichier::FichierExiste(chemin)) {
    return false;
  }
  // Written when the path exists; otherwise the caller's variable keeps its value.
  if (estDossier) {
    *estDossier = QFileInfo(chemin).isDir();
  }
  return true;
}

std::int64_t Fichier::TailleFichier(UniChemin const& chemin) {
  QFileInfo const info(chemin);
  // A missing file gives 0, as an empty one does; FichierExiste tells them apart.
  return info.exists() ? info.size() : 0;
}

bool Fichier::SupprimeFichier(UniChemin const& chemin) {
  return RoutinesFichier::DetruisFichier(chemin, kEssaisSuppression);
}

std::unique_ptr<char[]> Fichier::DonneBOMUTF8(int& taille) {
  auto marque = std::make_unique<char[]>(sizeof kBOMUTF8 + 1);
  std::memcpy(marque.get(), kBOMUTF8, sizeof kBOMUTF8);
  marque[sizeof kBOMUTF8] = 0;
  // The size is 3 and leaves out the zero byte placed after the mark.
  taille = sizeof kBOMUTF8;
  return marque;
}

Fichier& endl(Fichier& fichier) {
  // std::endl also flushes, so the line is handed to the system at once. Without a stream nothing
  // happens.
  if (auto* const flux = fichier.DonneFlux()) {
    *flux << std::endl;
  }
  return fichier;
}

Fichier& fixed(Fichier& fichier) {
  if (auto* const flux = fichier.DonneFlux()) {
    *flux << std::fixed;
  }
  return fichier;
}

// Takes the precision as a second argument, so it is called directly and not through <<. The
// setting lasts until it is changed or the file is opened again.
Fichier& setprecision(Fichier& fichier, int precision) {
  if (auto* const flux = fichier.DonneFlux()) {
    *flux << std::setprecision(precision);
  }
  return fichier;
}

}  // namespace ulx
