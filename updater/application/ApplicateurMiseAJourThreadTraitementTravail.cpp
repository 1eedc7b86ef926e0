// ApplicateurMiseAJourThreadTraitement: the work of the thread, from the working copy to the
// swap, with the five kinds of action applied to the working copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "BsDiff.h"
#include "ControleFichier.h"
#include "ControleurMiseAJour.h"
#include "FormatBsDiff40.h"
#include "TraitementsCommun.h"

namespace {

using Action = ControleurMiseAJour::Action;

using ControleFichier::eControle;

constexpr int kDelaiDemarrage = 1;
// The code of the patch-engine message when an exception leaves it.
constexpr int kCodeException = 999;
// Message 7: a patched or created file unlike its record.
char const kTexteMalMisAJour[] =
    "Le fichier suivant n'a pas été mis à jour correctement. La mise à jour ne pourra pas être appliquée.\n\n";

// Whether the action's patch, when it has a BSDIFF40 header, announces the action's final
// size: the applier reserves and writes whatever size the header announces before the result
// can be checked. A patch without such a header is left to the applier's own codes.
bool AnnonceTailleFinale(Action const& action, QByteArray const& donnees) {
  if (action.taillePatch < FormatBsDiff40::kTailleEntete || action.positionPatch < 0 ||
      qint64(action.positionPatch) + action.taillePatch > donnees.size()) {
    return true;
  }
  auto const* const entete = reinterpret_cast<unsigned char const*>(donnees.constData() + action.positionPatch);
  return !FormatBsDiff40::ContientMagie(entete) ||
         FormatBsDiff40::LisEntier(entete + FormatBsDiff40::kPositionTailleNouveau) == action.tailleFinale;
}

// Whether the nearest existing ancestor of the path's parent folder, links resolved, is the
// working copy or lies below it. The final name is left out: a link standing there is
// never followed.
bool EstDansCopieDeTravail(QByteArray const& chemin, QByteArray const& copieCanonique) {
  QByteArray ancetre = chemin;
  struct stat etat;
  do {
    int const barre = ancetre.lastIndexOf('/');
    if (barre <= 0) {
      return false;
    }
    ancetre.truncate(barre);
  } while (::lstat(ancetre.constData(), &etat) != 0 && errno == ENOENT);
  std::unique_ptr<char, decltype(&std::free)> const reel(::realpath(ancetre.constData(), nullptr), &std::free);
  if (!reel) {
    return false;
  }
  QByteArray const resolu(reel.get());
  return resolu == copieCanonique || resolu.startsWith(copieCanonique + '/');
}

}  // namespace

void ApplicateurMiseAJourThreadTraitement::run() {
  // Without a parent the timer belongs to this thread, and the direct connection runs the
  // work here rather than on the thread that owns this object.
  minuterie = new QTimer;
  minuterie->setSingleShot(true);
  minuterie->setInterval(kDelaiDemarrage);
  connect(minuterie, &QTimer::timeout, this, &ApplicateurMiseAJourThreadTraitement::PriseCommenceTraitement,
          Qt::DirectConnection);
  minuterie->start();
  codeResultat = exec();
}

int ApplicateurMiseAJourThreadTraitement::DonneCodeResultat() const {
  return codeResultat;
}

UniChaine ApplicateurMiseAJourThreadTraitement::DonneMessage() const {
  return message;
}

int ApplicateurMiseAJourThreadTraitement::DonneTotalAffichable(qint64 octets) const {
  return int(octets >> decalageTotal);
}

void ApplicateurMiseAJourThreadTraitement::PriseCommenceTraitement() {
  minuterie->deleteLater();
  minuterie = nullptr;
  int const code = Travaille();
  if (code != kReussi) {
    // Before the result is shown: the window stays until the copy is gone.
    TraitementsCommun::Instance()->EnleveCopieDeTravail();
  }
  exit(code);
}

int ApplicateurMiseAJourThreadTraitement::Travaille() {
  static_assert(TraitementsCommun::kEchecDossier == kEchec, "a failed folder step is handed on as it is");
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  int const copie = dossiers->PrepareCopiePourTravail(message);
  if (copie != 0) {
    return copie;
  }
  if (annulation) {
    return kAnnulee;
  }
  if (!controleur->ExecuteScriptPre()) {
    return kScriptEchoue;
  }
  if (annulation) {
    return kAnnulee;
  }

  // The total is counted in 64 bits and shown scaled down to fit the progress bar's int.
  qint64 somme = 0;
  for (Action const& action : controleur->actions) {
    somme += action.tailleFinale;
  }
  decalageTotal = 0;
  while ((somme >> decalageTotal) > INT_MAX) {
    decalageTotal++;
  }
  emit SignalDebuteTraitementMiseAJour(DonneTotalAffichable(somme));

  QTemporaryDir patchs;
  dossierPatchs = patchs.isValid() ? patchs.path() : QString();
  std::unique_ptr<char, decltype(&std::free)> const copieCanonique(
      ::realpath(QString(dossiers->repertoireTemporaire).toUtf8().constData(), nullptr), &std::free);
  copieDeTravail = copieCanonique ? QByteArray(copieCanonique.get()) : QByteArray();

  controleur->curseur = controleur->actions.begin();
  Action action;
  while (controleur->DonneProchaineAction(action)) {
    if (action.tailleFinale > 0) {
      emit SignalDebuteTraitementFichier(QString(action.nom), action.tailleFinale);
    }
    if (!ExecuteAction(action, dossiers->repertoireTemporaire)) {
      return kEchec;
    }
    totalCourant += action.tailleFinale;
    if (annulation) {
      return kAnnulee;
    }
  }

  if (!controleur->ExecuteScriptPost()) {
    return kScriptEchoue;
  }
  return dossiers->TermineCorrectement(message) == 0 ? kReussi : kEchec;
}

void ApplicateurMiseAJourThreadTraitement::MetsMessage(char const* texte, QString const& chemin) {
  message = UniChaine(tr(texte) + chemin);
}

bool ApplicateurMiseAJourThreadTraitement::ExecuteAction(Action const& action, UniChaine const& copie) {
  QString nom = action.nom;
  // A folder's name ends with "/": without it, a link standing there is removed as a link.
  while (nom.endsWith('/')) {
    nom.chop(1);
  }
  QString const chemin = QString(copie) + '/' + nom;
  QByteArray const octets = chemin.toUtf8();
  if (action.type >= Action::kDetruitFichier && action.type <= Action::kCreeFichier &&
      (nom.isEmpty() || copieDeTravail.isEmpty() || !EstDansCopieDeTravail(octets, copieDeTravail))) {
    MetsMessage("Le contenu du fichier de mise à jour semble être corrompu.\n\n", chemin);
    return false;
  }
  switch (action.type) {
    case Action::kDetruitFichier:
      ::unlink(octets.constData());
      return true;
    case Action::kDetruitRepertoire:
      QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), chemin});
      return true;
    case Action::kDifference:
      return PatcheFichier(action, chemin);
    case Action::kCreeRepertoire:
      if (!QDir().mkpath(chemin)) {
        MetsMessage("Le dossier suivant ne peut pas être créé. La mise à jour ne pourra pas être appliquée.\n\n",
                    chemin);
        return false;
      }
      return true;
    case Action::kCreeFichier:
      return CreeFichier(action, chemin);
    default:
      return true;
  }
}

bool ApplicateurMiseAJourThreadTraitement::EcrisPatch(Action const& action, QString& patch) {
  patch = dossierPatchs + QStringLiteral("/patch-%1").arg(++numeroPatch);
  QByteArray const& donnees = controleur->tamponDonnees;
  if (dossierPatchs.isEmpty() || action.positionPatch < 0 || action.taillePatch < 0 ||
      qint64(action.positionPatch) + action.taillePatch > donnees.size()) {
    return false;
  }
  QFile fichier(patch);
  if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      fichier.write(donnees.constData() + action.positionPatch, action.taillePatch) != action.taillePatch ||
      !fichier.flush()) {
    fichier.remove();
    return false;
  }
  return true;
}

bool ApplicateurMiseAJourThreadTraitement::AppliquePatch(QByteArray const& ancien, QString const& chemin,
                                                         QString const& patch) {
  QByteArray programme("bspatch");
  QByteArray vieux = ancien;
  QByteArray neuf = chemin.toUtf8();
  QByteArray differences = patch.toUtf8();
  char* arguments[] = {programme.data(), vieux.data(), neuf.data(), differences.data(), nullptr};
  int code;
  try {
    code = bspatch_main(4, arguments);
  } catch (...) {
    code = kCodeException;
  }
  QFile::remove(patch);
  if (code != 0) {
    MetsMessageMoteur(code, chemin);
    return false;
  }
  return true;
}

void ApplicateurMiseAJourThreadTraitement::MetsMessageMoteur(int code, QString const& chemin) {
  message = UniChaine(QStringLiteral("La mise à jour ne pourra pas être appliquée.\n\nErreur \"bspatch\" code=") +
                      QString::number(code) + QStringLiteral(", fichier=\n\n") + chemin);
}

bool ApplicateurMiseAJourThreadTraitement::PatcheFichier(Action const& action, QString const& chemin) {
  QByteArray const octets = chemin.toUtf8();
  switch (ControleFichier::DonneControle(octets, action.tailleInitiale, action.crcInitial)) {
    case eControle::kConforme:
      break;
    case eControle::kIlisible:
      MetsMessage(
          "Le fichier installé suivant ne peut pas être ouvert. La mise à jour ne pourra pas être appliquée.\n\n",
          chemin);
      return false;
    case eControle::kMemoire:
      MetsMessage("Mémoire insuffisante (1). La mise à jour ne pourra pas être appliquée.\n\n", chemin);
      return false;
    case eControle::kDifferent:
      MetsMessage(
          "Le fichier installé suivant ne correspond pas au fichier original. La mise à jour ne pourra pas être "
          "appliquée.\n\n",
          chemin);
      return false;
  }
  if (!AnnonceTailleFinale(action, controleur->tamponDonnees)) {
    MetsMessage(kTexteMalMisAJour, chemin);
    return false;
  }
  QString patch;
  if (!EcrisPatch(action, patch)) {
    MetsMessage("Impossible d'écrire dans le fichier suivant (2). La mise à jour ne pourra pas être appliquée.\n\n",
                patch);
    return false;
  }
  if (!AppliquePatch(octets, chemin, patch)) {
    return false;
  }
  if (annulation) {
    return true;
  }
  emit SignalEnvoieProgression(action.tailleFinale, DonneTotalAffichable(totalCourant + action.tailleFinale));
  return ControleResultat(action, chemin);
}

bool ApplicateurMiseAJourThreadTraitement::CreeFichier(Action const& action, QString const& chemin) {
  if (!AnnonceTailleFinale(action, controleur->tamponDonnees)) {
    MetsMessage(kTexteMalMisAJour, chemin);
    return false;
  }
  QByteArray const octets = chemin.toUtf8();
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  // A link or a file standing at the name is replaced, never written through.
  struct stat etat;
  if (::lstat(octets.constData(), &etat) == 0 && !S_ISDIR(etat.st_mode)) {
    ::unlink(octets.constData());
  }
  QString patch;
  if (!EcrisPatch(action, patch)) {
    MetsMessage("Impossible d'écrire dans le fichier suivant (1). La mise à jour ne pourra pas être appliquée.\n\n",
                chemin);
    return false;
  }
  if (!AppliquePatch(kCheminFichierVide, chemin, patch)) {
    return false;
  }
  if (annulation) {
    return true;
  }
  if (action.permissions != 0 && (::lstat(octets.constData(), &etat) != 0 || !S_ISREG(etat.st_mode) ||
                                  !QFile::setPermissions(chemin, QFile::Permissions(action.permissions)))) {
    MetsMessage(
        "Impossible d'écrire les permissons du fichier suivant. La mise à jour ne pourra pas être appliquée.\n\n",
        chemin);
    return false;
  }
  emit SignalEnvoieProgression(action.tailleFinale, DonneTotalAffichable(totalCourant + action.tailleFinale));
  return ControleResultat(action, chemin);
}

bool ApplicateurMiseAJourThreadTraitement::ControleResultat(Action const& action, QString const& chemin) {
  switch (ControleFichier::DonneControle(chemin.toUtf8(), action.tailleFinale, action.crcFinal)) {
    case eControle::kConforme:
      return true;
    case eControle::kMemoire:
      MetsMessage("Mémoire insuffisante (2). La mise à jour ne pourra pas être appliquée.\n\n", chemin);
      return false;
    case eControle::kIlisible:
    case eControle::kDifferent:
      MetsMessage(kTexteMalMisAJour, chemin);
      return false;
  }
  return false;
}
