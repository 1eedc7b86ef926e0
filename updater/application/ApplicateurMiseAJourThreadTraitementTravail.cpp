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
#include "BudgetMemoire.h"
#include "ControleFichier.h"
#include "ControleurMiseAJour.h"
#include "EffacementArborescence.h"
#include "ExecuteurActions.h"
#include "FichierAnonyme.h"
#include "FormatBsDiff40.h"
#include "OuvertureSousDossier.h"
#include "ProgressionOrdonnee.h"
#include "RoutinesDescripteur.h"
#include "TraitementsCommun.h"

namespace {

using Action = ControleurMiseAJour::Action;
using ControleFichier::eControle;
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

// Whether the action must run alone: its name passes through a link of the working copy, where
// two names may reach one entry, or cannot be resolved there at all. Nothing makes a link while
// the actions run, so a name found without one stays so.
bool DoitEtreSeule(int copie, QByteArray const& nom) {
  if (nom.isEmpty()) {
    return true;
  }
  Descripteur const ouvert = RoutinesDescripteur::OuvreSousDossierSansLien(copie, nom.constData(), O_PATH);
  return !ouvert.EstOuvert() && errno != ENOENT;
}

// The memory that the action holds while it runs: the applier's, and its patch in a file.
qint64 DonneMemoireAction(Action const& action) {
  switch (action.type) {
    case Action::kDifference:
      return DonneMemoireEstimeeBspatch(action.tailleInitiale, action.tailleFinale) + action.taillePatch;
    case Action::kCreeFichier:
      return DonneMemoireEstimeeBspatch(0, action.tailleFinale) + action.taillePatch;
    default:
      return 0;
  }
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
  // exec() returns the value that PriseCommenceTraitement hands to exit(), so codeResultat holds
  // the outcome of Travaille only once the loop has ended.
  codeResultat = exec();
}

int ApplicateurMiseAJourThreadTraitement::DonneCodeResultat() const {
  return codeResultat;
}

UniChaine ApplicateurMiseAJourThreadTraitement::DonneMessage() const {
  return message;
}

bool ApplicateurMiseAJourThreadTraitement::EstMiseAJourEnPlace() const {
  return enPlace;
}

// The announced total and the progress values go through the same shift, so their ratio is kept
// whatever the scale.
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

  if (!ExecuteActions(dossiers->DonneCopieDeTravail())) {
    return kResultatEchec;
  }
  if (annulation) {
    return kResultatAnnule;
  }

  if (!controleur->ExecuteScriptPost()) {
    return kResultatScriptEchoue;
  }
  return dossiers->TermineCorrectement(message, [this] {
    enPlace = true;
    emit SignalMiseAJourEnPlace();
  });
}

bool ApplicateurMiseAJourThreadTraitement::ExecuteActions(int copie) {
  ProgressionOrdonnee progression(
      [this](QString const& nom, qint64 taille) { emit SignalDebuteTraitementFichier(nom, int(taille)); },
      [this](qint64 position, qint64 total) {
        emit SignalEnvoieProgression(int(position), DonneTotalAffichable(total));
      },
      annulation);
  ExecuteurActions executeur(BudgetMemoire::Instance(), annulation);
  controleur->curseur = controleur->actions.begin();
  Action action;
  // What the run of one action after another would not start: anything after a failure, or
  // once the user has cancelled.
  while (!executeur.EstEnEchec() && !annulation && controleur->DonneProchaineAction(action)) {
    qint64 const rang = progression.Ajoute(QString(action.nom), action.tailleFinale);
    if (action.type < Action::kDetruitFichier || action.type > Action::kCreeFichier) {
      progression.Termine(rang, true);
      continue;
    }
    QByteArray nom = QString(action.nom).toUtf8();
    // A folder's name ends with "/": without it, a link standing there is removed as a link.
    while (nom.endsWith(kSeparateur)) {
      nom.chop(1);
    }
    executeur.Lance(nom, DoitEtreSeule(copie, nom), DonneMemoireAction(action),
                    [this, action, nom, copie, rang, &progression](UniChaine& echec) {
                      EtatAction etat{rang, &progression};
                      bool const reussie = ExecuteAction(action, nom, copie, etat);
                      echec = etat.message;
                      progression.Termine(rang, reussie);
                      return reussie;
                    });
  }
  return executeur.Attends(message);
}

void ApplicateurMiseAJourThreadTraitement::MetsMessage(EtatAction& etat, char const* texte) {
  etat.message = UniChaine(tr(texte) + etat.cible);
}

bool ApplicateurMiseAJourThreadTraitement::ExecuteAction(Action const& action, QByteArray const& nom, int copie,
                                                         EtatAction& etat) {
  etat.cible = QString(TraitementsCommun::Instance()->repertoireTemporaire) + kSeparateur + QString::fromUtf8(nom);
  if (nom.isEmpty()) {
    return Refuse(etat);
  }
  QByteArray dernier;
  Descripteur dossier;
  if (action.type == Action::kCreeRepertoire) {
    return CreeDossiers(copie, nom) || RefuseDossier(etat);
  }
  if (action.type == Action::kCreeFichier) {
    // A folder that cannot be made shows when the file cannot be written there.
    qsizetype const barre = nom.lastIndexOf(kSeparateur);
    dernier = nom.mid(barre + 1);
    if (barre >= 0 && !CreeDossiers(copie, nom.left(barre)) && EstResolutionRefusee(errno)) {
      return Refuse(etat);
    }
    dossier = OuvreSousDossier(copie, barre >= 0 ? nom.left(barre).constData() : ".", kOuvertureDossier);
  } else {
    dossier = RoutinesDescripteur::OuvreParentSousDossier(copie, nom, dernier);
  }
  if (!dossier.EstOuvert() && (EstResolutionRefusee(errno) || errno == EINVAL)) {
    return Refuse(etat);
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
      return PatcheFichier(action, dossier.Donne(), dernier, etat);
    default:
      return CreeFichier(action, dossier.Donne(), dernier, etat);
  }
}

bool ApplicateurMiseAJourThreadTraitement::Refuse(EtatAction& etat) {
  MetsMessage(etat, kTexteCorrompu);
  return false;
}

bool ApplicateurMiseAJourThreadTraitement::RefuseDossier(EtatAction& etat) {
  if (EstResolutionRefusee(errno)) {
    return Refuse(etat);
  }
  MetsMessage(etat, "Le dossier suivant ne peut pas être créé. La mise à jour ne pourra pas être appliquée.\n\n");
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

bool ApplicateurMiseAJourThreadTraitement::AppliquePatch(int ancien, int dossier, QByteArray const& nom, int patch,
                                                         EtatAction& etat) {
  int code;
  try {
    code = AppliqueBsPatchDescripteurs(ancien, dossier, nom.constData(), patch, annulation,
                                       [&etat](qint64 position) { etat.progression->Avance(etat.rang, position); });
  } catch (...) {
    code = kCodeException;
  }
  if (code != 0) {
    MetsMessageMoteur(etat, code);
    return false;
  }
  return true;
}

void ApplicateurMiseAJourThreadTraitement::MetsMessageMoteur(EtatAction& etat, int code) {
  etat.message = UniChaine(QStringLiteral("La mise à jour ne pourra pas être appliquée.\n\nErreur \"bspatch\" code=") +
                           QString::number(code) + QStringLiteral(", fichier=\n\n") + etat.cible);
}

bool ApplicateurMiseAJourThreadTraitement::PatcheFichier(Action const& action, int dossier, QByteArray const& nom,
                                                         EtatAction& etat) {
  Descripteur const ancien = dossier >= 0 ? ControleFichier::OuvreFichier(dossier, nom.constData()) : Descripteur();
  eControle const controle = ancien.EstOuvert() ? ControleFichier::DonneControleDescripteur(
                                                      ancien.Donne(), action.tailleInitiale, action.crcInitial)
                                                : ControleFichier::DonneControleEchecOuverture(errno);
  switch (controle) {
    case eControle::kConforme:
      break;
    case eControle::kIlisible:
      MetsMessage(
          etat,
          "Le fichier installé suivant ne peut pas être ouvert. La mise à jour ne pourra pas être appliquée.\n\n");
      return false;
    case eControle::kMemoire:
      MetsMessage(etat, "Mémoire insuffisante (1). La mise à jour ne pourra pas être appliquée.\n\n");
      return false;
    case eControle::kDifferent:
      MetsMessage(etat,
                  "Le fichier installé suivant ne correspond pas au fichier original. La mise à jour ne pourra pas "
                  "être appliquée.\n\n");
      return false;
  }
  if (!AnnonceTailleFinale(action, controleur->tamponDonnees)) {
    MetsMessage(etat, kTexteMalMisAJour);
    return false;
  }
  Descripteur const patch = EcrisPatch(action);
  if (!patch.EstOuvert()) {
    MetsMessage(etat,
                "Impossible d'écrire dans le fichier suivant (2). La mise à jour ne pourra pas être appliquée.\n\n");
    return false;
  }
  // The bytes checked are the bytes patched: the applier reads the descriptor just checked.
  if (!AppliquePatch(ancien.Donne(), dossier, nom, patch.Donne(), etat)) {
    return false;
  }
  if (annulation) {
    return true;
  }
  etat.progression->Avance(etat.rang, action.tailleFinale);
  return ControleResultat(action, ControleFichier::OuvreFichier(dossier, nom.constData()), etat);
}

bool ApplicateurMiseAJourThreadTraitement::CreeFichier(Action const& action, int dossier, QByteArray const& nom,
                                                       EtatAction& etat) {
  if (!AnnonceTailleFinale(action, controleur->tamponDonnees)) {
    MetsMessage(etat, kTexteMalMisAJour);
    return false;
  }
  Descripteur const patch = EcrisPatch(action);
  if (dossier < 0 || !patch.EstOuvert()) {
    MetsMessage(etat,
                "Impossible d'écrire dans le fichier suivant (1). La mise à jour ne pourra pas être appliquée.\n\n");
    return false;
  }
  // A link or a file standing at the name is replaced, never written through.
  struct stat present;
  if (::fstatat(dossier, nom.constData(), &present, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(present.st_mode)) {
    ::unlinkat(dossier, nom.constData(), 0);
  }
  if (!AppliquePatch(kDescripteurAncienVide, dossier, nom, patch.Donne(), etat)) {
    return false;
  }
  if (annulation) {
    return true;
  }
  Descripteur fichier = ControleFichier::OuvreFichier(dossier, nom.constData());
  if (action.permissions != 0 &&
      (!fichier.EstOuvert() || ::fstat(fichier.Donne(), &present) != 0 || !S_ISREG(present.st_mode) ||
       ::fchmod(fichier.Donne(), DonneMode(action.permissions)) != 0)) {
    MetsMessage(
        etat,
        "Impossible d'écrire les permissons du fichier suivant. La mise à jour ne pourra pas être appliquée.\n\n");
    return false;
  }
  etat.progression->Avance(etat.rang, action.tailleFinale);
  return ControleResultat(action, std::move(fichier), etat);
}

bool ApplicateurMiseAJourThreadTraitement::ControleResultat(Action const& action, Descripteur fichier,
                                                            EtatAction& etat) {
  eControle const controle = fichier.EstOuvert() ? ControleFichier::DonneControleDescripteur(
                                                       fichier.Donne(), action.tailleFinale, action.crcFinal)
                                                 : eControle::kDifferent;
  switch (controle) {
    case eControle::kConforme:
      return true;
    case eControle::kMemoire:
      MetsMessage(etat, "Mémoire insuffisante (2). La mise à jour ne pourra pas être appliquée.\n\n");
      return false;
    case eControle::kIlisible:
    case eControle::kDifferent:
      MetsMessage(etat, kTexteMalMisAJour);
      return false;
  }
  return false;
}
