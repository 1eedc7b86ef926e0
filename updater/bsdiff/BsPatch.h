// BsPatch: the patch applier, which rebuilds a new file from an old file and a BSDIFF40
// patch (bspatch's algorithm, answering a named result instead of ending the process).
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

// What the applier answers: success, or the step that failed.
enum eResultatBsPatch : int {
  kBsPatchReussi = 0,                  // written, or stopped by the cancel flag
  kBsPatchNombreArguments = 1,         // the argument count is not 4
  kBsPatchOuvertureEntete = 2,         // the patch does not open for its header
  kBsPatchEnteteTronque = 3,           // the patch ends before its 32 header bytes
  kBsPatchLectureEntete = 4,           // reading the header fails otherwise
  kBsPatchMagie = 5,                   // the header does not start with "BSDIFF40"
  kBsPatchEnteteHorsLimites = 6,       // a header length is negative, or the new size 2 GiB or more
  kBsPatchFermetureEntete = 7,         // closing the patch after its header fails
  kBsPatchOuvertureControle = 8,       // the patch does not open for the control block
  kBsPatchPositionControle = 9,        // positioning at the control block fails
  kBsPatchDecompresseurControle = 10,  // the control block's decompressor does not open
  kBsPatchOuvertureDifference = 11,    // the same three steps for the difference block
  kBsPatchPositionDifference = 12,
  kBsPatchDecompresseurDifference = 13,
  kBsPatchOuvertureSupplement = 14,  // and for the extra block
  kBsPatchPositionSupplement = 15,
  kBsPatchDecompresseurSupplement = 16,
  kBsPatchLectureAncien = 17,       // the old file cannot be read whole
  kBsPatchMemoireNouveau = 18,      // no room for the new contents
  kBsPatchLectureControle = 19,     // a control value cannot be read
  kBsPatchLongueurDifference = 20,  // a difference run goes past the new size, or is negative
  kBsPatchLectureDifference = 21,   // the difference block cannot be read
  kBsPatchLongueurSupplement = 22,  // an extra run goes past the new size, or is negative
  kBsPatchLectureSupplement = 23,   // the extra block cannot be read
  kBsPatchFermetureBlocs = 24,      // closing the three blocks fails
  kBsPatchEcritureNouveau = 25      // the new file cannot be written whole
};

// Told the new position about every 2 % of the new size, at most 50 times; a new file of
// 10000 bytes or less once, at position 0.
using ProgressionBsPatch = std::function<void(qint64 position)>;

// Rebuilds the new file from the old file ("/dev/null": empty, never opened) and the patch.
// The old contents are read whole first, so old and new may be one path. The new file is
// written beside its target and renamed over it: a link at the target is replaced, not
// followed, and a regular file replaced keeps its permissions, owner and group. The cancel flag is
// read before each control step; once set, nothing is written and the answer is success.
eResultatBsPatch AppliqueBsPatch(char const* cheminAncien, char const* cheminNouveau, char const* cheminPatch,
                                 std::atomic<bool> const& annulation, ProgressionBsPatch const& progression);

// The memory that one application holds at most: the old and the new contents whole, and the
// decompressors of its three blocks at their largest.
qint64 DonneMemoireEstimeeBspatch(qint64 ancien, qint64 nouveau);

// The old descriptor that stands for an empty old file.
inline constexpr int kDescripteurAncienVide = -1;

// The same engine on descriptors, for a caller that has checked what it opened: the old
// contents are read whole from ancien (from its start, whatever its position), the very bytes
// the caller checked; the patch is read from patch through handles of its own (its position
// is left alone); the new file is made beside nomNouveau, one name in the folder
// dossierNouveau, with openat(O_CREAT | O_EXCL | O_NOFOLLOW), and renamed over it with
// renameat, so that a link at that name is replaced, never followed. It takes the owner,
// group and mode of ancien when that is a regular file (the owner first), else those of a
// regular file standing at the name. The answers are those of the path form: an unusable
// patch descriptor 2, an unreadable old one 17, a name with a "/" or a folder at the name 25.
eResultatBsPatch AppliqueBsPatchDescripteurs(int ancien, int dossierNouveau, char const* nomNouveau, int patch,
                                             std::atomic<bool> const& annulation,
                                             ProgressionBsPatch const& progression);
