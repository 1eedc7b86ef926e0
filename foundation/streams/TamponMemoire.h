// ulx::TamponMemoire, a growable memory buffer of bytes, owned or lent by the caller,
// read and written as a byte stream.
#pragma once

#include <cstdint>
#include <memory>

#include "Flux.h"

class UniChemin;

namespace ulx {

class TamponMemoire : public FluxEntree, public FluxSortie {
 public:
  explicit TamponMemoire(unsigned long capacite);
  // Works on the caller's bytes until it has to grow; they stay the caller's.
  TamponMemoire(char* octets, long taille);
  // The whole file, followed by a zero byte; empty when the file cannot be read.
  explicit TamponMemoire(UniChemin const& chemin);
  TamponMemoire(TamponMemoire const& autre);
  TamponMemoire& operator=(TamponMemoire const&) = delete;
  ~TamponMemoire() override;

  // A buffer that borrows this one's bytes; it must not outlive them.
  std::unique_ptr<TamponMemoire> CopieEnPartageantDonnees() const;

  bool EstALaFin() const override;
  std::uint64_t DonnePosition() const override;
  unsigned char Donne() override;
  unsigned long Donne(unsigned long n, unsigned char* octets) override;
  // Null when fewer than n bytes remain.
  unsigned char const* PtrEtAvance(unsigned long n) override;
  void PositionneAuDebut() override;
  void Positionne(unsigned long position) override;
  void PositionneALaFin() override;

  virtual void Vide();
  // The bytes before the position, followed by a zero byte written there.
  virtual char* PreteOctets() const;
  virtual unsigned char* PreteDonneesBrutes() const;

  // A write ends the data at its own end.
  unsigned long Mets(unsigned char octet) override;
  unsigned long Mets(unsigned char const* octets, unsigned long n) override;
  virtual unsigned long Mets(char const* octets, unsigned long n);

  void MetsTaille(unsigned long nouvelleTaille);
  void MetsPosition(unsigned long nouvellePosition);
  void Agrandir(unsigned long nouvelleCapacite);
  void Agrandir();
  void Reserve(long n);

  std::uint64_t DonneTaille() const { return taille; }
  std::int64_t DonneCapacite() const { return capacite; }

 private:
  // The capacity, doubled as often as needed, that leaves room beyond the given end.
  std::uint64_t CapaciteAuDela(std::uint64_t fin) const;
  // Grows the storage of a const buffer too: lending the bytes may need one more.
  void AgrandirStockage(std::uint64_t nouvelleCapacite) const;

  std::uint64_t position = 0;
  std::uint64_t taille = 0;
  mutable std::int64_t capacite = 0;
  mutable unsigned char* octets = nullptr;
  mutable bool emprunte = false;
};

}  // namespace ulx
