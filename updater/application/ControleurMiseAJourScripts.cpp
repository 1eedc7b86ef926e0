// ControleurMiseAJour's two update scripts, run by the applying mode on the working copy:
// written to their fixed path, started directly as a child process and removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cerrno>
#include <vector>

#include "ControleurMiseAJour.h"
#include "TraitementsCommun.h"

namespace {

constexpr char kCheminScriptPre[] = "/tmp/ScriptMajCalvoriaPre";
constexpr char kCheminScriptPost[] = "/tmp/ScriptMajCalvoriaPost";
constexpr mode_t kPermissionsScript = 0700;
// The fixed path lies in a folder that every user writes to: an entry may appear there again
// between its removal and the creation, so many times at most.
constexpr int kEssaisCreation = 5;

bool EcrisTout(int fd, QByteArray const& octets) {
  qsizetype fait = 0;
  while (fait < octets.size()) {
    ssize_t const n = ::write(fd, octets.constData() + fait, size_t(octets.size() - fait));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    fait += n;
  }
  return true;
}

// Removes whatever stands at the path without following any link: a folder with all it
// holds, anything else as itself.
void EnleveEntree(char const* chemin) {
  struct stat etat;
  if (::lstat(chemin, &etat) != 0) {
    return;
  }
  if (S_ISDIR(etat.st_mode)) {
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), QString::fromUtf8(chemin)});
  } else {
    ::unlink(chemin);
  }
}

// Creates the script file anew at its path, nothing followed; false when it cannot be
// created and written whole.
bool CreeFichierScript(char const* chemin, QByteArray const& texte) {
  int fd = -1;
  for (int essai = 0; essai < kEssaisCreation && fd < 0; essai++) {
    EnleveEntree(chemin);
    fd = ::open(chemin, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPermissionsScript);
    if (fd < 0 && errno != EEXIST) {
      return false;
    }
  }
  if (fd < 0) {
    return false;
  }
  // The umask may have taken bits away.
  bool ecrit = ::fchmod(fd, kPermissionsScript) == 0 && EcrisTout(fd, texte);
  ecrit = ::close(fd) == 0 && ecrit;
  if (!ecrit) {
    ::unlink(chemin);
  }
  return ecrit;
}

// Runs the script with the folders as arguments; true exactly when it exited with 0.
bool ExecuteScript(UniChaine const& script, char const* chemin, std::vector<UniChaine> const& dossiers) {
  if (script.EstVide()) {
    return true;
  }
  // The script's author wrote it in UTF-8, the coding of the system's file names.
  QByteArray texte = QString(script).toUtf8();
  texte.truncate(qstrnlen(texte.constData(), size_t(texte.size())));
  if (!CreeFichierScript(chemin, texte)) {
    return false;
  }

  // Everything the child needs is ready before it exists: it only starts the script.
  std::vector<QByteArray> arguments{QByteArray(chemin)};
  for (UniChaine const& dossier : dossiers) {
    arguments.push_back(QString(dossier).toUtf8());
  }
  std::vector<char*> argv;
  for (QByteArray& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  pid_t const fils = ::fork();
  if (fils == 0) {
    ::execv(chemin, argv.data());
    ::_exit(1);
  }
  int statut = -1;
  if (fils > 0) {
    while (::waitpid(fils, &statut, 0) < 0 && errno == EINTR) {
    }
  }
  ::unlink(chemin);
  return fils > 0 && statut == 0;
}

}  // namespace

bool ControleurMiseAJour::ExecuteScriptPre() {
  TraitementsCommun const* const dossiers = TraitementsCommun::Instance();
  return ExecuteScript(scriptPre, kCheminScriptPre, {dossiers->repertoireTemporaire});
}

bool ControleurMiseAJour::ExecuteScriptPost() {
  TraitementsCommun const* const dossiers = TraitementsCommun::Instance();
  return ExecuteScript(scriptPost, kCheminScriptPost, {dossiers->repertoireTemporaire, dossiers->repertoireCalvoria});
}
