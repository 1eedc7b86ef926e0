// Helpers of the descriptor layer's tests: a private mount namespace with tmpfs folders of
// chosen options, work in a forked child, and folders opened for the routines.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "Descripteur.h"

namespace outils_descripteurs {

// This test process's own mount namespace, with nothing shared back to the machine's.
inline void EntreDansEspacePrive() {
  static bool entre = false;
  if (!entre) {
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    entre = true;
  }
}

// A tmpfs of its own, mounted in the private namespace over a new temporary folder, and
// gone with it. The options are tmpfs's (size=, nr_inodes=, mode=); flags add MS_NOATIME and
// the like.
class Tmpfs {
 public:
  explicit Tmpfs(char const* options = "mode=0755", unsigned long drapeaux = 0, char const* type = "tmpfs") {
    EntreDansEspacePrive();
    EXPECT_TRUE(dossier.isValid());
    monte = ::mount(type, QFile::encodeName(dossier.path()).constData(), type, drapeaux, options) == 0;
    EXPECT_TRUE(monte) << type << ": " << std::strerror(errno);
  }
  ~Tmpfs() {
    if (monte) {
      ::umount2(QFile::encodeName(dossier.path()).constData(), MNT_DETACH);
    }
  }
  Tmpfs(Tmpfs const&) = delete;
  Tmpfs& operator=(Tmpfs const&) = delete;

  QString Chemin(QString const& relatif = QString()) const {
    return relatif.isEmpty() ? dossier.path() : dossier.filePath(relatif);
  }
  QByteArray Octets(QString const& relatif = QString()) const { return QFile::encodeName(Chemin(relatif)); }

 private:
  QTemporaryDir dossier;
  bool monte = false;
};

// A folder opened for the routines.
inline Descripteur OuvreDossier(QString const& chemin, int drapeaux = O_RDONLY) {
  return Descripteur(::open(QFile::encodeName(chemin).constData(), drapeaux | O_DIRECTORY | O_CLOEXEC));
}

// Runs travail in a forked child, whose answer is its exit status; -1 when it did not end
// by itself.
inline int DansEnfant(std::function<int()> const& travail) {
  std::fflush(nullptr);
  pid_t const enfant = ::fork();
  if (enfant == 0) {
    ::_exit(travail());
  }
  int statut = 0;
  if (enfant < 0 || ::waitpid(enfant, &statut, 0) != enfant || !WIFEXITED(statut)) {
    return -1;
  }
  return WEXITSTATUS(statut);
}

}  // namespace outils_descripteurs
