// The foundation library's abstract byte streams: what the string converters read
// units from and write units to, implemented by files and memory buffers.
#pragma once

#include <cstdint>

namespace ulx {

class Flux {
 public:
  virtual ~Flux() = default;
  virtual bool EstALaFin() const = 0;
  virtual std::uint64_t DonnePosition() const = 0;
};

class FluxEntree : public virtual Flux {
 public:
  // One byte; a stream that has none left answers 0.
  virtual unsigned char Donne() = 0;
  // Up to n bytes; the number read.
  virtual unsigned long Donne(unsigned long n, unsigned char* octets) = 0;
  // The next n bytes read in place, or null when the stream gives no direct access.
  virtual unsigned char const* PtrEtAvance([[maybe_unused]] unsigned long n) { return nullptr; }
  virtual void PositionneAuDebut() = 0;
  virtual void Positionne(unsigned long position) = 0;
  virtual void PositionneALaFin() = 0;
};

class FluxSortie : public virtual Flux {
 public:
  // Each answers the number of bytes written.
  virtual unsigned long Mets(unsigned char octet) = 0;
  virtual unsigned long Mets(unsigned char const* octets, unsigned long n) = 0;
};

}  // namespace ulx
