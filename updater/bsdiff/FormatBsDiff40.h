// FormatBsDiff40: the layout of a BSDIFF40 patch that the writer and the applier share: the
// magic, the header and the 8-byte signed integer of its fields and control values.
#pragma once

#include <QtGlobal>

#include <cstring>

namespace FormatBsDiff40 {

// The header: the magic, then the control length, the difference length and the new size.
inline constexpr char kMagie[] = "BSDIFF40";
inline constexpr int kTailleMagie = 8;
inline constexpr int kTailleEntier = 8;
inline constexpr int kTailleEntete = kTailleMagie + 3 * kTailleEntier;
inline constexpr int kPositionLongueurControle = kTailleMagie;
inline constexpr int kPositionLongueurDifference = kPositionLongueurControle + kTailleEntier;
inline constexpr int kPositionTailleNouveau = kPositionLongueurDifference + kTailleEntier;

// The sign of an integer: the top bit of its last byte.
inline constexpr unsigned char kBitSigne = 0x80;

// Whether the header starts with the magic.
inline bool ContientMagie(unsigned char const* entete) {
  return std::memcmp(entete, kMagie, kTailleMagie) == 0;
}

// The value of an 8-byte field: little-endian magnitude in bytes 0 to 6 and the low 7 bits
// of byte 7, negative when the top bit of byte 7 is set.
inline qint64 LisEntier(unsigned char const* octets) {
  quint64 grandeur = octets[kTailleEntier - 1] & ~kBitSigne & 0xFF;
  for (int i = kTailleEntier - 2; i >= 0; i--) { grandeur = grandeur * 256 + octets[i]; }
  return (octets[kTailleEntier - 1] & kBitSigne) ? -qint64(grandeur) : qint64(grandeur);
}

// Writes x in that form: magnitude in little-endian order, sign in the top bit of byte 7.
inline void EcrisEntier(qint64 x, unsigned char* octets) {
  quint64 grandeur = x < 0 ? 0 - quint64(x) : quint64(x);
  for (int i = 0; i < kTailleEntier; i++) {
    octets[i] = static_cast<unsigned char>(grandeur % 256);
    grandeur /= 256;
  }
  if (x < 0) { octets[kTailleEntier - 1] |= kBitSigne; }
}

}  // namespace FormatBsDiff40
