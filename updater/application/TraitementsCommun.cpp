// TraitementsCommun: the sibling folders, the working copy and the swap with its rollback,
// all reached by name through the descriptor of the product's parent folder.
#include "TraitementsCommun.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

#include "CopieArborescence.h"
#include "EffacementArborescence.h"
#include "InstalleMenusCalvoria.h"
#include "RoutinesDescripteur.h"
#include "RoutinesGeneralesQt.h"
#include "RoutinesRepertoire.h"
#include "TraitementsLinux.h"

namespace {

using RoutinesDescripteur::OuvreDans;

constexpr int kOuvertureDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
// The working copy stays the process's alone until the swap.
constexpr mode_t kModeCopie = 0700;
constexpr mode_t kBitsMode = 07777;

// The path with the system's reason, as the tools write it.
QString DonneRaison(UniChaine const& chemin, int erreur) {
  return QString(chemin) + QStringLiteral(": ") + RoutinesDescripteur::DonneTexteErreur(erreur);
}

// Whether the open folder holds nothing.
bool EstDossierVide(int dossier) {
  Descripteur lecture = OuvreDans(dossier, ".", O_RDONLY | O_DIRECTORY);
  DIR* const flux = lecture.EstOuvert() ? ::fdopendir(lecture.Donne()) : nullptr;
  if (flux == nullptr) {
    return false;
  }
  // The stream owns the descriptor from now on.
  lecture.Libere();
  bool vide = true;
  while (dirent const* entree = ::readdir(flux)) {
    if (std::strcmp(entree->d_name, ".") != 0 && std::strcmp(entree->d_name, "..") != 0) {
      vide = false;
      break;
    }
  }
  ::closedir(flux);
  return vide;
}

}  // namespace

TraitementsCommun* TraitementsCommun::monInstance = nullptr;

TraitementsCommun* TraitementsCommun::Instance() {
  if (monInstance == nullptr) {
    monInstance = new TraitementsLinux;
  }
  return monInstance;
}

void TraitementsCommun::Detruis() {
  delete monInstance;
  monInstance = nullptr;
}

bool TraitementsCommun::PostTraitements(bool) {
  return true;
}

void TraitementsCommun::VerifieRepertoireCalvoriaNomLong() {}

UniChaine TraitementsCommun::DonneTexteEchec(eEchecDossier code, UniChaine const& complement) {
  UniChaine const nombre = UniChaine::DepuisNombre(code);
  QString const aSupprimer = QStringLiteral("\n\nSupprimez le dossier suivant :\n\n") + QString(complement);
  switch (code) {
    case kEchecRestesTemporaire:
    case kEchecRestesCopieDeSecurite:
      return UniChaine(QStringLiteral("La préparation du dossier a échoué (code d'erreur %1).\n"
                                      "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)) +
                       aSupprimer);
    case kEchecCopieAbsente:
    case kEchecTailleCopie:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La préparation du dossier a échoué (code d'erreur %1).\n"
                                                   "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)));
    case kEchecCopie:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La préparation du dossier a échoué (code d'erreur 50).\n"
                                                   "La mise à jour ne pourra pas être appliquée.\n\n"
                                                   "Détails à propos de l'erreur :\n") +
                       QString(complement));
    case kEchecEffacementAncien:
      // The update is in place: only the previous version is left to remove.
      return UniChaine(QStringLiteral("La mise à jour a été appliquée, mais l'ancienne version n'a pas pu être "
                                      "supprimée (code d'erreur 70).") +
                       aSupprimer);
    case kEchecRenommageCopie:
    case kEchecRenommageProduit:
      return UniChaine(QCoreApplication::translate("QObject",
                                                   "La finition du dossier a échoué (code d'erreur %1).\n"
                                                   "La mise à jour ne pourra pas être appliquée.")
                           .arg(QString(nombre)));
  }
  return UniChaine();
}

bool TraitementsCommun::EstProduitAJour() const {
  return produitAJour;
}

int TraitementsCommun::DonneCopieDeTravail() const {
  return copie.Donne();
}

bool TraitementsCommun::EssaieSelonRegle(std::function<bool()> const& essai) {
  for (int n = 1; n <= kNombreEssais; n++) {
    if (essai()) {
      return true;
    }
    if (n < kNombreEssais) {
      RoutinesGeneralesQt::FaisDodo(kPauseEntreEssais);
    }
  }
  return false;
}

TraitementsCommun::Identite TraitementsCommun::DonneIdentite(int descripteur) {
  struct stat etat;
  return ::fstat(descripteur, &etat) == 0 ? Identite{etat.st_dev, etat.st_ino} : Identite();
}

TraitementsCommun::Identite TraitementsCommun::DonneIdentiteDans(char const* nom) const {
  struct stat etat;
  return ::fstatat(dossierParent.Donne(), nom, &etat, AT_SYMLINK_NOFOLLOW) == 0 ? Identite{etat.st_dev, etat.st_ino}
                                                                                : Identite();
}

Descripteur TraitementsCommun::OuvreProduit() const {
  Descripteur dossier = OuvreDans(dossierParent.Donne(), nomProduit.constData(), kOuvertureDossier);
  if (dossier.EstOuvert() && (!identiteProduit.EstValide() || DonneIdentite(dossier.Donne()) != identiteProduit)) {
    errno = ESTALE;
    return Descripteur();
  }
  return dossier;
}

bool TraitementsCommun::EntreeExiste(char const* nom) const {
  struct stat etat;
  return ::fstatat(dossierParent.Donne(), nom, &etat, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool TraitementsCommun::EffaceSelonRegle(char const* nom) const {
  return EssaieSelonRegle([&] {
    RoutinesDescripteur::EffaceArborescence(dossierParent.Donne(), nom);
    return !EntreeExiste(nom);
  });
}

bool TraitementsCommun::EffaceDossierOuvert(int dossier, char const* nom) const {
  return EssaieSelonRegle([&] {
    RoutinesDescripteur::EffaceContenuDossier(dossier);
    if (DonneIdentiteDans(nom) == DonneIdentite(dossier)) {
      ::unlinkat(dossierParent.Donne(), nom, AT_REMOVEDIR);
    }
    return DonneIdentiteDans(nom) != DonneIdentite(dossier);
  });
}

bool TraitementsCommun::RenommeSansRemplacer(char const* source, char const* destination) const {
  int const dossier = dossierParent.Donne();
  if (::renameat2(dossier, source, dossier, destination, RENAME_NOREPLACE) == 0) {
    return true;
  }
  // A file system that knows no flags is asked with a plain rename once the destination is
  // found absent.
  return errno == EINVAL && !EntreeExiste(destination) && ::renameat(dossier, source, dossier, destination) == 0;
}

void TraitementsCommun::InstalleMenus() const {
  // After the swap the working copy is the product; before the work, the product opens by name.
  Descripteur const ouvert = copie.EstOuvert() ? Descripteur() : OuvreProduit();
  int const dossier = copie.EstOuvert() ? copie.Donne() : ouvert.Donne();
  InstalleMenusCalvoria(repertoireCalvoria, dossier);
}

void TraitementsCommun::CalculeLesRepertoires() {
  // A final "/" or a link would put the siblings inside the product or beside the link's
  // target's name.
  QString const canonique = QFileInfo(QString(repertoireCalvoria)).canonicalFilePath();
  if (!canonique.isEmpty()) {
    repertoireCalvoria = UniChaine(canonique);
  } else if (repertoireCalvoria.Longueur() > 1) {
    RoutinesRepertoire::EnleveBackslashFinRepertoire(repertoireCalvoria);
  }
  QFileInfo const infoProduit{QString(repertoireCalvoria)};
  UniChaine parent(infoProduit.isRoot() ? infoProduit.filePath() : infoProduit.path());
  RoutinesRepertoire::AjouteBackslashFinRepertoire(parent);
  repertoireCopieDeSecurite = parent + UniChaine(kNomCopieDeSecurite, UniChaine::kCodageUTF8);
  repertoireTemporaire = parent + UniChaine(kNomTemporaire, UniChaine::kCodageUTF8);

  // From here on the three folders are names in this descriptor, whatever is done to the
  // path above it.
  dossierParent = Descripteur();
  nomProduit = infoProduit.fileName().toUtf8();
  identiteProduit = Identite();
  if (infoProduit.isRoot()) {
    return;
  }
  dossierParent = OuvreDans(AT_FDCWD, QFile::encodeName(infoProduit.path()).constData(), kOuvertureDossier);
  struct stat etat;
  if (dossierParent.EstOuvert() && ::stat(QFile::encodeName(infoProduit.filePath()).constData(), &etat) == 0) {
    Identite const trouve{etat.st_dev, etat.st_ino};
    Descripteur const ouvert = OuvreDans(dossierParent.Donne(), nomProduit.constData(), kOuvertureDossier);
    if (ouvert.EstOuvert() && DonneIdentite(ouvert.Donne()) == trouve) {
      identiteProduit = trouve;
    }
  }
}

int TraitementsCommun::PrepareCopiePourTravail(UniChaine& message) {
  dossierDeplace = false;
  produitAJour = false;
  copie = Descripteur();
  produit = OuvreProduit();
  if (!produit.EstOuvert()) {
    message = DonneTexteEchec(kEchecCopie, DonneRaison(repertoireCalvoria, errno));
    return kResultatEchec;
  }
  // The working copy is the folder made here and nothing else: into a folder or a link that
  // stood at its name, the copy would land outside it.
  if (::mkdirat(dossierParent.Donne(), kNomTemporaire, kModeCopie) != 0) {
    message = DonneTexteEchec(kEchecCopie, DonneRaison(repertoireTemporaire, errno));
    return kResultatEchec;
  }
  Descripteur fait = OuvreDans(dossierParent.Donne(), kNomTemporaire, kOuvertureDossier);
  struct stat etat;
  if (!fait.EstOuvert() || ::fstat(fait.Donne(), &etat) != 0 || etat.st_uid != ::geteuid() ||
      (etat.st_mode & kBitsMode) != kModeCopie || !EstDossierVide(fait.Donne())) {
    message = DonneTexteEchec(kEchecCopie, DonneRaison(repertoireTemporaire, fait.EstOuvert() ? EEXIST : errno));
    return kResultatEchec;
  }
  copie = std::move(fait);
  RoutinesDescripteur::ResultatCopie const resultat =
      RoutinesDescripteur::CopieArborescence(produit.Donne(), copie.Donne());
  if (!resultat.EstReussie()) {
    message = DonneTexteEchec(kEchecCopie, UniChaine(resultat.DonneDetails()));
    return kResultatEchec;
  }
  if (DonneIdentiteDans(kNomTemporaire) != DonneIdentite(copie.Donne())) {
    message = DonneTexteEchec(kEchecCopieAbsente);
    return kResultatEchec;
  }
  // The one walk counts what it read and what it wrote: a copy unlike its source.
  if (resultat.tailleEcrite != resultat.taille) {
    message = DonneTexteEchec(kEchecTailleCopie);
    return kResultatEchec;
  }
  return kResultatReussi;
}

void TraitementsCommun::EnleveCopieDeTravail() {
  if (!dossierDeplace && copie.EstOuvert()) {
    EffaceDossierOuvert(copie.Donne(), kNomTemporaire);
  }
  copie = Descripteur();
  produit = Descripteur();
}

bool TraitementsCommun::EchangeAvecProduit(bool& nonPrisEnCharge) {
  int const dossier = dossierParent.Donne();
  bool const echange = EssaieSelonRegle([&] {
    if (::renameat2(dossier, kNomTemporaire, dossier, nomProduit.constData(), RENAME_EXCHANGE) == 0) {
      return true;
    }
    // Nothing to wait for when the file system cannot exchange at all.
    nonPrisEnCharge = errno == EINVAL || errno == ENOSYS;
    return nonPrisEnCharge;
  });
  if (!echange || nonPrisEnCharge) {
    return false;
  }
  dossierDeplace = true;
  if (DonneIdentiteDans(nomProduit.constData()) == DonneIdentite(copie.Donne())) {
    return true;
  }
  // Something else stood at the working copy's name when the folders were exchanged: it
  // goes back there at once.
  ::renameat2(dossier, kNomTemporaire, dossier, nomProduit.constData(), RENAME_EXCHANGE);
  return DonneIdentiteDans(nomProduit.constData()) == DonneIdentite(copie.Donne());
}

int TraitementsCommun::TermineCorrectement(UniChaine& message, std::function<void()> const& enPlace) {
  // Both names must hold the folders this run knows, and the working copy takes the
  // product folder's owner, mode and times, which the copy left private; after the swap the
  // product must not hold files whose contents are still only in memory.
  if (!copie.EstOuvert() || !produit.EstOuvert() || DonneIdentiteDans(kNomTemporaire) != DonneIdentite(copie.Donne()) ||
      DonneIdentiteDans(nomProduit.constData()) != DonneIdentite(produit.Donne()) ||
      RoutinesDescripteur::CopieAttributsDossier(produit.Donne(), copie.Donne()) != 0 || ::syncfs(copie.Donne()) != 0) {
    message = DonneTexteEchec(kEchecRenommageProduit);
    return kResultatEchec;
  }
  bool nonPrisEnCharge = false;
  if (EchangeAvecProduit(nonPrisEnCharge)) {
    produitAJour = true;
    // The new version's entries, also when its predecessor then resists its removal.
    InstalleMenus();
    if (enPlace) {
      enPlace();
    }
    // The old product now stands at the working copy's name: removed through its descriptor.
    if (!EffaceDossierOuvert(produit.Donne(), kNomTemporaire)) {
      message = DonneTexteEchec(kEchecEffacementAncien, repertoireTemporaire);
      return kResultatEchec;
    }
    return kResultatReussi;
  }
  if (!nonPrisEnCharge) {
    message = DonneTexteEchec(kEchecRenommageProduit);
    return kResultatEchec;
  }
  if (!EssaieSelonRegle([this] { return RenommeSansRemplacer(nomProduit.constData(), kNomCopieDeSecurite); })) {
    message = DonneTexteEchec(kEchecRenommageProduit);
    return kResultatEchec;
  }
  dossierDeplace = true;
  return TermineCorrectementAide(message, enPlace);
}

int TraitementsCommun::TermineCorrectementAide(UniChaine& message, std::function<void()> const& enPlace) {
  bool renomme = EssaieSelonRegle([this] { return RenommeSansRemplacer(kNomTemporaire, nomProduit.constData()); });
  if (renomme && copie.EstOuvert() && DonneIdentiteDans(nomProduit.constData()) != DonneIdentite(copie.Donne())) {
    // Something else stood at the working copy's name: it goes back there.
    RenommeSansRemplacer(nomProduit.constData(), kNomTemporaire);
    renomme = false;
  }
  if (!renomme) {
    // The old product takes its name back, by the same rule: a single try could leave the
    // user without a product folder.
    EssaieSelonRegle([this] { return RenommeSansRemplacer(kNomCopieDeSecurite, nomProduit.constData()); });
    message = DonneTexteEchec(kEchecRenommageCopie);
    return kResultatEchec;
  }
  dossierDeplace = true;
  produitAJour = true;
  InstalleMenus();
  if (enPlace) {
    enPlace();
  }
  if (!EffaceSelonRegle(kNomCopieDeSecurite)) {
    message = DonneTexteEchec(kEchecEffacementAncien, repertoireCopieDeSecurite);
    return kResultatEchec;
  }
  return kResultatReussi;
}
