// TriSuffixes: the suffix array of a byte text by induced sorting (SA-IS), in linear time
// and with no more work memory than the caller lends, for the patch writer.
#pragma once

#include <QtGlobal>

// Fills SA[0, n) with the start positions of the non-empty suffixes of texte[0, n) in
// increasing order. travail (tailleTravail entries) is scratch space for the buckets of every
// level; a level whose buckets do not fit takes them from the heap.
void TrieSuffixes(unsigned char const* texte, qint32* SA, qint32 n, qint32* travail, qint64 tailleTravail);
