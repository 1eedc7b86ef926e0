// The scan of one folder tree. Folders are listed and files read through descriptors, and
// a folder's canonical path is its parent's and its name, so that the work per entry does
// not grow with the depth of the tree.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "ArreteGenerationEnEchec.h"
#include "Crc32Quenor.h"
#include "Descripteur.h"
#include "RoutinesRepertoire.h"
#include "StructureDeFichiers.h"

namespace StructureDeFichiers {

namespace {

// Sizes are signed 32-bit values in the control block.
constexpr qint64 kTailleMaximale = Q_INT64_C(0x80000000);
// A folder is opened from the nearest ancestor kept open through at most this many names
// (far below the system's limit on a path): no call walks the whole depth of a deep tree,
// and a tree deeper than the descriptors a process may hold still scans.
constexpr int kNomsDepuisAncre = 8;
constexpr std::size_t kTailleMorceau = std::size_t(1) << 20;

// Where the walk stands: a folder reached from the descriptor ancre through relatif.
struct Lieu {
  int ancre = -1;
  QByteArray relatif;
  int noms = 0;
  // A folder met as a link is followed; any other is opened as itself.
  bool lien = false;
  // Below a followed link (always one out of the tree), where a folder may be one being
  // walked: the link may lead above it. Inside the tree, only a link can lead back.
  bool horsArbre = false;
  // The folder's path as walked (absolute, clean) with a final "/", and its canonical path.
  UniChaine dossier;
  QString canonique;
};

// One listed entry that the scan records.
struct Entree {
  QByteArray nomSysteme;
  QString nom;
  bool repertoire = false;
  bool lien = false;
  QString canonique;
};

UniChaine DonneCheminDossier(QString const& chemin) {
  UniChaine resultat(chemin);
  RoutinesRepertoire::AjouteBackslashFinRepertoire(resultat);
  return resultat;
}

// The path of the folder without its final "/", for messages.
QString DonneChemin(UniChaine const& dossier) {
  QString const chemin = dossier;
  return chemin.size() > 1 ? chemin.chopped(1) : chemin;
}

// A link to a folder of the tree itself is not followed: its contents are scanned where
// they really are, and following it would record every change twice, an update that
// cannot be applied.
bool EstDansArbre(QString const& canonique, QString const& racine) {
  return canonique == racine || canonique.startsWith(racine + QLatin1Char('/'));
}

// Qt's permission flags: the owner, group and other bits of the mode, and the user's own
// access as the system answers it for this process.
std::uint16_t DonnePermissions(int dossier, char const* nom, mode_t mode) {
  struct Bit {
    mode_t mode;
    QFile::Permission permission;
  };
  static constexpr Bit kBits[] = {
      {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IXUSR, QFile::ExeOwner},
      {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IXGRP, QFile::ExeGroup},
      {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}, {S_IXOTH, QFile::ExeOther},
  };
  static constexpr std::pair<int, QFile::Permission> kAcces[] = {
      {R_OK, QFile::ReadUser}, {W_OK, QFile::WriteUser}, {X_OK, QFile::ExeUser}};
  QFile::Permissions permissions;
  for (Bit const& bit : kBits) {
    permissions.setFlag(bit.permission, (mode & bit.mode) != 0);
  }
  for (auto const& [acces, permission] : kAcces) {
    permissions.setFlag(permission, ::faccessat(dossier, nom, acces, 0) == 0);
  }
  return static_cast<std::uint16_t>(permissions.toInt());
}

class Parcours {
 public:
  explicit Parcours(QString const& racine) : racine(racine) {}

  // Fills repertoire with the contents of the folder at lieu and everything below them.
  void Scanne(Lieu const& lieu, Repertoire& repertoire) {
    Descripteur dossier(::openat(lieu.ancre, lieu.relatif.constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | (lieu.lien ? 0 : O_NOFOLLOW)));
    struct stat etat {};
    // Listing needs the right to read the folder, and anything inside the right to enter it.
    if (!dossier.EstOuvert() || ::fstatat(dossier.Donne(), ".", &etat, 0) != 0) {
      ArreteGenerationEnEchec("Dossier illisible : ", DonneChemin(lieu.dossier));
    }
    ancetres.insert(lieu.canonique);
    std::vector<Entree> const entrees = Liste(dossier.Donne(), lieu);
    QList<Fichier const*> fichiers;
    for (Entree const& entree : entrees) {
      if (!entree.repertoire) {
        fichiers.append(CreeFichier(dossier.Donne(), entree, lieu.dossier));
      }
    }
    // Beyond a few names from its anchor, the folder is the next anchor.
    bool const ancre = lieu.noms >= kNomsDepuisAncre;
    if (!ancre) {
      dossier.Ferme();
    }
    for (Entree const& entree : entrees) {
      if (!entree.repertoire) {
        continue;
      }
      Lieu enfant;
      enfant.ancre = ancre ? dossier.Donne() : lieu.ancre;
      enfant.relatif = ancre || lieu.noms == 0 ? entree.nomSysteme : lieu.relatif + '/' + entree.nomSysteme;
      enfant.noms = ancre ? 1 : lieu.noms + 1;
      enfant.lien = entree.lien;
      enfant.horsArbre = lieu.horsArbre || entree.lien;
      enfant.dossier = QString(lieu.dossier) + entree.nom + QLatin1Char('/');
      enfant.canonique = entree.canonique;
      auto* sousRepertoire = new Repertoire;
      sousRepertoire->dossier = lieu.dossier;
      sousRepertoire->nom = entree.nom + QLatin1Char('/');
      Scanne(enfant, *sousRepertoire);
      repertoire.enfants.append(sousRepertoire);
    }
    repertoire.enfants.append(fichiers);
    ancetres.remove(lieu.canonique);
  }

 private:
  // The folders and regular files of the open folder, folders first, each in the order of
  // their names' code units. Other kinds of entries and links to files are left out.
  std::vector<Entree> Liste(int dossier, Lieu const& lieu) {
    // The listing gets a descriptor of its own, which closing it closes.
    int const copie = ::fcntl(dossier, F_DUPFD_CLOEXEC, 0);
    DIR* const liste = copie >= 0 ? ::fdopendir(copie) : nullptr;
    if (liste == nullptr) {
      ArreteGenerationEnEchec("Dossier illisible : ", DonneChemin(lieu.dossier));
    }
    std::vector<Entree> entrees;
    for (errno = 0; dirent const* element = ::readdir(liste); errno = 0) {
      std::string_view const nom(element->d_name);
      if (nom != "." && nom != "..") {
        Entree entree;
        if (Reconnais(dossier, element, lieu, entree)) {
          entrees.push_back(std::move(entree));
        }
      }
    }
    bool const complete = errno == 0;
    ::closedir(liste);
    if (!complete) {
      ArreteGenerationEnEchec("Dossier illisible : ", DonneChemin(lieu.dossier));
    }
    std::sort(entrees.begin(), entrees.end(), [](Entree const& a, Entree const& b) {
      return a.repertoire != b.repertoire ? a.repertoire : a.nom < b.nom;
    });
    return entrees;
  }

  // Fills entree when the scan records the element: a folder, a link to a folder outside
  // the tree and its walk, or a regular file.
  bool Reconnais(int dossier, dirent const* element, Lieu const& lieu, Entree& entree) {
    entree.nomSysteme = element->d_name;
    auto const cheminSysteme = [&] { return QFile::encodeName(lieu.dossier) + entree.nomSysteme; };
    unsigned char genre = element->d_type;
    struct stat etat {};
    if (genre == DT_UNKNOWN) {
      if (::fstatat(dossier, element->d_name, &etat, AT_SYMLINK_NOFOLLOW) != 0) {
        ArreteGenerationEnEchec("Dossier illisible : ", DonneChemin(lieu.dossier));
      }
      genre = S_ISDIR(etat.st_mode)   ? DT_DIR
              : S_ISREG(etat.st_mode) ? DT_REG
              : S_ISLNK(etat.st_mode) ? DT_LNK
                                      : DT_UNKNOWN;
    }
    if (genre == DT_LNK) {
      // A broken link, or one to anything but a folder, is left out.
      if (::fstatat(dossier, element->d_name, &etat, 0) != 0 || !S_ISDIR(etat.st_mode)) {
        return false;
      }
      QByteArray const lien = QFile::encodeName(lieu.canonique) + '/' + entree.nomSysteme;
      char* const cible = ::realpath(lien.constData(), nullptr);
      if (cible == nullptr) {
        ArreteGenerationEnEchec("Dossier illisible : ", QFile::decodeName(cheminSysteme()));
      }
      entree.canonique = QFile::decodeName(cible);
      std::free(cible);
      // A link back to a folder being walked would never end.
      if (EstDansArbre(entree.canonique, racine) || ancetres.contains(entree.canonique)) {
        return false;
      }
      entree.lien = true;
    } else if (genre != DT_DIR && genre != DT_REG) {
      return false;
    }
    entree.nom = QFile::decodeName(entree.nomSysteme);
    if (QFile::encodeName(entree.nom) != entree.nomSysteme) {
      ArreteGenerationEnEchec("Nom de fichier illisible : ", cheminSysteme());
    }
    entree.repertoire = genre != DT_REG;
    if (genre == DT_DIR) {
      entree.canonique = lieu.canonique.endsWith(QLatin1Char('/')) ? lieu.canonique + entree.nom
                                                                   : lieu.canonique + QLatin1Char('/') + entree.nom;
      // Below a link, a folder may be one being walked: the link led above it.
      return !lieu.horsArbre || !ancetres.contains(entree.canonique);
    }
    return true;
  }

  Fichier* CreeFichier(int dossier, Entree const& entree, UniChaine const& cheminDossier) {
    QString const chemin = QString(cheminDossier) + entree.nom;
    char const* const nom = entree.nomSysteme.constData();
    // Without waiting: a regular file does not block, and anything swapped in meanwhile
    // is refused below.
    Descripteur fichier(::openat(dossier, nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat etat {};
    if (!fichier.EstOuvert() || ::fstat(fichier.Donne(), &etat) != 0 || !S_ISREG(etat.st_mode)) {
      ArreteGenerationEnEchec("Fichier illisible : ", chemin);
    }
    if (etat.st_size >= kTailleMaximale) {
      ArreteGenerationEnEchec("Fichier trop volumineux (2 Gio ou plus) : ", chemin);
    }
    auto* resultat = new Fichier;
    resultat->dossier = cheminDossier;
    resultat->nom = entree.nom;
    resultat->taille = static_cast<std::uint32_t>(etat.st_size);
    resultat->permissions = DonnePermissions(dossier, nom, etat.st_mode);
    resultat->crc = static_cast<std::uint32_t>(LisCrc(fichier.Donne(), etat.st_size, chemin));
    return resultat;
  }

  // The CRC-32 of the file's size bytes; a file that cannot be read whole stops the scan.
  unsigned long LisCrc(int fichier, qint64 taille, QString const& chemin) {
    morceau.resize(std::min<std::size_t>(std::size_t(taille), kTailleMorceau));
    unsigned long crc = 0;
    for (qint64 reste = taille; reste > 0;) {
      ssize_t const lus = ::read(fichier, morceau.data(), std::min<std::size_t>(std::size_t(reste), morceau.size()));
      if (lus < 0 && errno == EINTR) {
        continue;
      }
      if (lus <= 0) {
        ArreteGenerationEnEchec("Fichier illisible : ", chemin);
      }
      crc = crc32(crc, morceau.data(), static_cast<unsigned int>(lus));
      reste -= lus;
    }
    return crc;
  }

  // The canonical path of the root, and of the folders being walked.
  QString const racine;
  QSet<QString> ancetres;
  std::vector<unsigned char> morceau;
};

}  // namespace

Repertoire* CreeStructure(UniChaine const& chemin) {
  QFileInfo const info(chemin);
  if (!info.isDir()) {
    return nullptr;
  }
  QString const absolu = QDir::cleanPath(info.absoluteFilePath());
  QString const canonique = info.canonicalFilePath();
  Descripteur racine(::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (canonique.isEmpty() || !racine.EstOuvert()) {
    ArreteGenerationEnEchec("Dossier illisible : ", absolu);
  }
  auto* repertoire = new Repertoire;
  QFileInfo const position(absolu);
  if (!position.fileName().isEmpty()) {
    repertoire->dossier = DonneCheminDossier(position.path());
    repertoire->nom = DonneCheminDossier(position.fileName());
  }
  Lieu lieu;
  lieu.ancre = racine.Donne();
  lieu.relatif = QByteArrayLiteral(".");
  lieu.lien = true;
  lieu.dossier = DonneCheminDossier(absolu);
  lieu.canonique = canonique;
  Parcours(canonique).Scanne(lieu, *repertoire);
  return repertoire;
}

}  // namespace StructureDeFichiers
