// The ways the CRC-32 unit adds bytes to its register, one by one, so that the tests
// and the benchmark can hold each against zlib's values whatever the machine picks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Crc32Quenor {

// Each takes and gives the register already inverted (the running value xor 0xFFFFFFFF).

// Sixteen table look-ups per sixteen bytes; runs everywhere.
std::uint32_t AjouteOctetsTable(std::uint32_t registre, unsigned char const* octets, std::size_t nombre);

#if defined(__x86_64__)
// Carry-less multiplication (PCLMULQDQ with SSE4.1), when the processor has it.
bool EstRepliementDisponible();

// Folds the buffer with carry-less products; short buffers and the tail go through
// the table. Only to be called where EstRepliementDisponible() is true.
std::uint32_t AjouteOctetsRepliement(std::uint32_t registre, unsigned char const* octets, std::size_t nombre);
#endif

}  // namespace Crc32Quenor
