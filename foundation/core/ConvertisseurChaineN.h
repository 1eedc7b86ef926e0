// The converters of ulx::ChaineN: one process-wide object per coding turns UTF-16 units
// into the coding's bytes and back, in memory and through the byte streams.
#pragma once

#include <cstdint>

#include "ChaineN.h"
#include "Codages.h"

namespace ulx {

class FluxEntree;
class FluxSortie;

class ConvertisseurChaineN {
 public:
  virtual ~ConvertisseurChaineN() = default;

  // The number of bytes the unit takes in the coding.
  virtual std::uint64_t TailleUniCarConverti(unsigned short unite) const = 0;
  // Writes the unit's bytes; answers how many.
  virtual std::uint64_t ConvertiUniCar(unsigned short unite, char* octets) const = 0;
  virtual void ConvertiUniCar(unsigned short unite, FluxSortie& flux) const = 0;
  // The number of units that the n bytes decode to (16-bit units for UTF-16: n counts them).
  virtual std::uint64_t TailleChaineDeConvertie(char const* octets, unsigned long n) const = 0;
  // Decodes one unit from the bytes, of which reste remain; answers the number consumed.
  // A sequence cut short by the end gives its first byte as a unit of its own.
  virtual std::uint64_t DeConvertiUniCar(unsigned short* unite, char const* octets, unsigned long reste) const = 0;
  // Throws OperationInvalide when the stream ends inside the unit's bytes.
  virtual void DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const = 0;

  // Appends the text read from the stream up to its zero unit; throws OperationInvalide,
  // leaving the string as it was, when the stream ends first.
  void DeConv(ChaineN& chaine, FluxEntree& flux) const;
};

class ConvertisseurChaineNUTF8 : public ConvertisseurChaineN {
 public:
  std::uint64_t TailleUniCarConverti(unsigned short unite) const override;
  std::uint64_t ConvertiUniCar(unsigned short unite, char* octets) const override;
  void ConvertiUniCar(unsigned short unite, FluxSortie& flux) const override;
  std::uint64_t TailleChaineDeConvertie(char const* octets, unsigned long n) const override;
  std::uint64_t DeConvertiUniCar(unsigned short* unite, char const* octets, unsigned long reste) const override;
  void DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const override;
};

// The two UTF-16 byte orders; little-endian is the machine's order here.
class ConvertisseurChaineNUTF16 : public ConvertisseurChaineN {
 public:
  std::uint64_t TailleUniCarConverti(unsigned short unite) const override;
  std::uint64_t ConvertiUniCar(unsigned short unite, char* octets) const override;
  void ConvertiUniCar(unsigned short unite, FluxSortie& flux) const override;
  std::uint64_t TailleChaineDeConvertie(char const* octets, unsigned long n) const override;
  std::uint64_t DeConvertiUniCar(unsigned short* unite, char const* octets, unsigned long reste) const override;
  void DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const override;

 protected:
  explicit ConvertisseurChaineNUTF16(bool grandBoutiste) : grandBoutiste(grandBoutiste) {}

 private:
  bool grandBoutiste;
};

class ConvertisseurChaineNUTF16LE : public ConvertisseurChaineNUTF16 {
 public:
  ConvertisseurChaineNUTF16LE() : ConvertisseurChaineNUTF16(false) {}
};

class ConvertisseurChaineNUTF16BE : public ConvertisseurChaineNUTF16 {
 public:
  ConvertisseurChaineNUTF16BE() : ConvertisseurChaineNUTF16(true) {}
};

// A coding of one byte per unit, over the tables that UniChaine uses too; a unit the
// coding lacks is written as '?'.
class ConvertisseurChaineNCodageUnOctet : public ConvertisseurChaineN {
 public:
  std::uint64_t TailleUniCarConverti(unsigned short unite) const override;
  std::uint64_t ConvertiUniCar(unsigned short unite, char* octets) const override;
  void ConvertiUniCar(unsigned short unite, FluxSortie& flux) const override;
  std::uint64_t TailleChaineDeConvertie(char const* octets, unsigned long n) const override;
  std::uint64_t DeConvertiUniCar(unsigned short* unite, char const* octets, unsigned long reste) const override;
  void DeConvertiUniCar(unsigned short* unite, FluxEntree& flux) const override;

 protected:
  explicit ConvertisseurChaineNCodageUnOctet(CodageUnOctet const& codage) : codage(codage) {}

 private:
  CodageUnOctet const& codage;
};

class ConvertisseurChaineNMacRoman : public ConvertisseurChaineNCodageUnOctet {
 public:
  static constexpr unsigned short const (&kCorrMacRomanAUnicode)[256] = ::kCorrMacRomanAUnicode;
  ConvertisseurChaineNMacRoman() : ConvertisseurChaineNCodageUnOctet(gCodageMacRoman) {}
};

class ConvertisseurChaineNWinLatin1 : public ConvertisseurChaineNCodageUnOctet {
 public:
  static constexpr unsigned short const (&kCorrWinLatin1AUnicode)[256] = ::kCorrWinLatin1AUnicode;
  ConvertisseurChaineNWinLatin1() : ConvertisseurChaineNCodageUnOctet(gCodageWinLatin1) {}
};

class ConvertisseurChaineNLatin9 : public ConvertisseurChaineNCodageUnOctet {
 public:
  static constexpr unsigned short const (&kCorrLatin9AUnicode)[256] = ::kCorrLatin9AUnicode;
  ConvertisseurChaineNLatin9() : ConvertisseurChaineNCodageUnOctet(gCodageLatin9) {}
};

class ConvertisseurChaineNDOS : public ConvertisseurChaineNCodageUnOctet {
 public:
  static constexpr unsigned short const (&kCorrDOSAUnicode)[256] = ::kCorrDOSAUnicode;
  ConvertisseurChaineNDOS() : ConvertisseurChaineNCodageUnOctet(gCodageDOS) {}
};

// The process-wide converter of the coding (Mac OS Roman for a value outside the list),
// created on the first request.
ConvertisseurChaineN const& ConvertisseurPourCodage(ChaineN::eCodage codage);

}  // namespace ulx
