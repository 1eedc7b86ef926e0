// BlocsCompresses: bzip2 streams on the patch file and in memory.
#include "BlocsCompresses.h"

#include "EchecBsDiff.h"
#include "FormatBsDiff40.h"

#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

constexpr int kTailleBlocBz2 = 9;
constexpr int kVerbositeBz2 = 0;
constexpr int kFacteurTravailBz2 = 0;
// libbz2's compressor at block size 9 takes 400 kB plus 8 bytes per byte of its block of
// 900 kB; what bzip2 adds to a stream is its headers and, to bytes it cannot compress, about
// one byte in kExpansionBz2.
constexpr qint64 kMemoireTablesBz2 = 400 * 1000;
constexpr qint64 kOctetsParOctetDeBlocBz2 = 8;
constexpr qint64 kTailleBlocBz2Octets = 900 * 1000;
constexpr qint64 kExpansionBz2 = 100;
constexpr qint64 kEntetesBz2 = 1000;

}  // namespace

FluxBz2Sortie::FluxBz2Sortie(FILE* fichier) {
  int bz2err = BZ_OK;
  flux = BZ2_bzWriteOpen(&bz2err, fichier, kTailleBlocBz2, kVerbositeBz2, kFacteurTravailBz2);
  if (bz2err != BZ_OK) { Echoue(eCause::kSansErreurSysteme, "BZ2_bzWriteOpen, bz2err = %d", bz2err); }
}

void FluxBz2Sortie::Ecris(unsigned char const* octets, qint64 longueur) {
  while (longueur > 0) {
    // BZ2_bzWrite takes its length as an int, so a longer run goes in pieces of at most INT_MAX
    // bytes; they still form one stream.
    int const morceau = int(std::min<qint64>(longueur, INT_MAX));
    int bz2err = BZ_OK;
    BZ2_bzWrite(&bz2err, flux, const_cast<unsigned char*>(octets), morceau);
    if (bz2err != BZ_OK) { Echoue(eCause::kSansErreurSysteme, "BZ2_bzWrite, bz2err = %d", bz2err); }
    octets += morceau;
    longueur -= morceau;
  }
}

void FluxBz2Sortie::EcrisEntier(qint64 valeur) {
  unsigned char buf[FormatBsDiff40::kTailleEntier];
  FormatBsDiff40::EcrisEntier(valeur, buf);
  Ecris(buf, sizeof buf);
}

void FluxBz2Sortie::Ferme() {
  int bz2err = BZ_OK;
  // The 0 asks libbz2 to finish the stream rather than abandon it. The FILE itself stays open and
  // belongs to the caller.
  BZ2_bzWriteClose(&bz2err, flux, 0, nullptr, nullptr);
  if (bz2err != BZ_OK) { Echoue(eCause::kSansErreurSysteme, "BZ2_bzWriteClose, bz2err = %d", bz2err); }
}

BlocCompresse::BlocCompresse(QThreadPool* auxiliaires, eAuxiliaire quand) : auxiliaires(auxiliaires) {
  for (auto& un : morceaux) {
    // With nothrow, a refused allocation ends in Echoue like the other failures instead of
    // throwing.
    un.reset(new (std::nothrow) unsigned char[size_t(kTailleMorceau)]);
    if (!un) {
      errno = ENOMEM;
      Echoue(eCause::kErreurSysteme, nullptr);
    }
  }
  morceau = morceaux[0].get();
  // sortie and tailleSortie hold the final buffer and size only once memoire is closed, so Ferme
  // reads them after its fclose.
  memoire = open_memstream(&sortie, &tailleSortie);
  if (!memoire) { Echoue(eCause::kErreurSysteme, nullptr); }
  flux = std::make_unique<FluxBz2Sortie>(memoire);
  if (quand == eAuxiliaire::kDesLeDebut) { DemandeAuxiliaire(); }
}

void BlocCompresse::DemandeAuxiliaire() {
  // tryStart queues nothing when no thread is idle; auxiliaire then stays false and Envoie
  // compresses on the writer's thread.
  auxiliaire = auxiliaires != nullptr && auxiliaires->tryStart([this] { Compresse(); });
  auxiliaires = nullptr;
}

BlocCompresse::~BlocCompresse() {
  // A block dropped before Ferme is closed here, because a running helper still uses its members.
  if (!compresse && memoire) { Ferme(); }
}

qint64 FluxBz2Sortie::DonneMemoire(qint64 octets) {
  return kMemoireTablesBz2 + kOctetsParOctetDeBlocBz2 * std::min(octets, kTailleBlocBz2Octets);
}

qint64 BlocCompresse::DonneMemoire(qint64 octets) {
  // For 300000 bytes: 600000 for the chunks, 400000 for the tables and 2400000 for the block,
  // 3400000 in all.
  return 2 * std::min(octets, kTailleMorceau) + FluxBz2Sortie::DonneMemoire(octets);
}

qint64 BlocCompresse::DonneTailleCompresseeMax(qint64 octets) {
  return octets + octets / kExpansionBz2 + kEntetesBz2;
}

void BlocCompresse::Compresse() {
  std::unique_lock<std::mutex> verrouille(verrou);
  for (;;) {
    changement.wait(verrouille, [this] { return aCompresser != nullptr || fin; });
    // A pending chunk goes before fin: the loop ends only when nothing is left to compress.
    if (aCompresser == nullptr) { break; }
    unsigned char const* const octets = aCompresser;
    qint64 const longueur = longueurACompresser;
    verrouille.unlock();
    flux->Ecris(octets, longueur);
    verrouille.lock();
    // Cleared only after the compression, which runs unlocked: until then the writer must not
    // refill this chunk.
    aCompresser = nullptr;
    changement.notify_all();
  }
  auxiliaireTermine = true;
  changement.notify_all();
}

void BlocCompresse::Envoie() {
  // Ferme's last, partial chunk never asks for a thread.
  if (auxiliaires != nullptr && rempli == kTailleMorceau) { DemandeAuxiliaire(); }
  if (!auxiliaire) {
    flux->Ecris(morceau, rempli);
  } else {
    std::unique_lock<std::mutex> verrouille(verrou);
    changement.wait(verrouille, [this] { return aCompresser == nullptr; });
    aCompresser = morceau;
    longueurACompresser = rempli;
    changement.notify_all();
    // The wait above showed that the helper is done with the other chunk, so it can be filled
    // while this one is compressed.
    morceau = morceau == morceaux[0].get() ? morceaux[1].get() : morceaux[0].get();
  }
  rempli = 0;
}

void BlocCompresse::Ferme() {
  if (rempli > 0) { Envoie(); }
  if (auxiliaire) {
    std::unique_lock<std::mutex> verrouille(verrou);
    changement.wait(verrouille, [this] { return aCompresser == nullptr; });
    fin = true;
    changement.notify_all();
    // The stream is closed on this thread, so the helper must have left its loop first.
    changement.wait(verrouille, [this] { return auxiliaireTermine; });
  }
  // Closing the stream writes its last bytes to memoire, so it comes before the fclose that
  // settles the buffer.
  flux->Ferme();
  flux.reset();
  if (std::fclose(memoire) != 0) { Echoue(eCause::kErreurSysteme, nullptr); }
  memoire = nullptr;
  // open_memstream's buffer comes from malloc, hence the free deleter.
  compresse.reset(sortie);
  tailleCompresse = tailleSortie;
  for (auto& un : morceaux) { un.reset(); }
}
