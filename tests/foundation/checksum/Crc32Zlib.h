// zlib's own crc32, reached through a unit of its own: its C declaration and ours
// share a name and parameters, so they never meet in one translation unit.
#pragma once

unsigned long Crc32Zlib(unsigned long crc, unsigned char const* buf, unsigned int len);
