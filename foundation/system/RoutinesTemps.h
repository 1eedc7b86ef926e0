// Time routines: the wall-clock time since the first call, and the processor time of the
// process and of the calling thread, each in units of 1/n second.
#pragma once

#include <cstdint>

// n must lie between 1 and 1000000; outside that range every routine answers 0.

// Wall-clock time since the start of the second in which it was first called.
std::uint64_t DonneTempsAbsolu(int n);
// User processor time of the process, from its clock ticks kept in 32 bits.
std::int64_t DonneTempsProcessus(int n);
// User plus system processor time of the calling thread, or -1 when it cannot be read.
std::int32_t DonneTempsThread(int n);

// The arithmetic of DonneTempsProcessus on a tick count: its low 32 bits times n, wrapping
// in 32 bits, over the ticks per second.
std::int64_t DonneTempsProcessusSelonTops(std::uint64_t tops, int n, long topsParSeconde);
// The arithmetic of DonneTempsThread on the zero-terminated text of a thread's stat file:
// fields 14 and 15 (user and system ticks, read as hundredths), or -1 when they are missing.
std::int32_t DonneTempsThreadSelonStat(char const* stat, int n);
