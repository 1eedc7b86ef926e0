// The costs that ChaineN's design promises: a copy is one atomic increment, a run of
// appends allocates a logarithmic number of times, and decoding a single-byte coding is
// a table lookup per byte; UniChaine's decoding of the same bytes beside it.
#include <benchmark/benchmark.h>

#include <string>

#include "ChaineN.h"

namespace {

std::string const& Octets(std::size_t taille) {
  static std::string octets;
  octets.resize(taille);
  for (std::size_t k = 0; k < taille; ++k) {
    octets[k] = static_cast<char>(0x20 + k % 0xE0);
  }
  return octets;
}

void CopieParPartage(benchmark::State& etat) {
  ulx::ChaineN const source(Octets(static_cast<std::size_t>(etat.range(0))), ulx::ChaineN::kCodageWinLatin1);
  for (auto _ : etat) {
    ulx::ChaineN copie(source);
    benchmark::DoNotOptimize(copie);
  }
}
BENCHMARK(CopieParPartage)->Arg(16)->Arg(1 << 16);

void AjoutsSuccessifs(benchmark::State& etat) {
  for (auto _ : etat) {
    ulx::ChaineN chaine;
    for (int64_t k = 0; k < etat.range(0); ++k) {
      chaine.AjouteFin(static_cast<unsigned short>('a'));
    }
    benchmark::DoNotOptimize(chaine);
  }
  etat.SetItemsProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(AjoutsSuccessifs)->Arg(1 << 10)->Arg(1 << 16);

void DecodageChaineN(benchmark::State& etat) {
  std::string const& octets = Octets(static_cast<std::size_t>(etat.range(0)));
  for (auto _ : etat) {
    ulx::ChaineN chaine(octets, ulx::ChaineN::kCodageWinLatin1);
    benchmark::DoNotOptimize(chaine);
  }
  etat.SetBytesProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(DecodageChaineN)->Arg(1 << 16);

void DecodageUniChaine(benchmark::State& etat) {
  std::string const& octets = Octets(static_cast<std::size_t>(etat.range(0)));
  for (auto _ : etat) {
    UniChaine chaine(octets, UniChaine::kCodageWinLatin1);
    benchmark::DoNotOptimize(chaine);
  }
  etat.SetBytesProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(DecodageUniChaine)->Arg(1 << 16);

void EncodageChaineN(benchmark::State& etat) {
  ulx::ChaineN const chaine(Octets(static_cast<std::size_t>(etat.range(0))), ulx::ChaineN::kCodageWinLatin1);
  for (auto _ : etat) {
    benchmark::DoNotOptimize(chaine.PreteCString(ulx::ChaineN::kCodageWinLatin1));
  }
  etat.SetBytesProcessed(etat.iterations() * etat.range(0));
}
BENCHMARK(EncodageChaineN)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
