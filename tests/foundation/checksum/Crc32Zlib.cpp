// Crc32Zlib: zlib's crc32 called in a unit that sees only zlib's declaration.
#include "Crc32Zlib.h"

#include <zlib.h>

unsigned long Crc32Zlib(unsigned long crc, unsigned char const* buf, unsigned int len) {
  return crc32(crc, buf, len);
}
