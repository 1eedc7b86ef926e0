// Copying a tree through descriptors, as "cp -a" copies it.
#include "CopieArborescence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "Descripteur.h"
#include "PileDossiers.h"
#include "RoutinesDescripteur.h"
#include "TachesDossiers.h"

namespace {

using RoutinesDescripteur::OuvreDans;

constexpr int kSource = 0;
constexpr int kCopie = 1;
constexpr int kOuvertureDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
// A FIFO or a device swapped in for a file must neither block nor become the terminal.
constexpr int kOuvertureFichierSource = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
constexpr int kCreationFichier = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
// What is made is the process's alone until its owner and mode are given at the end.
constexpr mode_t kModeCreationDossier = 0700;
constexpr mode_t kModeCreation = 0600;
constexpr mode_t kBitsMode = 07777;
// The bytes moved by one call, and the largest buffer where copy_file_range cannot serve.
constexpr qint64 kMorceau = qint64(1) << 30;
constexpr qint64 kTailleTampon = qint64(1) << 20;
constexpr char kIci[] = ".";
constexpr char kSeparateur = '/';
constexpr char kSeparateurDetails[] = " : ";
constexpr char kDescripteursProcessus[] = "/proc/self/fd/";

// Whether the copy's file system keeps no extended attribute of that kind: cp -a says
// nothing then, and neither does this copy.
bool EstAttributNonGere(int erreur) {
  return erreur == ENOTSUP || erreur == EOPNOTSUPP;
}

// Where extended attributes are read or written: an open descriptor, or an entry named in
// a folder for a link or a node, of which no descriptor is to be had without following or
// opening it: its path through the folder's descriptor in /proc, its last name not followed.
class Attributs {
 public:
  explicit Attributs(int fd) : fd(fd) {}
  Attributs(int dossier, QByteArray const& nom)
      : chemin(kDescripteursProcessus + QByteArray::number(dossier) + kSeparateur + nom) {}

  ssize_t Liste(char* noms, size_t taille) const {
    return fd >= 0 ? ::flistxattr(fd, noms, taille) : ::llistxattr(chemin.constData(), noms, taille);
  }
  ssize_t Lis(char const* nom, void* valeur, size_t taille) const {
    return fd >= 0 ? ::fgetxattr(fd, nom, valeur, taille) : ::lgetxattr(chemin.constData(), nom, valeur, taille);
  }
  int Ecris(char const* nom, void const* valeur, size_t taille) const {
    return fd >= 0 ? ::fsetxattr(fd, nom, valeur, taille, 0) : ::lsetxattr(chemin.constData(), nom, valeur, taille, 0);
  }

 private:
  int fd = -1;
  QByteArray chemin;
};

// Reads what lecture gives (a list of names, or one value) whole, again while it grows;
// false with errno.
template <typename Lecture>
bool LisEntier(Lecture lecture, QByteArray& octets) {
  for (;;) {
    ssize_t const taille = lecture(nullptr, 0);
    if (taille < 0) {
      return false;
    }
    octets.resize(taille);
    ssize_t const lue = lecture(octets.data(), size_t(taille));
    if (lue >= 0) {
      octets.truncate(lue);
      return true;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
}

int CopieAttributsEtendus(Attributs const& source, Attributs const& copie) {
  QByteArray noms;
  if (!LisEntier([&](char* tampon, size_t taille) { return source.Liste(tampon, taille); }, noms)) {
    return EstAttributNonGere(errno) ? 0 : errno;
  }
  for (qsizetype debut = 0; debut < noms.size();) {
    char const* const nom = noms.constData() + debut;
    debut += qsizetype(std::strlen(nom)) + 1;
    QByteArray valeur;
    if (!LisEntier([&](char* tampon, size_t taille) { return source.Lis(nom, tampon, taille); }, valeur)) {
      // Gone meanwhile.
      if (errno == ENODATA) {
        continue;
      }
      return errno;
    }
    if (copie.Ecris(nom, valeur.constData(), size_t(valeur.size())) != 0 && !EstAttributNonGere(errno)) {
      return errno;
    }
  }
  return 0;
}

// The owner first (a change of owner clears the set-id bits and the file capabilities),
// then the mode, the extended attributes and the times.
int CopieAttributs(int source, int copie, struct stat const& etat) {
  struct timespec const temps[2] = {etat.st_atim, etat.st_mtim};
  if (::fchown(copie, etat.st_uid, etat.st_gid) != 0 || ::fchmod(copie, etat.st_mode & kBitsMode) != 0) {
    return errno;
  }
  if (int const erreur = CopieAttributsEtendus(Attributs(source), Attributs(copie))) {
    return erreur;
  }
  return ::futimens(copie, temps) == 0 ? 0 : errno;
}

class Copie {
 public:
  Copie(int source, int destination) : destination(destination) {
    int const dossiers[2] = {source, destination};
    if (int const erreur = pile.Commence(dossiers)) {
      Echoue(erreur, QByteArray());
    }
  }

  RoutinesDescripteur::ResultatCopie Execute() {
    QByteArray nom;
    while (!taches.EstEnEchec()) {
      if (pile.DonneProchainNom(nom)) {
        CopieEntree(nom);
      } else if (pile.DonneProfondeur() == 0) {
        break;
      } else {
        QuitteDossier();
      }
    }
    lot.reset();
    taches.Attends();
    RoutinesDescripteur::ResultatCopie resultat;
    resultat.erreur = taches.DonneErreur();
    resultat.chemin = resultat.erreur != 0 ? taches.DonneChemin() : QByteArray();
    resultat.taille = tailleLue;
    resultat.tailleEcrite = tailleEcrite;
    return resultat;
  }

 private:
  // The first copy of a file with more than one name: its path in the copy and its size.
  struct Premier {
    QByteArray chemin;
    qint64 taille;
  };

  void Echoue(int erreur, QByteArray const& nom) { taches.Retiens(rang++, erreur, pile.DonneChemin(nom)); }

  // A folder's owner, mode and times come once every entry is made in it, on the thread that
  // makes the last; its descriptors stay open until then.
  void QuitteDossier() {
    lot.reset();
    auto const gardes = std::make_shared<std::array<Descripteur, 2>>();
    struct stat const etat = pile.DonneEtat(kSource);
    QByteArray const quitte = pile.DonneNom();
    qint64 const rangFin = rang++;
    int const erreur = pile.Enleve(gardes->data());
    taches.Termine(
        dossiers.back(), rangFin, [&] { return pile.DonneChemin(quitte); },
        [gardes, etat] { return CopieAttributs((*gardes)[kSource].Donne(), (*gardes)[kCopie].Donne(), etat); });
    dossiers.pop_back();
    if (erreur != 0) {
      Echoue(erreur, quitte);
    }
  }

  void CopieEntree(QByteArray const& nom) {
    int const source = pile.DonneDossier(kSource);
    struct stat etat;
    if (::fstatat(source, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0) {
      Echoue(errno, nom);
      return;
    }
    if (S_ISDIR(etat.st_mode)) {
      CopieDossier(nom);
      return;
    }
    if (S_ISREG(etat.st_mode) && etat.st_nlink == 1) {
      // A file of one name has nothing to share with the rest of the walk: it goes to the pool.
      DonneLot().Ajoute(rang++, nom, etat.st_size);
      return;
    }
    // A second name of a file already copied becomes a second name of its copy.
    auto const cle = std::make_pair(etat.st_dev, etat.st_ino);
    if (etat.st_nlink > 1) {
      if (auto const premier = liens.find(cle); premier != liens.end()) {
        if (int const erreur = Lie(premier->second, nom)) {
          Echoue(erreur, nom);
          return;
        }
        if (S_ISREG(etat.st_mode)) {
          tailleLue += etat.st_size;
          tailleEcrite += premier->second.taille;
        }
        rang++;
        return;
      }
    }
    int erreur;
    qint64 taille = 0;
    if (S_ISREG(etat.st_mode)) {
      // Made here, whole, so that its next names find it.
      erreur = CopieFichier(source, pile.DonneDossier(kCopie), nom, &taille);
    } else if (S_ISLNK(etat.st_mode)) {
      erreur = CopieLien(nom, etat);
    } else {
      erreur = CopieNoeud(nom, etat);
    }
    if (erreur != 0) {
      Echoue(erreur, nom);
      return;
    }
    if (etat.st_nlink > 1) {
      liens.emplace(cle, Premier{pile.DonneChemin(nom), taille});
    }
    rang++;
  }

  void CopieDossier(QByteArray const& nom) {
    Descripteur ouverts[2];
    ouverts[kSource] = OuvreDans(pile.DonneDossier(kSource), nom.constData(), kOuvertureDossier);
    if (!ouverts[kSource].EstOuvert()) {
      Echoue(errno, nom);
      return;
    }
    int const copie = pile.DonneDossier(kCopie);
    if (::mkdirat(copie, nom.constData(), kModeCreationDossier) != 0) {
      Echoue(errno, nom);
      return;
    }
    ouverts[kCopie] = OuvreDans(copie, nom.constData(), kOuvertureDossier);
    if (!ouverts[kCopie].EstOuvert()) {
      Echoue(errno, nom);
      return;
    }
    lot.reset();
    // The level whose descriptors the descent closes has nothing left to do in it.
    int const fermee = pile.DonneProfondeur() + 1 - PileDossiers::kNiveauxOuverts;
    if (fermee > 0) {
      taches.AttendsDossier(dossiers[size_t(fermee)]);
    }
    rang++;
    if (int const erreur = pile.Ajoute(nom, ouverts)) {
      Echoue(erreur, QByteArray());
    }
    dossiers.push_back(TachesDossiers::Entre(dossiers.back()));
  }

  // The batch of the deepest level, whose files its tasks copy.
  TachesDossiers::Lot& DonneLot() {
    if (!lot) {
      QByteArray prefixe = pile.DonneProfondeur() == 0 ? QByteArray() : pile.DonneChemin(QByteArray()) + kSeparateur;
      lot.emplace(taches, dossiers.back(), std::move(prefixe),
                  [this, source = pile.DonneDossier(kSource), copie = pile.DonneDossier(kCopie)](
                      qint64 rangFichier, QByteArray const& nom) {
                    // Nothing is copied after a failure; what comes before it still is, since its own
                    // failure would come first.
                    return taches.EstEnEchecAvant(rangFichier) ? 0 : CopieFichier(source, copie, nom);
                  });
    }
    return *lot;
  }

  // Copies the file nom of the folder source into the folder copie, on any thread; its copy's
  // size in taille.
  int CopieFichier(int dossierSource, int dossierCopie, QByteArray const& nom, qint64* taille = nullptr) {
    Descripteur const source = OuvreDans(dossierSource, nom.constData(), kOuvertureFichierSource);
    struct stat etat;
    if (!source.EstOuvert() || ::fstat(source.Donne(), &etat) != 0) {
      return errno;
    }
    if (!S_ISREG(etat.st_mode)) {
      return RoutinesDescripteur::kErreurEntreeChangee;
    }
    Descripteur copie = OuvreDans(dossierCopie, nom.constData(), kCreationFichier, kModeCreation);
    if (!copie.EstOuvert()) {
      return errno;
    }
    if (int const erreur = CopieContenu(source.Donne(), copie.Donne(), etat.st_size)) {
      return erreur;
    }
    if (int const erreur = CopieAttributs(source.Donne(), copie.Donne(), etat)) {
      return erreur;
    }
    // What the copy holds, as its file system tells it.
    struct stat copiee;
    if (::fstat(copie.Donne(), &copiee) != 0 || !copie.Ferme()) {
      return errno;
    }
    tailleLue += etat.st_size;
    tailleEcrite += copiee.st_size;
    if (taille) {
      *taille = copiee.st_size;
    }
    return 0;
  }

  // The source's data, hole by hole: the copy gets holes where the source has them.
  static int CopieContenu(int source, int copie, qint64 taille) {
    qint64 position = 0;
    while (position < taille) {
      off_t const debut = ::lseek(source, off_t(position), SEEK_DATA);
      if (debut < 0) {
        // Nothing but a hole up to the end.
        if (errno == ENXIO) {
          break;
        }
        return errno;
      }
      off_t const fin = ::lseek(source, debut, SEEK_HOLE);
      if (fin < 0) {
        return errno;
      }
      qint64 const finCopiee = std::min<qint64>(fin, taille);
      if (debut >= finCopiee) {
        break;
      }
      if (int const erreur = CopiePlage(source, copie, debut, finCopiee - debut)) {
        return erreur;
      }
      position = finCopiee;
    }
    // A hole at the end is a length without data.
    return position == taille || ::ftruncate(copie, off_t(taille)) == 0 ? 0 : errno;
  }

  static int CopiePlage(int source, int copie, qint64 debut, qint64 longueur) {
    off_t lecture = off_t(debut);
    off_t ecriture = off_t(debut);
    qint64 reste = longueur;
    while (reste > 0) {
      ssize_t const n = ::copy_file_range(source, &lecture, copie, &ecriture, size_t(std::min(reste, kMorceau)), 0);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
      }
      if (n <= 0) {
        // Not between these file systems, or nothing more to read: the plain way decides.
        return CopiePlageParTampon(source, copie, qint64(lecture), reste);
      }
      reste -= n;
    }
    return 0;
  }

  // Through a buffer no larger than the range.
  static int CopiePlageParTampon(int source, int copie, qint64 debut, qint64 longueur) {
    qint64 const taille = std::min(longueur, kTailleTampon);
    std::unique_ptr<char[]> const tampon(new (std::nothrow) char[size_t(taille)]);
    if (!tampon) {
      return ENOMEM;
    }
    for (qint64 fait = 0; fait < longueur;) {
      qint64 const morceau = std::min(longueur - fait, taille);
      qint64 const lus = RoutinesDescripteur::LisToutA(source, tampon.get(), morceau, debut + fait);
      if (lus < 0) {
        return errno;
      }
      if (lus < morceau) {
        return RoutinesDescripteur::kErreurEntreeChangee;
      }
      if (!RoutinesDescripteur::EcrisToutA(copie, tampon.get(), lus, debut + fait)) {
        return errno;
      }
      fait += lus;
    }
    return 0;
  }

  int CopieLien(QByteArray const& nom, struct stat const& etat) {
    // The target's length as the link was seen; read again longer while it does not fit.
    QByteArray cible(qsizetype(etat.st_size) + 1, '\0');
    for (;;) {
      ssize_t const lue = ::readlinkat(pile.DonneDossier(kSource), nom.constData(), cible.data(), size_t(cible.size()));
      if (lue < 0) {
        return errno;
      }
      if (lue < cible.size()) {
        cible.truncate(lue);
        break;
      }
      cible.resize(cible.size() * 2);
    }
    int const copie = pile.DonneDossier(kCopie);
    if (::symlinkat(cible.constData(), copie, nom.constData()) != 0 ||
        ::fchownat(copie, nom.constData(), etat.st_uid, etat.st_gid, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno;
    }
    return CopieAttributsParNom(nom, etat);
  }

  // A FIFO, a device node or a socket. No descriptor of one is to be had without opening
  // it (which a device may act upon), so its attributes go by its name, just made in a copy
  // that no one else may write.
  int CopieNoeud(QByteArray const& nom, struct stat const& etat) {
    int const copie = pile.DonneDossier(kCopie);
    if (::mknodat(copie, nom.constData(), (etat.st_mode & S_IFMT) | kModeCreation, etat.st_rdev) != 0 ||
        ::fchownat(copie, nom.constData(), etat.st_uid, etat.st_gid, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fchmodat(copie, nom.constData(), etat.st_mode & kBitsMode, 0) != 0) {
      return errno;
    }
    return CopieAttributsParNom(nom, etat);
  }

  // The extended attributes and the times of a link or a node just made, by its name.
  int CopieAttributsParNom(QByteArray const& nom, struct stat const& etat) {
    int const copie = pile.DonneDossier(kCopie);
    if (int const erreur = CopieAttributsEtendus(Attributs(pile.DonneDossier(kSource), nom), Attributs(copie, nom))) {
      return erreur;
    }
    struct timespec const temps[2] = {etat.st_atim, etat.st_mtim};
    return ::utimensat(copie, nom.constData(), temps, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }

  // A new name in the copy's deepest level for the copy made at premier, whose folders are
  // walked down from the copy's top without following anything.
  int Lie(Premier const& premier, QByteArray const& nom) {
    QByteArrayList dossiers = premier.chemin.split(kSeparateur);
    QByteArray const fichier = dossiers.takeLast();
    Descripteur tenu;
    int dossier = destination;
    for (QByteArray const& composant : dossiers) {
      tenu = OuvreDans(dossier, composant.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
      if (!tenu.EstOuvert()) {
        return errno;
      }
      dossier = tenu.Donne();
    }
    return ::linkat(dossier, fichier.constData(), pile.DonneDossier(kCopie), nom.constData(), 0) == 0 ? 0 : errno;
  }

  int destination;
  PileDossiers pile{2};
  TachesDossiers taches;
  // The folders of the walk from the top down, as the pile holds them.
  std::vector<TachesDossiers::PtrDossier> dossiers{TachesDossiers::Entre(nullptr)};
  // Reset whenever the walk changes level.
  std::optional<TachesDossiers::Lot> lot;
  // The entries met so far, in the walk's order, each folder's end counted as one.
  qint64 rang = 0;
  // The copies of the files with more than one name, by the source's device and inode.
  std::map<std::pair<dev_t, ino_t>, Premier> liens;
  std::atomic<qint64> tailleLue = 0;
  std::atomic<qint64> tailleEcrite = 0;
};

}  // namespace

namespace RoutinesDescripteur {

QString ResultatCopie::DonneDetails() const {
  return QString::fromUtf8(chemin) + QString::fromLatin1(kSeparateurDetails) + DonneTexteErreur(erreur);
}

ResultatCopie CopieArborescence(int source, int destination) {
  Copie copie(source, destination);
  return copie.Execute();
}

int CopieAttributsDossier(int source, int destination) {
  // Descriptors that carry attributes, whatever the caller's were opened with.
  Descripteur const lecture = OuvreDans(source, kIci, O_RDONLY | O_DIRECTORY);
  Descripteur const ecriture = OuvreDans(destination, kIci, O_RDONLY | O_DIRECTORY);
  struct stat etat;
  if (!lecture.EstOuvert() || !ecriture.EstOuvert() || ::fstat(lecture.Donne(), &etat) != 0) {
    return errno;
  }
  return CopieAttributs(lecture.Donne(), ecriture.Donne(), etat);
}

}  // namespace RoutinesDescripteur
