// ApplicateurMiseAJourThreadTraitement: the work of the thread, from the working copy to the
// swap, with the five kinds of action applied to the working copy through its descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTimer>

#include <climits>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "BsPatch.h"
#include "ControleFichier.h"
#include "ControleurMiseAJour.h"
#include "EffacementArborescence.h"
#include "FichierAnonyme.h"
#include "FormatBsDiff40.h"
#include "OuvertureSousDossier.h"
#include "RoutinesDescripteur.h"
#include "TraitementsCommun.h"

namespace {

using Action = ControleurMiseAJour::Action;
using ControleFichier::eControle;
using RoutinesDescripteur::OuvreDans;
using RoutinesDescripteur::OuvreSousDossier;

constexpr int kDelaiDemarrage = 1;
// The code of the patch-engine message when an exception leaves it.
constexpr int kCodeException = 999;
// Folders are made as QDir::mkpath makes them: the process's umask decides.
constexpr mode_t kModeDossier = 0777;
constexpr int kOuvertureDossier = O_PATH | O_DIRECTORY;
constexpr char kSeparateur = '/';

char const kTexteCorrompu[] = "Le contenu du fichier de mise à jour semble être corrompu.\n\n";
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

// Whether the kernel refused to resolve the path below the working copy: a ".." or a link
// that leaves it, an absolute link, a link to the process's own files.
bool EstResolutionRefusee(int erreur) {
  return erreur == EXDEV || erreur == ELOOP;
}

// The Qt permission bits of a created file as a mode; the owner's and the user's bits are the
// same on this system.
mode_t DonneMode(unsigned short permissions) {
  QFile::Permissions const p(permissions);
  mode_t mode = 0;
  mode |= p & (QFile::ReadOwner | QFile::ReadUser) ? S_IRUSR : 0;
  mode |= p & (QFile::WriteOwner | QFile::WriteUser) ? S_IWUSR : 0;
  mode |= p & (QFile::ExeOwner | QFile::ExeUser) ? S_IXUSR : 0;
  mode |= p & QFile::ReadGroup ? S_IRGRP : 0;
  mode |= p & QFile::WriteGroup ? S_IWGRP : 0;
  mode |= p & QFile::ExeGroup ? S_IXGRP : 0;
  mode |= p & QFile::ReadOther ? S_IROTH : 0;
  mode |= p & QFile::WriteOther ? S_IWOTH : 0;
  mode |= p & QFile::ExeOther ? S_IXOTH : 0;
  return mode;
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
  if (code != kResultatReussi) {
    // Before the result is shown: the window stays until the copy is gone.
    TraitementsCommun::Instance()->EnleveCopieDeTravail();
  }
  exit(code);
}

int ApplicateurMiseAJourThreadTraitement::Travaille() {
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  int const copie = dossiers->PrepareCopiePourTravail(message);
  if (copie != kResultatReussi) {
    return copie;
  }
  if (annulation) {
    return kResultatAnnule;
  }
  if (!controleur->ExecuteScriptPre()) {
    return kResultatScriptEchoue;
  }
  if (annulation) {
    return kResultatAnnule;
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

  controleur->curseur = controleur->actions.begin();
  Action action;
  while (controleur->DonneProchaineAction(action)) {
    if (action.tailleFinale > 0) {
      emit SignalDebuteTraitementFichier(QString(action.nom), action.tailleFinale);
    }
    if (!ExecuteAction(action, dossiers->DonneCopieDeTravail(), dossiers->repertoireTemporaire)) {
      return kResultatEchec;
    }
    totalCourant += action.tailleFinale;
    if (annulation) {
      return kResultatAnnule;
    }
  }

  if (!controleur->ExecuteScriptPost()) {
    return kResultatScriptEchoue;
  }
  return dossiers->TermineCorrectement(message);
}

void ApplicateurMiseAJourThreadTraitement::MetsMessage(char const* texte, QString const& chemin) {
  message = UniChaine(tr(texte) + chemin);
}

bool ApplicateurMiseAJourThreadTraitement::ExecuteAction(Action const& action, int copie, UniChaine const& chemin) {
  if (action.type < Action::kDetruitFichier || action.type > Action::kCreeFichier) {
    return true;
  }
  QByteArray nom = QString(action.nom).toUtf8();
  // A folder's name ends with "/": without it, a link standing there is removed as a link.
  while (nom.endsWith(kSeparateur)) {
    nom.chop(1);
  }
  cible = QString(chemin) + kSeparateur + QString::fromUtf8(nom);
  if (nom.isEmpty()) {
    return Refuse();
  }
  QByteArray dernier;
  Descripteur dossier;
  if (action.type == Action::kCreeRepertoire) {
    return CreeDossiers(copie, nom) || RefuseDossier();
  }
  if (action.type == Action::kCreeFichier) {
    // A folder that cannot be made shows when the file cannot be written there.
    qsizetype const barre = nom.lastIndexOf(kSeparateur);
    dernier = nom.mid(barre + 1);
    if (barre >= 0 && !CreeDossiers(copie, nom.left(barre)) && EstResolutionRefusee(errno)) {
      return Refuse();
    }
    dossier = OuvreSousDossier(copie, barre >= 0 ? nom.left(barre).constData() : ".", kOuvertureDossier);
  } else {
    dossier = RoutinesDescripteur::OuvreParentSousDossier(copie, nom, dernier);
  }
  if (!dossier.EstOuvert() && (EstResolutionRefusee(errno) || errno == EINVAL)) {
    return Refuse();
  }
  switch (action.type) {
    case Action::kDetruitFichier:
      // Nothing to remove when its folder is missing; a failure is not reported.
      if (dossier.EstOuvert()) {
        ::unlinkat(dossier.Donne(), dernier.constData(), 0);
      }
      return true;
    case Action::kDetruitRepertoire:
      if (dossier.EstOuvert()) {
        RoutinesDescripteur::EffaceArborescence(dossier.Donne(), dernier);
      }
      return true;
    case Action::kDifference:
      return PatcheFichier(action, dossier.Donne(), dernier);
    default:
      return CreeFichier(action, dossier.Donne(), dernier);
  }
}

bool ApplicateurMiseAJourThreadTraitement::Refuse() {
  MetsMessage(kTexteCorrompu, cible);
  return false;
}

bool ApplicateurMiseAJourThreadTraitement::RefuseDossier() {
  if (EstResolutionRefusee(errno)) {
    return Refuse();
  }
  MetsMessage("Le dossier suivant ne peut pas être créé. La mise à jour ne pourra pas être appliquée.\n\n", cible);
  return false;
}

bool ApplicateurMiseAJourThreadTraitement::CreeDossiers(int copie, QByteArray const& nom) {
  // Each level is resolved again from the working copy, so that a link inside that stays
  // inside is followed as far as it leads and no further.
  qsizetype fin = 0;
  while (fin < nom.size()) {
    fin = nom.indexOf(kSeparateur, fin + 1);
    if (fin < 0) {
      fin = nom.size();
    }
    QByteArray const niveau = nom.left(fin);
    if (OuvreSousDossier(copie, niveau.constData(), kOuvertureDossier).EstOuvert()) {
      continue;
    }
    if (errno != ENOENT) {
      return false;
    }
    QByteArray dernier;
    Descripteur const dossier = RoutinesDescripteur::OuvreParentSousDossier(copie, niveau, dernier);
    if (!dossier.EstOuvert() ||
        (::mkdirat(dossier.Donne(), dernier.constData(), kModeDossier) != 0 && errno != EEXIST) ||
        !OuvreSousDossier(copie, niveau.constData(), kOuvertureDossier).EstOuvert()) {
      return false;
    }
  }
  return true;
}

Descripteur ApplicateurMiseAJourThreadTraitement::EcrisPatch(Action const& action) {
  QByteArray const& donnees = controleur->tamponDonnees;
  if (action.positionPatch < 0 || action.taillePatch < 0 ||
      qint64(action.positionPatch) + action.taillePatch > donnees.size()) {
    return Descripteur();
  }
  // The patch is already in memory, yet it goes through a file: the engine reads a patch
  // through handles of its own on a file, one for each of its three blocks, the one way that
  // both its entries share and that its tests, its fuzz target and the comparison of the two
  // builds exercise. Without a name, nobody else can reach that file, and nothing of it
  // outlives the process.
  Descripteur patch = RoutinesDescripteur::CreeFichierAnonyme();
  if (!patch.EstOuvert() || !RoutinesDescripteur::EcrisToutA(patch.Donne(), donnees.constData() + action.positionPatch,
                                                             action.taillePatch, 0)) {
    return Descripteur();
  }
  return patch;
}

bool ApplicateurMiseAJourThreadTraitement::AppliquePatch(int ancien, int dossier, QByteArray const& nom, int patch) {
  int code;
  try {
    code = AppliqueBsPatchDescripteurs(ancien, dossier, nom.constData(), patch, annulation, [this](qint64 position) {
      emit SignalEnvoieProgression(int(position), DonneTotalAffichable(position + totalCourant));
    });
  } catch (...) {
    code = kCodeException;
  }
  if (code != 0) {
    MetsMessageMoteur(code, cible);
    return false;
  }
  return true;
}

void ApplicateurMiseAJourThreadTraitement::MetsMessageMoteur(int code, QString const& chemin) {
  message = UniChaine(QStringLiteral("La mise à jour ne pourra pas être appliquée.\n\nErreur \"bspatch\" code=") +
                      QString::number(code) + QStringLiteral(", fichier=\n\n") + chemin);
}

bool ApplicateurMiseAJourThreadTraitement::PatcheFichier(Action const& action, int dossier, QByteArray const& nom) {
  Descripteur const ancien = dossier >= 0 ? ControleFichier::OuvreFichier(dossier, nom.constData()) : Descripteur();
  eControle const controle = ancien.EstOuvert() ? ControleFichier::DonneControleDescripteur(
                                                      ancien.Donne(), action.tailleInitiale, action.crcInitial)
                                                : ControleFichier::DonneControleEchecOuverture(errno);
  switch (controle) {
    case eControle::kConforme:
      break;
    case eControle::kIlisible:
      MetsMessage(
          "Le fichier installé suivant ne peut pas être ouvert. La mise à jour ne pourra pas être appliquée.\n\n",
          cible);
      return false;
    case eControle::kMemoire:
      MetsMessage("Mémoire insuffisante (1). La mise à jour ne pourra pas être appliquée.\n\n", cible);
      return false;
    case eControle::kDifferent:
      MetsMessage(
          "Le fichier installé suivant ne correspond pas au fichier original. La mise à jour ne pourra pas être "
          "appliquée.\n\n",
          cible);
      return false;
  }
  if (!AnnonceTailleFinale(action, controleur->tamponDonnees)) {
    MetsMessage(kTexteMalMisAJour, cible);
    return false;
  }
  Descripteur const patch = EcrisPatch(action);
  if (!patch.EstOuvert()) {
    MetsMessage("Impossible d'écrire dans le fichier suivant (2). La mise à jour ne pourra pas être appliquée.\n\n",
                cible);
    return false;
  }
  // The bytes checked are the bytes patched: the applier reads the descriptor just checked.
  if (!AppliquePatch(ancien.Donne(), dossier, nom, patch.Donne())) {
    return false;
  }
  if (annulation) {
    return true;
  }
  emit SignalEnvoieProgression(action.tailleFinale, DonneTotalAffichable(totalCourant + action.tailleFinale));
  return ControleResultat(action, ControleFichier::OuvreFichier(dossier, nom.constData()));
}

bool ApplicateurMiseAJourThreadTraitement::CreeFichier(Action const& action, int dossier, QByteArray const& nom) {
  if (!AnnonceTailleFinale(action, controleur->tamponDonnees)) {
    MetsMessage(kTexteMalMisAJour, cible);
    return false;
  }
  Descripteur const patch = EcrisPatch(action);
  if (dossier < 0 || !patch.EstOuvert()) {
    MetsMessage("Impossible d'écrire dans le fichier suivant (1). La mise à jour ne pourra pas être appliquée.\n\n",
                cible);
    return false;
  }
  // A link or a file standing at the name is replaced, never written through.
  struct stat etat;
  if (::fstatat(dossier, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(etat.st_mode)) {
    ::unlinkat(dossier, nom.constData(), 0);
  }
  if (!AppliquePatch(kDescripteurAncienVide, dossier, nom, patch.Donne())) {
    return false;
  }
  if (annulation) {
    return true;
  }
  Descripteur fichier = ControleFichier::OuvreFichier(dossier, nom.constData());
  if (action.permissions != 0 &&
      (!fichier.EstOuvert() || ::fstat(fichier.Donne(), &etat) != 0 || !S_ISREG(etat.st_mode) ||
       ::fchmod(fichier.Donne(), DonneMode(action.permissions)) != 0)) {
    MetsMessage(
        "Impossible d'écrire les permissons du fichier suivant. La mise à jour ne pourra pas être appliquée.\n\n",
        cible);
    return false;
  }
  emit SignalEnvoieProgression(action.tailleFinale, DonneTotalAffichable(totalCourant + action.tailleFinale));
  return ControleResultat(action, std::move(fichier));
}

bool ApplicateurMiseAJourThreadTraitement::ControleResultat(Action const& action, Descripteur fichier) {
  eControle const controle = fichier.EstOuvert() ? ControleFichier::DonneControleDescripteur(
                                                       fichier.Donne(), action.tailleFinale, action.crcFinal)
                                                 : eControle::kDifferent;
  switch (controle) {
    case eControle::kConforme:
      return true;
    case eControle::kMemoire:
      MetsMessage("Mémoire insuffisante (2). La mise à jour ne pourra pas être appliquée.\n\n", cible);
      return false;
    case eControle::kIlisible:
    case eControle::kDifferent:
      MetsMessage(kTexteMalMisAJour, cible);
      return false;
  }
  return false;
}
