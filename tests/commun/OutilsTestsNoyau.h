// Helpers of the system routine tests: the test program's own file, stub scripts in temporary
// folders, environment variables set for one test, standard output captured, waiting for a file.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <unistd.h>
#include <cstdio>
#include <optional>

#include "OutilsFichiersTest.h"

namespace OutilsTestsNoyau {

// The running test program's file, as the kernel names it.
inline QString CheminExecutable() {
  return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// Its base name, which the routines take as the application's name.
inline QString NomExecutable() {
  return QFileInfo(CheminExecutable()).baseName();
}

// An executable shell script in the folder.
inline QString EcrisScript(QString const& dossier, QString const& nom, QByteArray const& corps) {
  QString const chemin = QDir(dossier).filePath(nom);
  EcrisFichier(chemin, "#!/bin/sh\n" + corps);
  QFile::setPermissions(chemin,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  return chemin;
}

// A copy of the program at the path, executable by its owner, in folders made as needed.
inline bool CopieProgramme(QString const& source, QString const& destination) {
  QDir().mkpath(QFileInfo(destination).absolutePath());
  return QFile::copy(source, destination) && QFile::setPermissions(destination, QFile::ReadOwner | QFile::ExeOwner);
}

// The path of a folder so many levels below the root, each level named after the motif
// and its number (e.g. a path of several hundred bytes).
inline QString DossierProfond(QString const& racine, QString const& motif, int niveaux) {
  QString chemin = racine;
  for (int i = 0; i < niveaux; ++i) {
    chemin += QLatin1Char('/') + motif.arg(i);
  }
  return chemin;
}

// What the function writes on standard output, as the file behind descriptor 1 sees it.
template <typename Fonction>
QByteArray CaptureSortieStandard(Fonction fonction) {
  std::fflush(stdout);
  int const sauvegarde = dup(STDOUT_FILENO);
  FILE* const fichier = std::tmpfile();
  dup2(fileno(fichier), STDOUT_FILENO);
  fonction();
  std::fflush(stdout);
  dup2(sauvegarde, STDOUT_FILENO);
  close(sauvegarde);
  QByteArray contenu;
  std::rewind(fichier);
  char tampon[4096];
  while (std::size_t const lus = std::fread(tampon, 1, sizeof tampon, fichier)) {
    contenu.append(tampon, lus);
  }
  std::fclose(fichier);
  return contenu;
}

// Waits for the file to hold that many full lines; false after the limit.
inline bool AttendsLignes(QString const& chemin, int nombre, int millisecondes = 20000) {
  QDeadlineTimer const limite(millisecondes);
  for (;;) {
    QByteArray const contenu = LisFichier(chemin);
    if (contenu.count('\n') >= nombre && contenu.endsWith('\n')) {
      return true;
    }
    if (limite.hasExpired()) {
      return false;
    }
    QThread::msleep(10);
  }
}

// Sets (or, with no value, removes) an environment variable until the end of the scope.
class VariableTemporaire {
 public:
  VariableTemporaire(char const* nom, std::optional<QByteArray> const& valeur)
      : nom(nom), ancienne(qEnvironmentVariableIsSet(nom) ? std::optional(qgetenv(nom)) : std::nullopt) {
    Mets(valeur);
  }
  ~VariableTemporaire() { Mets(ancienne); }
  VariableTemporaire(VariableTemporaire const&) = delete;
  VariableTemporaire& operator=(VariableTemporaire const&) = delete;

 private:
  void Mets(std::optional<QByteArray> const& valeur) {
    if (valeur) {
      qputenv(nom, *valeur);
    } else {
      qunsetenv(nom);
    }
  }

  char const* nom;
  std::optional<QByteArray> ancienne;
};

}  // namespace OutilsTestsNoyau
