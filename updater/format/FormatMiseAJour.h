// FormatMiseAJour: the facts of the update container that its reader, the controller, the
// fuzz targets and the tests share: the constants header, the payload's layout, its limits.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <limits>

namespace FormatMiseAJour {

// The lines that open and close the constants, found anywhere in a line's text.
inline constexpr char kDebutConstantes[] = "__DEBUT_CONSTANTES__";
inline constexpr char kFinConstantes[] = "__FIN_CONSTANTES__";
// The four keys that must stand between them: the payload's offset from the alignment point,
// its length, its digest (checked only when it is one: 32 hexadecimal digits), and the number
// of lines after which the alignment point is computed.
inline constexpr char kClePosDonnees[] = "POS_DONNEES";
inline constexpr char kCleLongDonnees[] = "LONG_DONNEES";
inline constexpr char kCleMd5Donnees[] = "MD5_DONNEES";
inline constexpr char kCleDecalage[] = "DECALAGE";

// The alignment point: the first multiple of this strictly beyond the first DECALAGE lines.
inline constexpr qint64 kAlignement = 1024;
inline constexpr qint64 DonnePointAlignement(qint64 finLignes) {
  return finLignes + kAlignement - finLignes % kAlignement;
}

// The payload is the control block, then the data block; the control block starts with its
// own length, signed 32-bit little-endian, these bytes included.
inline constexpr qint64 kTailleLongueurControle = 4;

// Lengths, sizes and offsets are signed 32-bit: every block, file and patch of an update stays
// below 2 GiB, at most this many bytes.
inline constexpr qint64 kTailleMax = std::numeric_limits<qint32>::max();

// The self-contained form ends with a trailer of three signed 32-bit values: 0, the complement
// of F, then F, the bytes from the control block's start to the end of the file.
inline constexpr qint64 kTailleFin = 12;

// The body of a control block as a control file holds it: the block without its length.
inline QByteArray DonneCorpsControle(QByteArray const& bloc) {
  return bloc.mid(kTailleLongueurControle);
}

}  // namespace FormatMiseAJour
