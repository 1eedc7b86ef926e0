// BlocsCompresses: the patch writer's bzip2 streams: one written on the patch file, and one
// compressed into memory chunk by chunk, on a thread borrowed from a pool while it is written.
#pragma once

#include <QtGlobal>

#include <bzlib.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

class QThreadPool;

// One bzip2 stream (block size 9, work factor 0) written on a file; any failure ends the
// process.
class FluxBz2Sortie {
 public:
  explicit FluxBz2Sortie(FILE* fichier);

  void Ecris(unsigned char const* octets, qint64 longueur);
  // An integer in the 8-byte form of BSDIFF40.
  void EcrisEntier(qint64 valeur);
  void Ferme();

  // Memory that the compressor of a stream of that many bytes touches: its tables and eight
  // bytes per byte of its largest block.
  static qint64 DonneMemoire(qint64 octets);

 private:
  BZFILE* flux = nullptr;
};

// One bzip2 stream compressed into memory. The bytes gather in a chunk; each full chunk goes to
// a thread of the pool when one was idle, else is compressed at once on the writer's thread:
// the same bytes either way, as one stream written at once.
class BlocCompresse {
 public:
  // No pool: every chunk is compressed on the writer's thread. The thread is asked for at once
  // or, for a block that may stay short, once the first chunk is full.
  enum class eAuxiliaire { kDesLeDebut, kAuPremierMorceau };
  BlocCompresse(QThreadPool* auxiliaires, eAuxiliaire quand);
  BlocCompresse(BlocCompresse const&) = delete;
  BlocCompresse& operator=(BlocCompresse const&) = delete;
  ~BlocCompresse();

  // Appends nombre bytes, which remplis(destination, depart, n) writes n at a time: bytes
  // [depart, depart + n) of them to destination.
  template <typename Remplisseur>
  void Ajoute(qint64 nombre, Remplisseur const& remplis) {
    for (qint64 fait = 0; fait < nombre;) {
      qint64 const n = std::min(nombre - fait, kTailleMorceau - rempli);
      remplis(morceau + rempli, fait, n);
      rempli += n;
      fait += n;
      if (rempli == kTailleMorceau) { Envoie(); }
    }
  }

  // Ends the stream; the compressed bytes stay owned by the block.
  void Ferme();
  char const* DonneOctets() const { return compresse.get(); }
  qint64 DonneTaille() const { return qint64(tailleCompresse); }

  // Memory that a block of that many bytes takes at most beside its compressed bytes: its two
  // chunks and its compressor; and those compressed bytes at most.
  static qint64 DonneMemoire(qint64 octets);
  static qint64 DonneTailleCompresseeMax(qint64 octets);

  // The bytes gathered before a chunk is compressed.
  static constexpr qint64 kTailleMorceau = qint64(1) << 20;

 private:
  // Hands the chunk over and takes the other one, once it is free.
  void Envoie();
  // Starts the helper if the pool has an idle thread; asked once.
  void DemandeAuxiliaire();
  // The helper thread's work: each chunk handed over, until the end.
  void Compresse();

  std::unique_ptr<unsigned char[]> morceaux[2];
  unsigned char* morceau;
  qint64 rempli = 0;

  char* sortie = nullptr;
  size_t tailleSortie = 0;
  FILE* memoire = nullptr;
  std::unique_ptr<FluxBz2Sortie> flux;

  // Shared with the helper, under verrou: the chunk handed over and its length, or the end.
  QThreadPool* auxiliaires;
  std::mutex verrou;
  std::condition_variable changement;
  bool auxiliaire = false;
  unsigned char const* aCompresser = nullptr;
  qint64 longueurACompresser = 0;
  bool fin = false;
  bool auxiliaireTermine = false;

  std::unique_ptr<char, decltype(&std::free)> compresse{nullptr, &std::free};
  size_t tailleCompresse = 0;
};
