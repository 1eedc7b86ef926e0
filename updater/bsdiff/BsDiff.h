// BsDiff: the patch writer, which computes the binary difference between two files and
// writes it as a BSDIFF40 patch (bsdiff 4.3's algorithm and bzip2 blocks).
#pragma once

#include <QtGlobal>

#include <memory>

// The old-file path that stands for an empty old file; it is never opened.
inline constexpr char kCheminFichierVide[] = "/dev/null";

// Writes the patch argv[3] that turns the old file argv[1] into the new file argv[2]
// (argv[0] is the program name shown in the usage message; paths in UTF-8). Answers 0 once
// the patch file is complete. Any failure writes bsdiff's own message on standard error and
// ends the whole process with status 1, whatever the calling thread. Old files of 2 GiB or
// more are refused (the suffix arrays hold 32-bit indices).
int bsdiff_main(int argc, char** argv);

// Peak memory in bytes that one bsdiff_main call takes for an old and a new file of these
// sizes: the largest of the suffix sort (two 32-bit arrays, the old file and the type bits,
// 9.25 bytes per old byte), the scan (the suffix array, its inverse and the old file, 9 per
// old byte, the search's prefix lengths with their tree and table of minima, from 2.4 to 2.5, plus
// the new file and the difference and extra buffers, 3 per new byte, plus one bzip2
// compressor's 7.6 MB) and the compression (the two buffers and the extra block's compressed
// copy, 4 per new byte at worst, plus two compressors). The prefix lengths are only built for
// inputs whose byte comparisons would run long (runs, short periods); the estimate counts them
// always.
qint64 DonneMemoireEstimeeBsdiff(qint64 ancien, qint64 nouveau);

// Writes x in the 8-byte form of BSDIFF40: magnitude in little-endian order, sign in the top
// bit of byte 7.
void offtout(qint64 x, unsigned char* buf);

// Sorts the suffixes of old[0, oldsize), the empty suffix first, into I (oldsize + 1
// entries: I[k] is the start of the k-th smallest suffix); V (oldsize + 1 entries) is the
// work array and ends as the inverse of I. Linear time; no memory beyond the two arrays but
// the type bits, a quarter of a byte per old byte at most.
void qsufsort(qint32* I, qint32* V, unsigned char const* old, qint32 oldsize);

// A file read whole into one buffer one byte longer than the file.
struct OctetsFichier {
  std::unique_ptr<unsigned char[]> octets;
  qint64 taille = 0;
};

// Reads the file whole. False with errno set when it cannot be opened, sized, held in
// memory, read or closed, or when it is longer than tailleMax (EFBIG).
bool LisFichierEntier(char const* chemin, OctetsFichier& contenu, qint64 tailleMax);
// The same from an open descriptor, from the file's start whatever the descriptor's position
// (which ends at the file's end); the descriptor stays open.
bool LisDescripteurEntier(int fd, OctetsFichier& contenu, qint64 tailleMax);

// The same for an old file, where kCheminFichierVide gives empty contents without any open.
bool LisContenuAncien(char const* chemin, OctetsFichier& contenu, qint64 tailleMax);
