// BsDiff: the patch writer (bsdiff 4.3's algorithm, decision for decision, so that its
// patches are byte for byte those of the published tool; the suffix sort and the match search
// reach the same results by faster means).
#include "BsDiff.h"

#include "BlocsCompresses.h"
#include "Descripteur.h"
#include "EchecBsDiff.h"
#include "FichierEntier.h"
#include "FormatBsDiff40.h"
#include "ParcoursBsDiff.h"
#include "RechercheCorrespondances.h"
#include "RecherchesAnticipees.h"
#include "RoutinesDescripteur.h"

#include <QThreadPool>

#include <bzlib.h>
#include <divsufsort.h>
#include <fcntl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace {

// Threads do not survive a fork: in a child, the global pool still counts its parent's idle
// threads, and work handed to them would never run.
std::atomic<bool> gEnfantDeFork{false};
[[maybe_unused]] int const kSuiviFork = pthread_atfork(nullptr, nullptr, [] { gEnfantDeFork = true; });

// Read and write for all, before the umask, as fopen creates a file.
constexpr mode_t kModeFichierPatch = 0666;

// Largest old file whose suffix positions and ranks fit the 32-bit arrays.
constexpr qint64 kTailleMaxAncien = std::numeric_limits<qint32>::max();
// libdivsufsort's own tables beside the suffix array: a count for every byte and every pair.
constexpr qint64 kMemoireTablesTri = qint64(sizeof(qint32)) * (256 + 256 * 256);
// The bytes of one control triple.
constexpr qint64 kOctetsParTriplet = 3 * FormatBsDiff40::kTailleEntier;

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
  Descripteur fichier =
      RoutinesDescripteur::OuvreDans(AT_FDCWD, chemin, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, kModeFichierPatch);
  FILE* const flux = fichier.EstOuvert() ? ::fdopen(fichier.Donne(), "w+b") : nullptr;
  if (flux) { fichier.Libere(); }
  return flux;
}

// A block compressed into memory, copied to the file and flushed there, as libbz2 flushes a
// stream when it closes it: a write that fails is reported like its own.
void EcrisBloc(FILE* fichier, BlocCompresse const& bloc) {
  if (std::fwrite(bloc.DonneOctets(), 1, size_t(bloc.DonneTaille()), fichier) != size_t(bloc.DonneTaille()) ||
      std::fflush(fichier) != 0) {
    Echoue(eCause::kSansErreurSysteme, "BZ2_bzWriteClose, bz2err = %d", BZ_IO_ERROR);
  }
}

}  // namespace

void offtout(qint64 x, unsigned char* buf) {
  FormatBsDiff40::EcrisEntier(x, buf);
}

bool qsufsort(qint32* I, unsigned char const* old, qint32 oldsize) {
  I[0] = oldsize;
  return oldsize == 0 || divsufsort(old, I + 1, oldsize) == 0;
}

qint64 DonneMemoireEstimeeBsdiff(qint64 ancien, qint64 nouveau, int auxiliaires) {
  qint64 const tri = 5 * (ancien + 1) + kMemoireTablesTri;
  // Each new byte goes to the difference block or to the extra block; the scan emits at most
  // one triple per new byte, and one more.
  qint64 const parcours = 5 * (ancien + 1) + RechercheCorrespondances::DonneMemoire(ancien) + (nouveau + 1) +
                          FluxBz2Sortie::DonneMemoire(kOctetsParTriplet * (nouveau + 1)) +
                          2 * BlocCompresse::DonneMemoire(nouveau) + BlocCompresse::DonneTailleCompresseeMax(nouveau) +
                          BlocCompresse::DonneTailleCompresseeMax(0) +
                          RecherchesAnticipees::DonneMemoire(nouveau, auxiliaires);
  return std::max(tri, parcours);
}

qint64 DonneMemoireEstimeeBsdiff(qint64 ancien, qint64 nouveau) {
  return DonneMemoireEstimeeBsdiff(ancien, nouveau, QThreadPool::globalInstance()->maxThreadCount());
}

qint64 DonneMemoireSecoursBsdiff(qint64 ancien) {
  return RechercheCorrespondances::DonneMemoireSecours(ancien);
}

int bsdiff_main(int argc, char** argv) {
  return bsdiff_main(argc, argv, gEnfantDeFork ? nullptr : QThreadPool::globalInstance());
}

int bsdiff_main(int argc, char** argv, QThreadPool* auxiliaires,
                std::function<void(qint64 octets)> const& demandeSecours) {
  if (argc != 4) { Echoue(eCause::kSansErreurSysteme, "usage: %s oldfile newfile patchfile\n", argv[0]); }

  OctetsFichier ancien;
  if (!LisContenuAncien(argv[1], ancien, kTailleMaxAncien)) { Echoue(eCause::kErreurSysteme, "%s", argv[1]); }
  unsigned char const* const old = ancien.octets.get();
  qint64 const oldsize = ancien.taille;

  std::unique_ptr<qint32[]> I(new (std::nothrow) qint32[size_t(oldsize + 1)]);
  if (!I || !qsufsort(I.get(), old, qint32(oldsize))) {
    errno = ENOMEM;
    Echoue(eCause::kErreurSysteme, nullptr);
  }

  OctetsFichier nouveau;
  if (!LisFichierEntier(argv[2], nouveau, std::numeric_limits<qint64>::max() - 1)) {
    Echoue(eCause::kErreurSysteme, "%s", argv[2]);
  }
  unsigned char const* const nouv = nouveau.octets.get();
  qint64 newsize = nouveau.taille;

  FILE* const pf = CreeFichierPatch(argv[3]);
  if (!pf) { Echoue(eCause::kErreurSysteme, "%s", argv[3]); }

  unsigned char header[FormatBsDiff40::kTailleEntete];
  std::memcpy(header, FormatBsDiff40::kMagie, FormatBsDiff40::kTailleMagie);
  offtout(0, header + FormatBsDiff40::kPositionLongueurControle);
  offtout(0, header + FormatBsDiff40::kPositionLongueurDifference);
  offtout(newsize, header + FormatBsDiff40::kPositionTailleNouveau);
  EcrisEntete(pf, header, argv[3]);

  std::optional<RechercheCorrespondances> recherche(std::in_place, I.get(), old, oldsize, nouv, newsize,
                                                    demandeSecours);
  if (!recherche->EstPrete()) {
    errno = ENOMEM;
    Echoue(eCause::kErreurSysteme, nullptr);
  }
  // The control block goes to the file as the scan finds it; the other two, which follow it
  // there, are compressed into memory meanwhile, on threads of the pool while some are idle.
  // A difference block that cannot fill a chunk is compressed at the end, on this thread.
  FluxBz2Sortie controle(pf);
  BlocCompresse difference(auxiliaires, newsize > BlocCompresse::kTailleMorceau
                                            ? BlocCompresse::eAuxiliaire::kDesLeDebut
                                            : BlocCompresse::eAuxiliaire::kAuPremierMorceau);
  BlocCompresse supplement(auxiliaires, BlocCompresse::eAuxiliaire::kAuPremierMorceau);
  std::optional<RecherchesAnticipees> anticipees(std::in_place, *recherche, old, oldsize, nouv, newsize, auxiliaires,
                                                 auxiliaires != nullptr ? auxiliaires->maxThreadCount() : 0);
  auto const cherche = [&](qint64 scan, qint64* pos) -> qint64 {
    RechercheCorrespondances::Reponse reponse;
    if (anticipees->Donne(scan, &reponse)) {
      *pos = reponse.position;
      return reponse.longueur;
    }
    return recherche->Cherche(scan, pos);
  };

  EtatParcours etat;
  qint64 const& scan = etat.scan;
  qint64 const& pos = etat.pos;
  qint64 lastscan = 0;
  qint64 lastpos = 0;
  while (scan < newsize) {
    qint64 oldscore = 0;
    if (!ChercheCorrespondanceAcceptee(etat, old, oldsize, nouv, newsize, cherche, &oldscore)) {
      errno = ENOMEM;
      Echoue(eCause::kErreurSysteme, nullptr);
    }

    if (etat.len != oldscore || scan == newsize) {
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

      difference.Ajoute(lenf, [&](unsigned char* destination, qint64 depart, qint64 n) {
        for (qint64 i = 0; i < n; i++) {
          destination[i] = (unsigned char)(nouv[lastscan + depart + i] - old[lastpos + depart + i]);
        }
      });
      qint64 const extra = (scan - lenb) - (lastscan + lenf);
      supplement.Ajoute(extra, [&](unsigned char* destination, qint64 depart, qint64 n) {
        std::memcpy(destination, nouv + lastscan + lenf + depart, size_t(n));
      });

      controle.EcrisEntier(lenf);
      controle.EcrisEntier(extra);
      controle.EcrisEntier((pos - lenb) - (lastpos + lenf));

      lastscan = scan - lenb;
      lastpos = pos - lenb;
      etat.lastoffset = pos - scan;
    }
  }
  // Only the blocks are needed from here on.
  anticipees.reset();
  recherche.reset();
  I.reset();
  ancien.octets.reset();
  nouveau.octets.reset();

  controle.Ferme();
  qint64 const finControle = DonnePosition(pf);
  offtout(finControle - FormatBsDiff40::kTailleEntete, header + FormatBsDiff40::kPositionLongueurControle);

  difference.Ferme();
  EcrisBloc(pf, difference);
  qint64 const finDifference = DonnePosition(pf);
  offtout(finDifference - finControle, header + FormatBsDiff40::kPositionLongueurDifference);

  supplement.Ferme();
  EcrisBloc(pf, supplement);

  if (fseeko(pf, 0, SEEK_SET) != 0) { Echoue(eCause::kErreurSysteme, "fseeko"); }
  EcrisEntete(pf, header, argv[3]);
  if (std::fclose(pf) != 0) { Echoue(eCause::kErreurSysteme, "fclose"); }
  return 0;
}
