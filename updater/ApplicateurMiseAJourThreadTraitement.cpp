// ApplicateurMiseAJourThreadTraitement: the worker thread and its patch applier (bspatch's
// algorithm, answering numbered codes instead of ending the process).
#include "ApplicateurMiseAJourThreadTraitement.h"

#include "BsDiff.h"

#include <bzlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Files of 2 GiB or more have no place in an update (sizes are 32-bit there): a new size
// beyond this is refused before anything is allocated for it.
constexpr qint64 kTailleNouveauMax = std::numeric_limits<qint32>::max();

// One block of the patch: its own handle on the patch file and its decompressor.
struct BlocPatch {
  FILE* fichier = nullptr;
  BZFILE* flux = nullptr;

  ~BlocPatch() { Ferme(); }

  // Releases the decompressor and the handle; false when closing the handle fails.
  bool Ferme() {
    if (flux) {
      int bz2err = BZ_OK;
      BZ2_bzReadClose(&bz2err, flux);
      flux = nullptr;
    }
    bool ferme = true;
    if (fichier) {
      ferme = std::fclose(fichier) == 0;
      fichier = nullptr;
    }
    return ferme;
  }

  // Reads exactly longueur decompressed bytes.
  bool Lis(unsigned char* destination, qint64 longueur) {
    while (longueur > 0) {
      int const morceau = int(std::min<qint64>(longueur, INT_MAX));
      int bz2err = BZ_OK;
      int const lus = BZ2_bzRead(&bz2err, flux, destination, morceau);
      if (lus < morceau || (bz2err != BZ_OK && bz2err != BZ_STREAM_END)) {
        return false;
      }
      destination += morceau;
      longueur -= morceau;
    }
    return true;
  }
};

// A position moved by a control value, held at the ends of the range rather than wrapped.
qint64 DonnePositionDeplacee(qint64 position, qint64 deplacement) {
  qint64 resultat;
  if (!__builtin_add_overflow(position, deplacement, &resultat)) {
    return resultat;
  }
  return deplacement < 0 ? std::numeric_limits<qint64>::min() : kMax;
}

bool EcrisFichierEntier(char const* chemin, unsigned char const* octets, qint64 taille) {
  int const fd = ::open(chemin, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    return false;
  }
  qint64 fait = 0;
  while (fait < taille) {
    ssize_t const n = ::write(fd, octets + fait, size_t(taille - fait));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    fait += n;
  }
  bool const ferme = ::close(fd) == 0;
  return ferme && fait == taille;
}

}  // namespace

ApplicateurMiseAJourThreadTraitement::ApplicateurMiseAJourThreadTraitement(ControleurMiseAJour* controleur,
                                                                           QObject* parent)
    : QThread(parent), controleur(controleur) {}

void ApplicateurMiseAJourThreadTraitement::PriseAnnuleMiseAJour() {
  annulation = true;
}

qint64 ApplicateurMiseAJourThreadTraitement::offtin(unsigned char const* buf) {
  quint64 y = buf[7] & 0x7F;
  for (int i = 6; i >= 0; i--) {
    y = y * 256 + buf[i];
  }
  return (buf[7] & 0x80) ? -qint64(y) : qint64(y);
}

int ApplicateurMiseAJourThreadTraitement::bspatch_main(int argc, char** argv) {
  if (argc != 4) {
    return 1;
  }
  char const* const cheminPatch = argv[3];

  unsigned char header[32];
  FILE* const f = std::fopen(cheminPatch, "rb");
  if (!f) {
    return 2;
  }
  if (std::fread(header, 1, 32, f) < 32) {
    int const code = std::feof(f) ? 3 : 4;
    std::fclose(f);
    return code;
  }
  qint64 const bzctrllen = offtin(header + 8);
  qint64 const bzdatalen = offtin(header + 16);
  qint64 const newsize = offtin(header + 24);
  int code = 0;
  if (std::memcmp(header, "BSDIFF40", 8) != 0) {
    code = 5;
  } else if (bzctrllen < 0 || bzdatalen < 0 || newsize < 0 || newsize > kTailleNouveauMax) {
    code = 6;
  }
  if (std::fclose(f) != 0 && code == 0) {
    code = 7;
  }
  if (code) {
    return code;
  }

  // Offsets of the control, difference and extra blocks; -1 where the sum overflows.
  qint64 const debuts[3] = {
      32,
      bzctrllen <= kMax - 32 ? 32 + bzctrllen : -1,
      bzctrllen <= kMax - 32 && bzdatalen <= kMax - 32 - bzctrllen ? 32 + bzctrllen + bzdatalen : -1,
  };
  BlocPatch blocs[3];
  for (int b = 0; b < 3; b++) {
    blocs[b].fichier = std::fopen(cheminPatch, "rb");
    if (!blocs[b].fichier) {
      return 8 + 3 * b;
    }
    off_t const debut = off_t(debuts[b]);
    if (debuts[b] < 0 || debut != debuts[b] || fseeko(blocs[b].fichier, debut, SEEK_SET) != 0) {
      return 9 + 3 * b;
    }
    int bz2err = BZ_OK;
    blocs[b].flux = BZ2_bzReadOpen(&bz2err, blocs[b].fichier, 0, 0, nullptr, 0);
    if (!blocs[b].flux) {
      return 10 + 3 * b;
    }
  }
  BlocPatch& controle = blocs[0];
  BlocPatch& difference = blocs[1];
  BlocPatch& supplement = blocs[2];

  OctetsFichier ancien;
  if (!LisContenuAncien(argv[1], ancien, kMax - 1)) {
    return 17;
  }
  unsigned char const* const old = ancien.octets.get();
  qint64 const oldsize = ancien.taille;

  std::unique_ptr<unsigned char[]> nouveau(new (std::nothrow) unsigned char[size_t(newsize) + 1]);
  if (!nouveau) {
    return 18;
  }
  unsigned char* const nouv = nouveau.get();

  qint64 newpos = 0;
  qint64 oldpos = 0;
  int dernierPas = -1;
  while (newpos < newsize) {
    if (annulation) {
      return 0;
    }

    int const pas = newsize > 10000 ? int(50 * newpos / newsize) : 0;
    if (pas != dernierPas) {
      emit SignalEnvoieProgression(int(newpos), int(newpos + totalCourant));
      dernierPas = pas;
    }

    qint64 ctrl[3];
    for (qint64& valeur : ctrl) {
      unsigned char buf[8];
      if (!controle.Lis(buf, 8)) {
        return 19;
      }
      valeur = offtin(buf);
    }

    if (ctrl[0] < 0 || ctrl[0] > newsize - newpos) {
      return 20;
    }
    if (!difference.Lis(nouv + newpos, ctrl[0])) {
      return 21;
    }

    // Adds the old bytes facing the run, only where they lie inside the old contents.
    qint64 const debutAncien = std::max<qint64>(oldpos, 0);
    qint64 const finAncien = std::min(DonnePositionDeplacee(oldpos, ctrl[0]), oldsize);
    if (debutAncien < finAncien) {
      unsigned char* const cible = nouv + newpos + (debutAncien - oldpos);
      for (qint64 i = 0; i < finAncien - debutAncien; i++) {
        cible[i] += old[debutAncien + i];
      }
    }
    newpos += ctrl[0];
    oldpos = DonnePositionDeplacee(oldpos, ctrl[0]);

    if (ctrl[1] < 0 || ctrl[1] > newsize - newpos) {
      return 22;
    }
    if (!supplement.Lis(nouv + newpos, ctrl[1])) {
      return 23;
    }
    newpos += ctrl[1];
    oldpos = DonnePositionDeplacee(oldpos, ctrl[2]);
  }

  bool fermes = true;
  for (BlocPatch& bloc : blocs) {
    fermes = bloc.Ferme() && fermes;
  }
  if (!fermes) {
    return 24;
  }

  if (!EcrisFichierEntier(argv[2], nouv, newsize)) {
    return 25;
  }
  return 0;
}
