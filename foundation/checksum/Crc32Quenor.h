// The standard CRC-32 (zlib's, IEEE 802.3), over a buffer or a whole file,
// continued from a running value that starts at 0.
#pragma once

#include "UniChaine.h"

unsigned long crc32(unsigned long crc, unsigned char const* buf, unsigned int len);
unsigned long crc32(unsigned long crc, UniChaine chemin);
