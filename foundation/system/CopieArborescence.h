// Copying a tree through descriptors, as "cp -a" copies it: modes, owners, times, links as
// links, hard links, FIFOs and device nodes, extended attributes and holes, never following a
// link in the source or in the copy.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cerrno>

namespace RoutinesDescripteur {

// What a copy answers.
struct ResultatCopie {
  // 0, or the errno of the failure that ended the copy.
  int erreur = 0;
  // The entry it ended on, relative to the tree ("." for the top folder).
  QByteArray chemin;
  // The sizes of the regular files copied, each name counted, as the folder size routine
  // counts them: what the source held when each was opened.
  qint64 taille = 0;
  // The same of their copies, as the copy's file system tells them once written: equal to
  // taille unless a copy came out unlike its source.
  qint64 tailleEcrite = 0;

  bool EstReussie() const { return erreur == 0; }
  // The failure as the user reads it: the entry, " : ", the system's text.
  QString DonneDetails() const;
};

// A file that changed kind, or shrank, while it was copied (the source may be a user's own).
inline constexpr int kErreurEntreeChangee = ESTALE;

// Copies everything inside the source folder into the destination folder, which the caller
// has just made and which must be empty; both are folder descriptors (O_PATH will do). Each
// entry is created relative to its folder without following anything (mkdirat, openat with
// O_EXCL, mknodat, symlinkat, linkat), a regular file's bytes copied by copy_file_range (read
// and write where that cannot serve) with the source's holes kept; then come its owner, its
// mode (a change of owner clears the set-id bits), its extended attributes (ACLs and file
// capabilities among them; those of links and nodes through /proc) and its times, in that
// order, a folder's once its contents are done. The files of one name are copied on a small
// pool of threads while the walk goes on. The first failure ends the copy, and the one that
// comes first in the walk's order is answered; what was made stays. The destination folder's
// own owner, mode and times are left as they are: CopieAttributsDossier gives them, once the
// caller no longer needs it private.
ResultatCopie CopieArborescence(int source, int destination);

// Gives the destination folder the source folder's owner, mode, extended attributes and
// times, in that order: 0 or the errno of the failure.
int CopieAttributsDossier(int source, int destination);

}  // namespace RoutinesDescripteur
