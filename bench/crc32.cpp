// Our CRC-32 against zlib's on 1 MiB buffers; both must give the same value.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "Crc32Quenor.h"

// zlib's crc32 under its other name: zlib.h declares crc32 with C linkage and the
// same parameters as ours, which cannot share one unit with our declaration.
extern "C" unsigned long crc32_z(unsigned long crc, unsigned char const* buf, std::size_t len);

namespace {

constexpr std::size_t kTaille = 1024 * 1024;

std::vector<unsigned char> const& Tampon() {
  static std::vector<unsigned char> const tampon = [] {
    std::mt19937 generateur(8);
    std::vector<unsigned char> octets(kTaille);
    for (auto& octet : octets)
      octet = static_cast<unsigned char>(generateur());
    return octets;
  }();
  return tampon;
}

void Quenor(benchmark::State& etat) {
  auto const& tampon = Tampon();
  for (auto _ : etat)
    benchmark::DoNotOptimize(crc32(0, tampon.data(), kTaille));
  etat.SetBytesProcessed(std::int64_t(etat.iterations()) * std::int64_t(kTaille));
}

void Zlib(benchmark::State& etat) {
  auto const& tampon = Tampon();
  if (crc32_z(0, tampon.data(), kTaille) != crc32(0, tampon.data(), kTaille))
    etat.SkipWithError("zlib and ours disagree");
  for (auto _ : etat)
    benchmark::DoNotOptimize(crc32_z(0, tampon.data(), kTaille));
  etat.SetBytesProcessed(std::int64_t(etat.iterations()) * std::int64_t(kTaille));
}

}  // namespace

BENCHMARK(Quenor);
BENCHMARK(Zlib);

BENCHMARK_MAIN();
