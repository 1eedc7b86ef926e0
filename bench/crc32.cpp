// Our CRC-32 against zlib's: the public function as the machine picks it, each of
// our two ways on its own, and zlib's crc32; all must give the same value.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Crc32Quenor.h"
#include "Crc32QuenorInterne.h"

// zlib's crc32 under its other name: zlib.h declares crc32 with C linkage and the
// same parameters as ours, which cannot share one unit with our declaration.
extern "C" unsigned long crc32_z(unsigned long crc, unsigned char const* buf, std::size_t len);

namespace {

constexpr std::size_t kTailleMax = 1024 * 1024;

std::vector<unsigned char> const& Tampon() {
  static std::vector<unsigned char> const tampon = [] {
    std::mt19937 generateur(8);
    std::vector<unsigned char> octets(kTailleMax);
    for (auto& octet : octets) {
      octet = static_cast<unsigned char>(generateur());
    }
    return octets;
  }();
  return tampon;
}

using Somme = unsigned long (*)(unsigned char const*, std::size_t);

unsigned long SommePublique(unsigned char const* octets, std::size_t nombre) {
  return crc32(0, octets, static_cast<unsigned int>(nombre));
}

unsigned long SommeTable(unsigned char const* octets, std::size_t nombre) {
  return ~Crc32Quenor::AjouteOctetsTable(0xFFFFFFFFu, octets, nombre);
}

#if defined(__x86_64__)
unsigned long SommeRepliement(unsigned char const* octets, std::size_t nombre) {
  return ~Crc32Quenor::AjouteOctetsRepliement(0xFFFFFFFFu, octets, nombre);
}
#endif

unsigned long SommeZlib(unsigned char const* octets, std::size_t nombre) {
  return crc32_z(0, octets, nombre);
}

void Mesure(benchmark::State& etat, Somme somme) {
  auto const& tampon = Tampon();
  std::size_t const taille = static_cast<std::size_t>(etat.range(0));
  if (somme(tampon.data(), taille) != SommeZlib(tampon.data(), taille)) {
    etat.SkipWithError("zlib and ours disagree");
    return;
  }
  for (auto _ : etat) {
    benchmark::DoNotOptimize(somme(tampon.data(), taille));
  }
  etat.SetBytesProcessed(std::int64_t(etat.iterations()) * std::int64_t(taille));
}

void MesureRepliement(benchmark::State& etat) {
#if defined(__x86_64__)
  if (Crc32Quenor::EstRepliementDisponible()) {
    Mesure(etat, SommeRepliement);
    return;
  }
#endif
  etat.SkipWithError("no carry-less multiplication on this machine");
}

void Tailles(benchmark::internal::Benchmark* mesure) {
  mesure->Arg(64)->Arg(4096)->Arg(kTailleMax);
}

}  // namespace

BENCHMARK_CAPTURE(Mesure, Quenor, SommePublique)->Apply(Tailles);
BENCHMARK_CAPTURE(Mesure, QuenorTable, SommeTable)->Apply(Tailles);
BENCHMARK(MesureRepliement)->Name("Mesure/QuenorRepliement")->Apply(Tailles);
BENCHMARK_CAPTURE(Mesure, Zlib, SommeZlib)->Apply(Tailles);

BENCHMARK_MAIN();
