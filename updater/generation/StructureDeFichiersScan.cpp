// The scan of one folder tree. Folders are listed and files read through descriptors, and
// a folder's canonical path is its parent's and its name, so that the work per entry does
// not grow with the depth of the tree. The files are read on the pool's threads while the walk
// goes on.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ArreteGenerationEnEchec.h"
#include "Descripteur.h"
#include "LecteurFichiers.h"
#include "RoutinesDescripteur.h"
#include "RoutinesRepertoire.h"
#include "StructureDeFichiers.h"

namespace StructureDeFichiers {

namespace {

// A folder is opened from the nearest ancestor kept open through at most this many names
// (far below the system's limit on a path): no call walks the whole depth of a deep tree,
// and a tree deeper than the descriptors a process may hold still scans.
constexpr int kNomsDepuisAncre = 8;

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

class Parcours {
 public:
  Parcours(QString const& racine, LecteurFichiers& lecteur) : racine(racine), lecteur(lecteur) {}

  // Fills repertoire with the contents of the folder at lieu and everything below them.
  void Scanne(Lieu const& lieu, Repertoire& repertoire) {
    // The folder stays open while its files wait to be read.
    auto dossier = std::make_shared<Descripteur>(RoutinesDescripteur::OuvreDans(
        lieu.ancre, lieu.relatif.constData(), O_RDONLY | O_DIRECTORY | (lieu.lien ? 0 : O_NOFOLLOW)));
    struct stat etat {};
    // Listing needs the right to read the folder, and anything inside the right to enter it.
    if (!dossier->EstOuvert() || ::fstatat(dossier->Donne(), ".", &etat, 0) != 0) {
      lecteur.Arrete("Dossier illisible : ", DonneChemin(lieu.dossier));
    }
    ancetres.insert(lieu.canonique);
    std::vector<Entree> const entrees = Liste(dossier->Donne(), lieu);
    QList<Fichier const*> fichiers;
    for (Entree const& entree : entrees) {
      if (!entree.repertoire) {
        auto* fichier = new Fichier;
        fichier->dossier = lieu.dossier;
        fichier->nom = entree.nom;
        lecteur.Ajoute(dossier, entree.nomSysteme, fichier, QString(lieu.dossier) + entree.nom);
        fichiers.append(fichier);
      }
    }
    // Beyond a few names from its anchor, the folder is the next anchor.
    bool const ancre = lieu.noms >= kNomsDepuisAncre;
    std::shared_ptr<Descripteur const> const dossierAncre = ancre ? std::move(dossier) : nullptr;
    dossier.reset();
    for (Entree const& entree : entrees) {
      if (!entree.repertoire) {
        continue;
      }
      Lieu enfant;
      enfant.ancre = ancre ? dossierAncre->Donne() : lieu.ancre;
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
      lecteur.Arrete("Dossier illisible : ", DonneChemin(lieu.dossier));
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
      lecteur.Arrete("Dossier illisible : ", DonneChemin(lieu.dossier));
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
        lecteur.Arrete("Dossier illisible : ", DonneChemin(lieu.dossier));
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
        lecteur.Arrete("Dossier illisible : ", QFile::decodeName(cheminSysteme()));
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
      lecteur.Arrete("Nom de fichier illisible : ", cheminSysteme());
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

  // The canonical path of the root, and of the folders being walked.
  QString const racine;
  QSet<QString> ancetres;
  LecteurFichiers& lecteur;
};

}  // namespace

Repertoire* CreeStructure(UniChaine const& chemin) {
  QFileInfo const info(chemin);
  if (!info.isDir()) {
    return nullptr;
  }
  QString const absolu = QDir::cleanPath(info.absoluteFilePath());
  QString const canonique = info.canonicalFilePath();
  Descripteur const racine =
      RoutinesDescripteur::OuvreDans(AT_FDCWD, QFile::encodeName(chemin).constData(), O_RDONLY | O_DIRECTORY);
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
  LecteurFichiers lecteur(QThreadPool::globalInstance());
  Parcours(canonique, lecteur).Scanne(lieu, *repertoire);
  lecteur.Termine();
  return repertoire;
}

}  // namespace StructureDeFichiers
