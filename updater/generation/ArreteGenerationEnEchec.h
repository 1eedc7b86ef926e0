// ArreteGenerationEnEchec: how a step of the generating mode that cannot answer a failure
// (deep in the scan, or on a pool thread) ends the program with status 1.
#pragma once

#include <QDebug>

#include <cstdio>
#include <cstdlib>

// Writes the parts as one message on standard error, as qCritical() with nospace() does, then
// ends the process at once: pool threads may still be at work, so no exit handler or static
// destructor runs under them.
template <typename... Parties>
[[noreturn]] void ArreteGenerationEnEchec(Parties const&... parties) {
  {
    QDebug message = qCritical().nospace();
    (message << ... << parties);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}
