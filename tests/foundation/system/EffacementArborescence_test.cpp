// Removing a tree through descriptors: every kind of entry goes, a link goes as a link and
// what it leads to stays, the first failure is answered while the rest goes on, and a tree
// deeper than the descriptors and the stack allow is removed whole.
#include <fcntl.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include "Descripteur.h"
#include "EffacementArborescence.h"
#include "OutilsDescripteursTest.h"
#include "OutilsFichiersTest.h"
#include "PileDossiers.h"
#include "RoutinesDescripteur.h"
#include "TachesDossiers.h"

namespace {

using namespace RoutinesDescripteur;
using outils_descripteurs::OuvreDossier;
using outils_descripteurs::Tmpfs;

// Every entry below the folder with its contents or link target, in name order.
QStringList Decris(QString const& racine) {
  QStringList lignes;
  QDirIterator parcours(racine, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
  while (parcours.hasNext()) {
    QFileInfo const entree(parcours.nextFileInfo());
    QString const relatif = entree.filePath().mid(racine.size() + 1);
    lignes << relatif + (entree.isSymLink() ? " -> " + entree.symLinkTarget() : " " + LisFichier(entree.filePath()));
  }
  lignes.sort();
  return lignes;
}

class EffacementArborescence : public ::testing::Test {
 protected:
  void SetUp() override {
    EcrisFichier(tmpfs.Chemin("dehors/garde"), "à garder");
    EcrisFichier(tmpfs.Chemin("dehors/sous/garde"), "à garder aussi");
    avant = Decris(tmpfs.Chemin("dehors"));
    parent = OuvreDossier(tmpfs.Chemin());
    ASSERT_TRUE(parent.EstOuvert());
  }

  // A tree holding every kind of entry, links leading out of it among them.
  void CreeArbre(QString const& nom) {
    QString const racine = tmpfs.Chemin(nom);
    EcrisFichier(racine + "/fichier", "contenu");
    EcrisFichier(racine + "/.cache", "caché");
    EcrisFichier(racine + "/a/b/c/profond", "profond");
    ASSERT_TRUE(QDir().mkpath(racine + "/vide"));
    EcrisFichier(racine + "/lecture-seule/dedans", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(racine + "/lecture-seule").constData(), 0500), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(racine + "/fifo").constData(), 0600), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(racine + "/socket").constData(), S_IFSOCK | 0600, 0), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(racine + "/a/nul").constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    ASSERT_TRUE(QFile::link(tmpfs.Chemin("dehors"), racine + "/vers-dossier"));
    ASSERT_TRUE(QFile::link(tmpfs.Chemin("dehors/garde"), racine + "/a/vers-fichier"));
    ASSERT_TRUE(QFile::link("../../dehors/sous", racine + "/a/relatif"));
    ASSERT_TRUE(QFile::link("absent", racine + "/pendant"));
  }

  Tmpfs tmpfs;
  Descripteur parent;
  QStringList avant;
};

TEST_F(EffacementArborescence, RemovesEveryKindAndNothingALinkLeadsTo) {
  CreeArbre("arbre");
  EXPECT_EQ(EffaceArborescence(parent.Donne(), "arbre"), 0);
  EXPECT_FALSE(QFileInfo::exists(tmpfs.Chemin("arbre")));
  EXPECT_EQ(Decris(tmpfs.Chemin("dehors")), avant);
}

TEST_F(EffacementArborescence, EmptiesAnOpenFolderThatItselfStays) {
  CreeArbre("arbre");
  ASSERT_EQ(::chmod(tmpfs.Octets("arbre").constData(), 0751), 0);
  Descripteur const arbre = OuvreDossier(tmpfs.Chemin("arbre"), O_PATH);
  EXPECT_EQ(EffaceContenuDossier(arbre.Donne()), 0);
  EXPECT_TRUE(
      QDir(tmpfs.Chemin("arbre")).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
  struct stat etat;
  ASSERT_EQ(::stat(tmpfs.Octets("arbre").constData(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 07777, mode_t(0751));
  EXPECT_EQ(Decris(tmpfs.Chemin("dehors")), avant);
}

struct CasNom {
  char const* nom;
  int erreur;
};

TEST_F(EffacementArborescence, TakesOneNameAndRemovesALinkAsALink) {
  ASSERT_TRUE(QFile::link(tmpfs.Chemin("dehors"), tmpfs.Chemin("lien")));
  ASSERT_TRUE(QDir().mkpath(tmpfs.Chemin("d/e")));
  // A final "/" would have the removal follow the link: such a name is refused.
  CasNom const cas[] = {
      {"absent", ENOENT}, {"lien/", EINVAL}, {"d/e", EINVAL}, {".", EINVAL}, {"..", EINVAL}, {"", EINVAL}, {"lien", 0},
  };
  for (CasNom const& un : cas) {
    EXPECT_EQ(EffaceArborescence(parent.Donne(), un.nom), un.erreur) << un.nom;
    EXPECT_EQ(Decris(tmpfs.Chemin("dehors")), avant) << un.nom;
  }
  EXPECT_FALSE(QFileInfo(tmpfs.Chemin("lien")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(tmpfs.Chemin("d/e")));
}

TEST_F(EffacementArborescence, GoesOnPastAFailureAndAnswersTheFirst) {
  CreeArbre("arbre");
  // A mount point cannot be removed: what it holds goes, it stays, and so do its parents.
  ASSERT_TRUE(QDir().mkpath(tmpfs.Chemin("arbre/a/point")));
  ASSERT_EQ(::mount("tmpfs", tmpfs.Octets("arbre/a/point").constData(), "tmpfs", 0, nullptr), 0);
  EcrisFichier(tmpfs.Chemin("arbre/a/point/dedans"), "monté");
  EXPECT_EQ(EffaceArborescence(parent.Donne(), "arbre"), EBUSY);
  QStringList restes;
  QDirIterator parcours(tmpfs.Chemin("arbre"), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
  while (parcours.hasNext()) {
    restes << parcours.next().mid(tmpfs.Chemin("arbre").size() + 1);
  }
  EXPECT_EQ(restes, QStringList({"a", "a/point"}));
  ::umount2(tmpfs.Octets("arbre/a/point").constData(), MNT_DETACH);
  EXPECT_EQ(Decris(tmpfs.Chemin("dehors")), avant);
}

// Entries are removed on several threads at once: of failures met out of order, the one that
// comes first in the walk is answered. Two folders each hold a failure of their own kind: a
// read-only mount whose files stay (EROFS) and a mount point that stays once emptied (EBUSY),
// the second known only once its many files are gone.
TEST_F(EffacementArborescence, OfSeveralFailuresAnswersTheFirstInTheWalksOrder) {
  constexpr int kFichiers = 8 * TachesDossiers::kEntreesParLot;
  constexpr int kEssais = 5;
  for (int essai = 0; essai < 2 * kEssais; ++essai) {
    QString const arbre = tmpfs.Chemin(QStringLiteral("arbre%1").arg(essai));
    // Made in either order, so that either comes first in the listing.
    QStringList dossiers = {"lecture", "point"};
    if (essai % 2 == 1) {
      dossiers.swapItemsAt(0, 1);
    }
    for (QString const& dossier : dossiers) {
      ASSERT_TRUE(QDir().mkpath(arbre + "/" + dossier + "/monte"));
    }
    QByteArray const point = QFile::encodeName(arbre + "/point/monte");
    ASSERT_EQ(::mount("tmpfs", point.constData(), "tmpfs", 0, nullptr), 0);
    for (int i = 0; i < kFichiers; ++i) {
      EcrisFichier(arbre + QStringLiteral("/point/monte/f%1").arg(i), "f");
    }
    QByteArray const lecture = QFile::encodeName(arbre + "/lecture/monte");
    EcrisFichier(arbre + "/lecture/monte/reste", "r");
    ASSERT_EQ(::mount(lecture.constData(), lecture.constData(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, lecture.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    QStringList const ordre =
        QDir(arbre).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    int const attendu = ordre.first() == "point" ? EBUSY : EROFS;

    EXPECT_EQ(EffaceArborescence(parent.Donne(), QFile::encodeName(QFileInfo(arbre).fileName())), attendu)
        << ordre.join(' ').toStdString();
    EXPECT_EQ(QDir(arbre + "/point/monte").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    ::umount2(point.constData(), MNT_DETACH);
    ::umount2(lecture.constData(), MNT_DETACH);
  }
  EXPECT_EQ(Decris(tmpfs.Chemin("dehors")), avant);
}

// Far more levels than the descriptors allowed, in a thread whose stack a recursion through
// them would overflow.
constexpr int kNiveaux = 20000;
constexpr rlim_t kDescripteursPermis = PileDossiers::kNiveauxOuverts + 32;
constexpr size_t kPile = 256 * 1024;

struct TravailProfond {
  int parent;
  int resultat;
};

TEST_F(EffacementArborescence, ATreeDeeperThanTheDescriptorsAndTheStackGoesWhole) {
  {
    Descripteur niveau = OuvreDossier(tmpfs.Chemin());
    char const* nom = "profond";
    for (int i = 0; i < kNiveaux; ++i) {
      ASSERT_EQ(::mkdirat(niveau.Donne(), nom, 0700), 0);
      niveau = OuvreDans(niveau.Donne(), nom, O_PATH | O_DIRECTORY);
      ASSERT_TRUE(niveau.EstOuvert());
      nom = "n";
    }
    ASSERT_EQ(::close(::openat(niveau.Donne(), "fond", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)), 0);
  }
  int const issue = outils_descripteurs::DansEnfant([this] {
    struct rlimit const limite = {kDescripteursPermis, kDescripteursPermis};
    if (::setrlimit(RLIMIT_NOFILE, &limite) != 0) {
      return 100;
    }
    TravailProfond travail = {parent.Donne(), -1};
    pthread_attr_t attributs;
    pthread_t fil;
    ::pthread_attr_init(&attributs);
    ::pthread_attr_setstacksize(&attributs, kPile);
    auto const corps = [](void* donnees) -> void* {
      auto* const t = static_cast<TravailProfond*>(donnees);
      t->resultat = EffaceArborescence(t->parent, "profond");
      return nullptr;
    };
    if (::pthread_create(&fil, &attributs, corps, &travail) != 0 || ::pthread_join(fil, nullptr) != 0) {
      return 101;
    }
    return travail.resultat;
  });
  EXPECT_EQ(issue, 0) << std::strerror(issue);
  EXPECT_FALSE(QFileInfo::exists(tmpfs.Chemin("profond")));
}

}  // namespace
