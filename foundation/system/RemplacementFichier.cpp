// RemplacementFichier: the new file made beside its name under a free name, written through
// the descriptor routines, then renamed over the name or removed.
#include "RemplacementFichier.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include "RoutinesDescripteur.h"

namespace {

// A short name, so that a target whose own name has the full 255 bytes can be replaced.
constexpr char kPrefixeTemporaire[] = ".remplacement-";
constexpr int kEssaisNomTemporaire = 100;
// A new file is made as fopen makes one, read and write for all before the umask; one whose
// mode is to be given stays its owner's alone until then.
constexpr mode_t kModeNouveau = 0666;
constexpr mode_t kModePrive = 0600;
constexpr mode_t kBitsMode = 07777;
// Links followed to the file they lead to, at most, as QSaveFile follows them.
constexpr int kProfondeurLiens = 128;
constexpr int kOuvertureDossier = O_PATH | O_DIRECTORY;

}  // namespace

RemplacementFichier::RemplacementFichier(int dossierOuvert, QByteArray const& nomFichier) {
  Prepare(dossierOuvert, ".", nomFichier);
}

RemplacementFichier::RemplacementFichier(QString const& chemin, eLien lien) {
  QFileInfo cible(chemin);
  for (int niveau = 0; lien == eLien::kSuivi && niveau < kProfondeurLiens && cible.isSymLink(); niveau++) {
    cible.setFile(cible.symLinkTarget());
  }
  Prepare(AT_FDCWD, QFile::encodeName(cible.path()), QFile::encodeName(cible.fileName()));
}

void RemplacementFichier::Prepare(int base, QByteArray const& cheminDossier, QByteArray const& nomFichier) {
  nom = nomFichier;
  if (!RoutinesDescripteur::EstNomEntree(nom)) {
    errno = EINVAL;
    enEchec = true;
    return;
  }
  dossier = RoutinesDescripteur::OuvreDans(base, cheminDossier.constData(), kOuvertureDossier);
  enEchec = !dossier.EstOuvert();
  struct stat etat;
  if (!enEchec && ::fstatat(dossier.Donne(), nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(etat.st_mode)) {
    MetsModele(etat);
  }
}

RemplacementFichier::~RemplacementFichier() {
  Abandonne();
}

bool RemplacementFichier::EstPret() const {
  return !enEchec;
}

void RemplacementFichier::MetsModele(struct stat const& modele) {
  appartenance = Appartenance{modele.st_uid, modele.st_gid};
  mode = modele.st_mode & kBitsMode;
}

void RemplacementFichier::MetsMode(mode_t modeDonne) {
  mode = modeDonne & kBitsMode;
}

bool RemplacementFichier::CreeNouveau() {
  mode_t const creation = mode ? kModePrive : kModeNouveau;
  for (int essai = 0; !nouveau.EstOuvert() && essai < kEssaisNomTemporaire; essai++) {
    temporaire = kPrefixeTemporaire + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    nouveau = RoutinesDescripteur::OuvreDans(dossier.Donne(), temporaire.constData(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, creation);
    if (!nouveau.EstOuvert() && errno != EEXIST) {
      break;
    }
  }
  if (!nouveau.EstOuvert()) {
    temporaire.clear();
  }
  return nouveau.EstOuvert();
}

bool RemplacementFichier::Ecris(void const* octets, qint64 taille) {
  if (!enEchec && !nouveau.EstOuvert()) {
    enEchec = !CreeNouveau();
  }
  enEchec = enEchec || !RoutinesDescripteur::EcrisTout(nouveau.Donne(), octets, taille);
  return !enEchec;
}

bool RemplacementFichier::Garde(eSynchronisation synchronisation) {
  if (!enEchec && !nouveau.EstOuvert()) {
    enEchec = !CreeNouveau();
  }
  bool garde = !enEchec;
  int const fd = nouveau.Donne();
  struct stat etat;
  if (garde && appartenance) {
    // The owner first: changing it clears the set-user and set-group bits. A process that
    // may not give the file away keeps at least the group, where it belongs to it.
    garde = ::fstat(fd, &etat) == 0;
    if (garde && (etat.st_uid != appartenance->proprietaire || etat.st_gid != appartenance->groupe) &&
        ::fchown(fd, appartenance->proprietaire, appartenance->groupe) != 0) {
      static_cast<void>(::fchown(fd, uid_t(-1), appartenance->groupe));
    }
  }
  garde = garde && (!mode || ::fchmod(fd, *mode) == 0);
  garde = garde && (synchronisation == eSynchronisation::kSans || ::fsync(fd) == 0);
  garde = nouveau.Ferme() && garde;
  garde = garde && ::renameat(dossier.Donne(), temporaire.constData(), dossier.Donne(), nom.constData()) == 0;
  if (garde) {
    temporaire.clear();
  }
  Abandonne();
  enEchec = true;
  return garde;
}

void RemplacementFichier::Abandonne() {
  nouveau = Descripteur();
  if (!temporaire.isEmpty()) {
    int const erreur = errno;
    ::unlinkat(dossier.Donne(), temporaire.constData(), 0);
    errno = erreur;
    temporaire.clear();
  }
}
