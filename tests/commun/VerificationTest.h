// What a test does differently in the checking build: its sanitizers reserve terabytes of
// address space at start, so no address-space limit can hold its programs; a bound on each
// allocation stands in for it there.
#pragma once

#include <QByteArray>
#include <QString>

namespace outils_verification {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAvecSanitizers = true;
#else
inline constexpr bool kAvecSanitizers = false;
#endif

// ASAN_OPTIONS for a program of the checking build in which no single allocation may pass
// the bound: a larger one fails as an allocation without memory does.
inline QByteArray OptionsAllocationBornee(qint64 megaoctets) {
  QByteArray options = qgetenv("ASAN_OPTIONS");
  if (!options.isEmpty()) {
    options += ':';
  }
  return options + "max_allocation_size_mb=" + QByteArray::number(megaoctets);
}

}  // namespace outils_verification
