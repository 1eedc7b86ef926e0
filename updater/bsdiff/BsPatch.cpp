// BsPatch: the patch applier (bspatch's algorithm, answering a named result instead of ending
// the process).
#include "BsPatch.h"

#include <bzlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "FichierEntier.h"
#include "FormatBsDiff40.h"
#include "RoutinesDescripteur.h"

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Files of 2 GiB or more have no place in an update (sizes are 32-bit there): a new size
// beyond this is refused before anything is allocated for it.
constexpr qint64 kTailleNouveauMax = std::numeric_limits<qint32>::max();

// libbz2's decompressor as bspatch opens it: silent, in its fast mode (not the small one).
constexpr int kVerbositeBz2 = 0;
constexpr int kPetiteMemoireBz2 = 0;

// What one decompressor may hold: the table of its largest block (900000 entries of 4 bytes)
// and its state.
constexpr qint64 kMemoireDecompresseur = 900000 * 4 + (qint64(1) << 16);

// Above this new size, progress is told at each of kPasProgression steps of the new size.
constexpr qint64 kTailleProgressionUnique = 10000;
constexpr qint64 kPasProgression = 50;

// The three failures of each block, in block order: control, difference, extra.
struct EchecsBloc {
  eResultatBsPatch ouverture;
  eResultatBsPatch position;
  eResultatBsPatch decompresseur;
};
constexpr EchecsBloc kEchecsBlocs[3] = {
    {kBsPatchOuvertureControle, kBsPatchPositionControle, kBsPatchDecompresseurControle},
    {kBsPatchOuvertureDifference, kBsPatchPositionDifference, kBsPatchDecompresseurDifference},
    {kBsPatchOuvertureSupplement, kBsPatchPositionSupplement, kBsPatchDecompresseurSupplement},
};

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
      if (lus < morceau || (bz2err != BZ_OK && bz2err != BZ_STREAM_END)) { return false; }
      destination += morceau;
      longueur -= morceau;
    }
    return true;
  }
};

// A position moved by a control value, held at the ends of the range rather than wrapped.
qint64 DonnePositionDeplacee(qint64 position, qint64 deplacement) {
  qint64 resultat;
  if (!__builtin_add_overflow(position, deplacement, &resultat)) { return resultat; }
  return deplacement < 0 ? std::numeric_limits<qint64>::min() : kMax;
}

// A handle on the patch through its descriptor with a position of its own, so that the
// three blocks are read side by side and the descriptor's own position is left alone.
struct LecturePatch {
  int fd;
  off64_t position = 0;
};

ssize_t LisPatch(void* cookie, char* tampon, size_t taille) {
  auto* const lecture = static_cast<LecturePatch*>(cookie);
  qint64 const lus = RoutinesDescripteur::LisToutA(lecture->fd, tampon, qint64(taille), lecture->position);
  if (lus > 0) { lecture->position += lus; }
  return ssize_t(lus);
}

int PositionnePatch(void* cookie, off64_t* position, int origine) {
  auto* const lecture = static_cast<LecturePatch*>(cookie);
  off64_t base = 0;
  if (origine == SEEK_CUR) {
    base = lecture->position;
  } else if (origine == SEEK_END) {
    struct stat etat;
    if (::fstat(lecture->fd, &etat) != 0) { return -1; }
    base = etat.st_size;
  }
  off64_t nouvelle;
  if (__builtin_add_overflow(base, *position, &nouvelle) || nouvelle < 0) {
    errno = EINVAL;
    return -1;
  }
  lecture->position = *position = nouvelle;
  return 0;
}

int FermePatch(void* cookie) {
  delete static_cast<LecturePatch*>(cookie);
  return 0;
}

FILE* OuvrePatch(int fd) {
  struct stat etat;
  if (::fstat(fd, &etat) != 0) { return nullptr; }
  std::unique_ptr<LecturePatch> lecture(new (std::nothrow) LecturePatch{fd});
  if (!lecture) { return nullptr; }
  cookie_io_functions_t const fonctions = {LisPatch, nullptr, PositionnePatch, FermePatch};
  FILE* const fichier = ::fopencookie(lecture.get(), "rb", fonctions);
  if (fichier) { lecture.release(); }
  return fichier;
}

// Where one application takes its patch and its old contents and puts its new file.
struct Extremites {
  // A new handle on the patch, at its start.
  std::function<FILE*()> ouvrePatch;
  std::function<bool(OctetsFichier&)> lisAncien;
  std::function<bool(unsigned char const*, qint64)> ecrisNouveau;
};

eResultatBsPatch Applique(Extremites const& extremites, std::atomic<bool> const& annulation,
                          ProgressionBsPatch const& progression) {
  using namespace FormatBsDiff40;

  unsigned char header[kTailleEntete];
  FILE* const f = extremites.ouvrePatch();
  if (!f) { return kBsPatchOuvertureEntete; }
  if (std::fread(header, 1, kTailleEntete, f) < size_t(kTailleEntete)) {
    eResultatBsPatch const resultat = std::feof(f) ? kBsPatchEnteteTronque : kBsPatchLectureEntete;
    std::fclose(f);
    return resultat;
  }
  qint64 const bzctrllen = LisEntier(header + kPositionLongueurControle);
  qint64 const bzdatalen = LisEntier(header + kPositionLongueurDifference);
  qint64 const newsize = LisEntier(header + kPositionTailleNouveau);
  eResultatBsPatch resultat = kBsPatchReussi;
  if (!ContientMagie(header)) {
    resultat = kBsPatchMagie;
  } else if (bzctrllen < 0 || bzdatalen < 0 || newsize < 0 || newsize > kTailleNouveauMax) {
    resultat = kBsPatchEnteteHorsLimites;
  }
  if (std::fclose(f) != 0 && resultat == kBsPatchReussi) { resultat = kBsPatchFermetureEntete; }
  if (resultat != kBsPatchReussi) { return resultat; }

  // Offsets of the control, difference and extra blocks; -1 where the sum overflows.
  qint64 const debuts[3] = {
      kTailleEntete,
      bzctrllen <= kMax - kTailleEntete ? kTailleEntete + bzctrllen : -1,
      bzctrllen <= kMax - kTailleEntete && bzdatalen <= kMax - kTailleEntete - bzctrllen
          ? kTailleEntete + bzctrllen + bzdatalen
          : -1,
  };
  BlocPatch blocs[3];
  for (int b = 0; b < 3; b++) {
    blocs[b].fichier = extremites.ouvrePatch();
    if (!blocs[b].fichier) { return kEchecsBlocs[b].ouverture; }
    off_t const debut = off_t(debuts[b]);
    if (debuts[b] < 0 || debut != debuts[b] || fseeko(blocs[b].fichier, debut, SEEK_SET) != 0) {
      return kEchecsBlocs[b].position;
    }
    int bz2err = BZ_OK;
    blocs[b].flux = BZ2_bzReadOpen(&bz2err, blocs[b].fichier, kVerbositeBz2, kPetiteMemoireBz2, nullptr, 0);
    if (!blocs[b].flux) { return kEchecsBlocs[b].decompresseur; }
  }
  BlocPatch& controle = blocs[0];
  BlocPatch& difference = blocs[1];
  BlocPatch& supplement = blocs[2];

  OctetsFichier ancien;
  if (!extremites.lisAncien(ancien)) { return kBsPatchLectureAncien; }
  unsigned char const* const old = ancien.octets.get();
  qint64 const oldsize = ancien.taille;

  std::unique_ptr<unsigned char[]> nouveau(new (std::nothrow) unsigned char[size_t(newsize) + 1]);
  if (!nouveau) { return kBsPatchMemoireNouveau; }
  unsigned char* const nouv = nouveau.get();

  qint64 newpos = 0;
  qint64 oldpos = 0;
  qint64 dernierPas = -1;
  while (newpos < newsize) {
    if (annulation) { return kBsPatchReussi; }

    qint64 const pas = newsize > kTailleProgressionUnique ? kPasProgression * newpos / newsize : 0;
    if (pas != dernierPas) {
      progression(newpos);
      dernierPas = pas;
    }

    qint64 ctrl[3];
    for (qint64& valeur : ctrl) {
      unsigned char buf[kTailleEntier];
      if (!controle.Lis(buf, kTailleEntier)) { return kBsPatchLectureControle; }
      valeur = LisEntier(buf);
    }

    if (ctrl[0] < 0 || ctrl[0] > newsize - newpos) { return kBsPatchLongueurDifference; }
    if (!difference.Lis(nouv + newpos, ctrl[0])) { return kBsPatchLectureDifference; }

    // Adds the old bytes facing the run, only where they lie inside the old contents.
    qint64 const debutAncien = std::max<qint64>(oldpos, 0);
    qint64 const finAncien = std::min(DonnePositionDeplacee(oldpos, ctrl[0]), oldsize);
    if (debutAncien < finAncien) {
      unsigned char* const cible = nouv + newpos + (debutAncien - oldpos);
      for (qint64 i = 0; i < finAncien - debutAncien; i++) { cible[i] += old[debutAncien + i]; }
    }
    newpos += ctrl[0];
    oldpos = DonnePositionDeplacee(oldpos, ctrl[0]);

    if (ctrl[1] < 0 || ctrl[1] > newsize - newpos) { return kBsPatchLongueurSupplement; }
    if (!supplement.Lis(nouv + newpos, ctrl[1])) { return kBsPatchLectureSupplement; }
    newpos += ctrl[1];
    oldpos = DonnePositionDeplacee(oldpos, ctrl[2]);
  }

  bool fermes = true;
  for (BlocPatch& bloc : blocs) { fermes = bloc.Ferme() && fermes; }
  if (!fermes) { return kBsPatchFermetureBlocs; }

  if (!extremites.ecrisNouveau(nouv, newsize)) { return kBsPatchEcritureNouveau; }
  return kBsPatchReussi;
}

}  // namespace

qint64 DonneMemoireEstimeeBspatch(qint64 ancien, qint64 nouveau) {
  return std::max<qint64>(ancien, 0) + std::max<qint64>(nouveau, 0) + 1 +
         qint64(std::size(kEchecsBlocs)) * kMemoireDecompresseur;
}

eResultatBsPatch AppliqueBsPatch(char const* cheminAncien, char const* cheminNouveau, char const* cheminPatch,
                                 std::atomic<bool> const& annulation, ProgressionBsPatch const& progression) {
  Extremites const extremites = {
      [cheminPatch] { return std::fopen(cheminPatch, "rb"); },
      [cheminAncien](OctetsFichier& ancien) { return LisContenuAncien(cheminAncien, ancien, kMax - 1); },
      [cheminNouveau](unsigned char const* octets, qint64 taille) {
        return EcrisFichierEntier(cheminNouveau, octets, taille);
      },
  };
  return Applique(extremites, annulation, progression);
}

eResultatBsPatch AppliqueBsPatchDescripteurs(int ancien, int dossierNouveau, char const* nomNouveau, int patch,
                                             std::atomic<bool> const& annulation,
                                             ProgressionBsPatch const& progression) {
  Extremites const extremites = {
      [patch] { return OuvrePatch(patch); },
      [ancien](OctetsFichier& contenu) {
        return ancien != kDescripteurAncienVide ? LisDescripteurEntier(ancien, contenu, kMax - 1)
                                                : LisContenuAncien(kCheminFichierVide, contenu, kMax - 1);
      },
      [&](unsigned char const* octets, qint64 taille) {
        return EcrisFichierDans(dossierNouveau, nomNouveau, octets, taille,
                                ancien != kDescripteurAncienVide ? DonneModele(ancien) : std::nullopt);
      },
  };
  return Applique(extremites, annulation, progression);
}
