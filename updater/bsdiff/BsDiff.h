// BsDiff: the patch writer, which computes the binary difference between two files and
// writes it as a BSDIFF40 patch (bsdiff 4.3's algorithm and bzip2 blocks).
#pragma once

#include <QtGlobal>

#include <functional>

class QThreadPool;

// Writes the patch argv[3] that turns the old file argv[1] into the new file argv[2]
// (argv[0] is the program name shown in the usage message; paths in UTF-8). Answers 0 once
// the patch file is complete. Any failure writes bsdiff's own message on standard error and
// ends the whole process with status 1, whatever the calling thread. Old files of 2 GiB or
// more are refused (the suffix arrays hold 32-bit indices). Helpers come from the global pool,
// but in a forked child of a process, whose global pool lost its threads in the fork.
int bsdiff_main(int argc, char** argv);

// The same, borrowing for its helpers (searches run ahead, block compression) the threads of
// that pool that are idle when it asks, never more; with no pool, all on the calling thread.
// The patch is the same whatever the threads. For an input whose byte comparisons run long
// (long runs, short periods), demandeSecours, when given, is told on the calling thread the
// bytes that the search then builds (DonneMemoireSecoursBsdiff) before they are taken.
int bsdiff_main(int argc, char** argv, QThreadPool* auxiliaires,
                std::function<void(qint64 octets)> const& demandeSecours = {});

// Peak memory in bytes that one bsdiff_main call takes for an old and a new file of these
// sizes with up to that many helper threads, for an input whose comparisons stay short: the
// larger of the suffix sort (the old file and one 32-bit array, 5 bytes per old byte, and the
// sort's tables) and the scan (the same, the search's tree of first bytes, half a byte per old
// byte at most; the new file and the two compressed blocks, about 2 bytes per new byte; the
// three compressors, 7.6 MB each at most, and the answers that the helpers hold, 12 bytes per
// position of the segments they work on).
qint64 DonneMemoireEstimeeBsdiff(qint64 ancien, qint64 nouveau, int auxiliaires);
// The same for a call that borrows the threads of the global pool.
qint64 DonneMemoireEstimeeBsdiff(qint64 ancien, qint64 nouveau);
// What the scan takes on top of it once its comparisons run long: the inverse array and the
// prefix lengths with their tree and table of minima, from 6.4 to 6.5 bytes per old byte.
qint64 DonneMemoireSecoursBsdiff(qint64 ancien);

// Writes x in the 8-byte form of BSDIFF40: magnitude in little-endian order, sign in the top
// bit of byte 7.
void offtout(qint64 x, unsigned char* buf);

// Sorts the suffixes of old[0, oldsize), the empty suffix first, into I (oldsize + 1
// entries: I[k] is the start of the k-th smallest suffix), with libdivsufsort: no memory
// beyond I but its own small tables, and no deep recursion on runs or short periods. False
// when those tables could not be had.
bool qsufsort(qint32* I, unsigned char const* old, qint32 oldsize);
