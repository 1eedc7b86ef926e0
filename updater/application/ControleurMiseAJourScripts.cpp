// ControleurMiseAJour's two update scripts, run by the applying mode on the working copy:
// written to their fixed path, started directly as a child process and removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <vector>

#include "ControleurMiseAJour.h"
#include "Descripteur.h"
#include "EffacementArborescence.h"
#include "RoutinesDescripteur.h"
#include "TraitementsCommun.h"

namespace {

// The scripts' fixed folder and names.
constexpr char kDossierScripts[] = "/tmp";
constexpr char kNomScriptPre[] = "ScriptMajCalvoriaPre";
constexpr char kNomScriptPost[] = "ScriptMajCalvoriaPost";
constexpr mode_t kPermissionsScript = 0700;
// The fixed path lies in a folder that every user writes to: an entry may appear there again
// between its removal and the creation, so many times at most.
constexpr int kEssaisCreation = 5;

// Creates the script file anew at its name in the folder: whatever stands there is removed
// first, a folder with all it holds and a link as a link, then the file is created without
// following anything. False when it cannot be created and written whole.
bool CreeFichierScript(int dossier, char const* nom, QByteArray const& texte) {
  Descripteur fichier;
  for (int essai = 0; essai < kEssaisCreation && !fichier.EstOuvert(); essai++) {
    RoutinesDescripteur::EffaceArborescence(dossier, nom);
    fichier =
        RoutinesDescripteur::OuvreDans(dossier, nom, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kPermissionsScript);
    if (!fichier.EstOuvert() && errno != EEXIST) {
      return false;
    }
  }
  if (!fichier.EstOuvert()) {
    return false;
  }
  // The umask may have taken bits away.
  bool const ecrit = ::fchmod(fichier.Donne(), kPermissionsScript) == 0 &&
                     RoutinesDescripteur::EcrisTout(fichier.Donne(), texte.constData(), texte.size());
  bool const ferme = fichier.Ferme();
  if (!ecrit || !ferme) {
    ::unlinkat(dossier, nom, 0);
  }
  return ecrit && ferme;
}

// Runs the script with the folders as arguments; true exactly when it exited with 0.
bool ExecuteScript(UniChaine const& script, char const* nom, std::vector<UniChaine> const& dossiers) {
  if (script.EstVide()) {
    return true;
  }
  // The script's author wrote it in UTF-8, the coding of the system's file names.
  QByteArray texte = QString(script).toUtf8();
  texte.truncate(qstrnlen(texte.constData(), size_t(texte.size())));
  Descripteur const dossier = RoutinesDescripteur::OuvreDans(AT_FDCWD, kDossierScripts, O_PATH | O_DIRECTORY);
  if (!dossier.EstOuvert() || !CreeFichierScript(dossier.Donne(), nom, texte)) {
    return false;
  }
  // The script is run by its fixed path, which its author knows.
  QByteArray const chemin = QByteArray(kDossierScripts) + '/' + nom;

  // Everything the child needs is ready before it exists: it only starts the script.
  std::vector<QByteArray> arguments{chemin};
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
    ::execv(chemin.constData(), argv.data());
    ::_exit(1);
  }
  int statut = -1;
  if (fils > 0) {
    while (::waitpid(fils, &statut, 0) < 0 && errno == EINTR) {
    }
  }
  ::unlinkat(dossier.Donne(), nom, 0);
  return fils > 0 && statut == 0;
}

}  // namespace

bool ControleurMiseAJour::ExecuteScriptPre() {
  TraitementsCommun const* const dossiers = TraitementsCommun::Instance();
  return ExecuteScript(scriptPre, kNomScriptPre, {dossiers->repertoireTemporaire});
}

bool ControleurMiseAJour::ExecuteScriptPost() {
  TraitementsCommun const* const dossiers = TraitementsCommun::Instance();
  return ExecuteScript(scriptPost, kNomScriptPost, {dossiers->repertoireTemporaire, dossiers->repertoireCalvoria});
}
