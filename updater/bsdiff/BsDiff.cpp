// BsDiff: the patch writer (bsdiff 4.3's algorithm, decision for decision, so that its
// patches are byte for byte those of the published tool; the suffix sort and the match search
// reach the same results by faster means).
#include "BsDiff.h"
#include "FormatBsDiff40.h"

#include "RechercheCorrespondances.h"
#include "RoutinesDescripteur.h"
#include "TriSuffixes.h"

#include <bzlib.h>
#include <err.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <thread>

namespace {

// Read and write for all, before the umask, as fopen creates a file.
constexpr mode_t kModeFichierPatch = 0666;

// Largest old file whose suffix positions and ranks fit the 32-bit arrays.
constexpr qint64 kTailleMaxAncien = std::numeric_limits<qint32>::max();
// Memory of libbz2's compressor at block size 9 (400 kB plus 8 times the block).
constexpr qint64 kMemoireCompresseurBz2 = 7600 * 1000;

// Whether the message ends with the system's text for errno, as err's does, or not, as errx's.
enum class eCause { kErreurSysteme, kSansErreurSysteme };

// Writes the message as err and errx would, then ends the process at once: other pool
// threads may still be at work, so no exit handler or static destructor runs under them.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Echoue(eCause cause, char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  if (cause == eCause::kErreurSysteme) {
    vwarn(format, arguments);
  } else {
    vwarnx(format, arguments);
  }
  va_end(arguments);
  std::fflush(stdout);
  std::_Exit(1);
}

// One bzip2 stream written on the patch file; any failure ends the process.
class FluxBz2Sortie {
 public:
  explicit FluxBz2Sortie(FILE* fichier) {
    int bz2err = BZ_OK;
    flux = BZ2_bzWriteOpen(&bz2err, fichier, 9, 0, 0);
    if (bz2err != BZ_OK) { Echoue(eCause::kSansErreurSysteme, "BZ2_bzWriteOpen, bz2err = %d", bz2err); }
  }

  void Ecris(unsigned char const* octets, qint64 longueur) {
    while (longueur > 0) {
      int const morceau = int(std::min<qint64>(longueur, INT_MAX));
      int bz2err = BZ_OK;
      BZ2_bzWrite(&bz2err, flux, const_cast<unsigned char*>(octets), morceau);
      if (bz2err != BZ_OK) { Echoue(eCause::kSansErreurSysteme, "BZ2_bzWrite, bz2err = %d", bz2err); }
      octets += morceau;
      longueur -= morceau;
    }
  }

  void EcrisEntier(qint64 valeur) {
    unsigned char buf[FormatBsDiff40::kTailleEntier];
    offtout(valeur, buf);
    Ecris(buf, sizeof buf);
  }

  void Ferme() {
    int bz2err = BZ_OK;
    BZ2_bzWriteClose(&bz2err, flux, 0, nullptr, nullptr);
    if (bz2err != BZ_OK) { Echoue(eCause::kSansErreurSysteme, "BZ2_bzWriteClose, bz2err = %d", bz2err); }
  }

 private:
  BZFILE* flux = nullptr;
};

qint64 DonnePosition(FILE* fichier) {
  off_t const position = ftello(fichier);
  if (position == -1) { Echoue(eCause::kErreurSysteme, "ftello"); }
  return position;
}

void EcrisEntete(FILE* fichier, unsigned char const* entete, char const* chemin) {
  if (std::fwrite(entete, FormatBsDiff40::kTailleEntete, 1, fichier) != 1) {
    Echoue(eCause::kErreurSysteme, "fwrite(%s)", chemin);
  }
}

// Created or truncated like fopen's "w+b", but never through a link that stands at its
// name: the generator's work folder must not send a patch elsewhere.
FILE* CreeFichierPatch(char const* chemin) {
  int const fd = ::open(chemin, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kModeFichierPatch);
  if (fd < 0) { return nullptr; }
  FILE* const fichier = ::fdopen(fd, "w+b");
  if (!fichier) {
    int const erreur = errno;
    ::close(fd);
    errno = erreur;
  }
  return fichier;
}

std::unique_ptr<unsigned char[]> CreeTampon(qint64 taille) {
  std::unique_ptr<unsigned char[]> tampon(new (std::nothrow) unsigned char[size_t(taille)]);
  if (!tampon) { errno = ENOMEM; }
  return tampon;
}

}  // namespace

void offtout(qint64 x, unsigned char* buf) {
  FormatBsDiff40::EcrisEntier(x, buf);
}

void qsufsort(qint32* I, qint32* V, unsigned char const* old, qint32 oldsize) {
  TrieSuffixes(old, I + 1, oldsize, V, qint64(oldsize) + 1);
  I[0] = oldsize;
  for (qint64 k = 0; k <= oldsize; k++) { V[I[k]] = qint32(k); }
}

bool LisDescripteurEntier(int fd, OctetsFichier& contenu, qint64 tailleMax) {
  off_t const taille = ::lseek(fd, 0, SEEK_END);
  if (taille == -1) { return false; }
  if (taille > tailleMax) {
    errno = EFBIG;
    return false;
  }
  if (!(contenu.octets = CreeTampon(qint64(taille) + 1))) { return false; }
  contenu.taille = taille;
  qint64 const lus = RoutinesDescripteur::LisToutA(fd, contenu.octets.get(), taille, 0);
  if (lus >= 0 && lus < taille) { errno = EIO; }
  return lus == taille;
}

bool LisFichierEntier(char const* chemin, OctetsFichier& contenu, qint64 tailleMax) {
  Descripteur fichier = RoutinesDescripteur::OuvreDans(AT_FDCWD, chemin, O_RDONLY);
  if (!fichier.EstOuvert()) { return false; }
  bool const lu = LisDescripteurEntier(fichier.Donne(), contenu, tailleMax);
  int const erreur = errno;
  if (!fichier.Ferme() && lu) { return false; }
  errno = erreur;
  return lu;
}

bool LisContenuAncien(char const* chemin, OctetsFichier& contenu, qint64 tailleMax) {
  if (std::strcmp(chemin, kCheminFichierVide) != 0) { return LisFichierEntier(chemin, contenu, tailleMax); }
  contenu.octets.reset(new unsigned char[1]{0});
  contenu.taille = 0;
  return true;
}

qint64 DonneMemoireEstimeeBsdiff(qint64 ancien, qint64 nouveau) {
  // The sort's type bits over all its levels take at most a quarter of a byte per old byte.
  qint64 const tri = 9 * (ancien + 1) + (ancien + 1) / 4;
  qint64 const parcours =
      9 * (ancien + 1) + RechercheCorrespondances::DonneMemoire(ancien) + 3 * (nouveau + 1) + kMemoireCompresseurBz2;
  qint64 const compression = 4 * (nouveau + 1) + 2 * kMemoireCompresseurBz2;
  return std::max({tri, parcours, compression});
}

int bsdiff_main(int argc, char** argv) {
  if (argc != 4) { Echoue(eCause::kSansErreurSysteme, "usage: %s oldfile newfile patchfile\n", argv[0]); }

  OctetsFichier ancien;
  if (!LisContenuAncien(argv[1], ancien, kTailleMaxAncien)) { Echoue(eCause::kErreurSysteme, "%s", argv[1]); }
  unsigned char const* const old = ancien.octets.get();
  qint64 const oldsize = ancien.taille;

  std::unique_ptr<qint32[]> I(new (std::nothrow) qint32[size_t(oldsize + 1)]);
  std::unique_ptr<qint32[]> V(new (std::nothrow) qint32[size_t(oldsize + 1)]);
  if (!I || !V) {
    errno = ENOMEM;
    Echoue(eCause::kErreurSysteme, nullptr);
  }
  qsufsort(I.get(), V.get(), old, qint32(oldsize));

  OctetsFichier nouveau;
  if (!LisFichierEntier(argv[2], nouveau, std::numeric_limits<qint64>::max() - 1)) {
    Echoue(eCause::kErreurSysteme, "%s", argv[2]);
  }
  unsigned char const* const nouv = nouveau.octets.get();
  qint64 newsize = nouveau.taille;

  std::unique_ptr<unsigned char[]> db = CreeTampon(newsize + 1);
  std::unique_ptr<unsigned char[]> eb = CreeTampon(newsize + 1);
  if (!db || !eb) { Echoue(eCause::kErreurSysteme, nullptr); }
  qint64 dblen = 0;
  qint64 eblen = 0;

  FILE* const pf = CreeFichierPatch(argv[3]);
  if (!pf) { Echoue(eCause::kErreurSysteme, "%s", argv[3]); }

  unsigned char header[FormatBsDiff40::kTailleEntete];
  std::memcpy(header, FormatBsDiff40::kMagie, FormatBsDiff40::kTailleMagie);
  offtout(0, header + FormatBsDiff40::kPositionLongueurControle);
  offtout(0, header + FormatBsDiff40::kPositionLongueurDifference);
  offtout(newsize, header + FormatBsDiff40::kPositionTailleNouveau);
  EcrisEntete(pf, header, argv[3]);

  std::optional<RechercheCorrespondances> recherche(std::in_place, I.get(), V.get(), old, oldsize, nouv, newsize);
  if (!recherche->EstPrete()) {
    errno = ENOMEM;
    Echoue(eCause::kErreurSysteme, nullptr);
  }
  FluxBz2Sortie controle(pf);
  qint64 scan = 0;
  qint64 len = 0;
  qint64 pos = 0;
  qint64 lastscan = 0;
  qint64 lastpos = 0;
  qint64 lastoffset = 0;
  while (scan < newsize) {
    qint64 oldscore = 0;
    qint64 scsc;
    for (scsc = scan += len; scan < newsize; scan++) {
      len = recherche->Cherche(scan, &pos);
      if (len == RechercheCorrespondances::kMemoireManquante) {
        errno = ENOMEM;
        Echoue(eCause::kErreurSysteme, nullptr);
      }

      for (; scsc < scan + len; scsc++) {
        if (scsc + lastoffset < oldsize && old[scsc + lastoffset] == nouv[scsc]) { oldscore++; }
      }

      if ((len == oldscore && len != 0) || len > oldscore + 8) { break; }

      if (scan + lastoffset < oldsize && old[scan + lastoffset] == nouv[scan]) { oldscore--; }
    }

    if (len != oldscore || scan == newsize) {
      qint64 s = 0;
      qint64 Sf = 0;
      qint64 lenf = 0;
      for (qint64 i = 0; lastscan + i < scan && lastpos + i < oldsize;) {
        if (old[lastpos + i] == nouv[lastscan + i]) { s++; }
        i++;
        if (s * 2 - i > Sf * 2 - lenf) {
          Sf = s;
          lenf = i;
        }
      }

      qint64 lenb = 0;
      if (scan < newsize) {
        s = 0;
        qint64 Sb = 0;
        for (qint64 i = 1; scan >= lastscan + i && pos >= i; i++) {
          if (old[pos - i] == nouv[scan - i]) { s++; }
          if (s * 2 - i > Sb * 2 - lenb) {
            Sb = s;
            lenb = i;
          }
        }
      }

      if (lastscan + lenf > scan - lenb) {
        qint64 const overlap = (lastscan + lenf) - (scan - lenb);
        s = 0;
        qint64 Ss = 0;
        qint64 lens = 0;
        for (qint64 i = 0; i < overlap; i++) {
          if (nouv[lastscan + lenf - overlap + i] == old[lastpos + lenf - overlap + i]) { s++; }
          if (nouv[scan - lenb + i] == old[pos - lenb + i]) { s--; }
          if (s > Ss) {
            Ss = s;
            lens = i + 1;
          }
        }
        lenf += lens - overlap;
        lenb -= lens;
      }

      for (qint64 i = 0; i < lenf; i++) { db[dblen + i] = (unsigned char)(nouv[lastscan + i] - old[lastpos + i]); }
      qint64 const extra = (scan - lenb) - (lastscan + lenf);
      std::memcpy(eb.get() + eblen, nouv + lastscan + lenf, size_t(extra));
      dblen += lenf;
      eblen += extra;

      controle.EcrisEntier(lenf);
      controle.EcrisEntier(extra);
      controle.EcrisEntier((pos - lenb) - (lastpos + lenf));

      lastscan = scan - lenb;
      lastpos = pos - lenb;
      lastoffset = pos - scan;
    }
  }
  // Only the two blocks are needed from here on: the old and new contents and the suffix
  // array make room for the extra block's compressed copy.
  recherche.reset();
  I.reset();
  V.reset();
  ancien.octets.reset();
  nouveau.octets.reset();

  controle.Ferme();

  // The extra block is compressed beside the difference block, into memory, and copied
  // after it: the same stream, and the same bytes in the same order.
  char* supplementCompresse = nullptr;
  size_t tailleSupplementCompresse = 0;
  std::thread compressionSupplement([&] {
    FILE* const memoire = open_memstream(&supplementCompresse, &tailleSupplementCompresse);
    if (!memoire) { Echoue(eCause::kErreurSysteme, nullptr); }
    FluxBz2Sortie supplement(memoire);
    supplement.Ecris(eb.get(), eblen);
    supplement.Ferme();
    if (std::fclose(memoire) != 0) { Echoue(eCause::kErreurSysteme, nullptr); }
  });

  len = DonnePosition(pf);
  offtout(len - FormatBsDiff40::kTailleEntete, header + FormatBsDiff40::kPositionLongueurControle);

  FluxBz2Sortie difference(pf);
  difference.Ecris(db.get(), dblen);
  difference.Ferme();
  newsize = DonnePosition(pf);
  offtout(newsize - len, header + FormatBsDiff40::kPositionLongueurDifference);

  compressionSupplement.join();
  std::unique_ptr<char, decltype(&std::free)> const supplement(supplementCompresse, &std::free);
  if (std::fwrite(supplement.get(), 1, tailleSupplementCompresse, pf) != tailleSupplementCompresse) {
    Echoue(eCause::kSansErreurSysteme, "BZ2_bzWriteClose, bz2err = %d", BZ_IO_ERROR);
  }

  if (fseeko(pf, 0, SEEK_SET) != 0) { Echoue(eCause::kErreurSysteme, "fseeko"); }
  EcrisEntete(pf, header, argv[3]);
  if (std::fclose(pf) != 0) { Echoue(eCause::kErreurSysteme, "fclose"); }
  return 0;
}
