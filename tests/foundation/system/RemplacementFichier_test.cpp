// A file replaced whole: the name holds the former file until it is kept and nothing stays
// beside it, a link at the name is followed or replaced as asked, and the replaced file's
// owner, group and mode are kept where the process may set them.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include "OutilsDescripteursTest.h"
#include "OutilsFichiersTest.h"
#include "RemplacementFichier.h"

namespace {

using outils_descripteurs::DansEnfant;
using outils_descripteurs::OuvreDossier;
using eLien = RemplacementFichier::eLien;

constexpr uid_t kAutre = 65534;
constexpr mode_t kBitsMode = 07777;

class RemplacementFichierTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dossier.isValid()); }

  QString Chemin(QString const& nom = QStringLiteral("fichier")) const { return dossier.filePath(nom); }
  // What the folder holds, hidden names included.
  QStringList Noms() const {
    return QDir(dossier.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  struct stat Etat(QString const& nom = QStringLiteral("fichier")) const {
    struct stat etat {};
    EXPECT_EQ(::lstat(QFile::encodeName(Chemin(nom)).constData(), &etat), 0) << nom.toStdString();
    return etat;
  }

  QTemporaryDir dossier;
};

// Until it is kept, the name holds the former file; kept, the whole new one, and nothing
// stays beside it. Discarded, or left without being kept, only the former file remains.
TEST_F(RemplacementFichierTest, LeNomGardeLAncienFichierJusquALaFin) {
  enum class eFin { kGarde, kAbandonne, kOublie };
  struct Cas {
    char const* nom;
    eFin fin;
    QByteArray attendu;
  };
  Cas const cas[] = {
      {"kept", eFin::kGarde, "nouveau contenu"},
      {"discarded", eFin::kAbandonne, "ancien"},
      {"left without being kept", eFin::kOublie, "ancien"},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    EcrisFichier(Chemin(), "ancien");
    {
      RemplacementFichier remplacement(Chemin(), eLien::kRemplace);
      ASSERT_TRUE(remplacement.EstPret());
      EXPECT_TRUE(remplacement.Ecris(QByteArray("nouveau ")));
      EXPECT_TRUE(remplacement.Ecris(QByteArray("contenu")));
      EXPECT_EQ(LisFichier(Chemin()), "ancien");
      if (un.fin == eFin::kGarde) {
        EXPECT_TRUE(remplacement.Garde(RemplacementFichier::eSynchronisation::kDisque));
      } else if (un.fin == eFin::kAbandonne) {
        remplacement.Abandonne();
      }
    }
    EXPECT_EQ(LisFichier(Chemin()), un.attendu);
    EXPECT_EQ(Noms(), QStringList{"fichier"});
  }
  // Nothing written at all gives an empty file.
  RemplacementFichier vide(OuvreDossier(dossier.path(), O_PATH).Donne(), "vide");
  EXPECT_TRUE(vide.Garde());
  EXPECT_TRUE(QFileInfo(Chemin("vide")).isFile());
  EXPECT_EQ(QFileInfo(Chemin("vide")).size(), 0);
}

// A link at the name: followed, the file it leads to is replaced (made where a dangling link
// points) and the link stays; replaced, it becomes the file, and its target is never written.
TEST_F(RemplacementFichierTest, UnLienEstSuiviOuRemplaceSelonLaRegle) {
  struct Cas {
    char const* nom;
    eLien lien;
    bool cibleExiste;
    QByteArray cibleAttendue;
    bool resteLien;
  };
  Cas const cas[] = {
      {"followed", eLien::kSuivi, true, "nouveau", true},
      {"followed, dangling", eLien::kSuivi, false, "nouveau", true},
      {"replaced", eLien::kRemplace, true, "cible", false},
      {"replaced, dangling", eLien::kRemplace, false, "", false},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    QFile::remove(Chemin("lien"));
    QDir(Chemin("ailleurs")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Chemin("ailleurs")));
    if (un.cibleExiste) {
      EcrisFichier(Chemin("ailleurs/cible"), "cible");
    }
    ASSERT_NO_FATAL_FAILURE(CreeLien("ailleurs/cible", Chemin("lien")));
    RemplacementFichier remplacement(Chemin("lien"), un.lien);
    EXPECT_TRUE(remplacement.Ecris(QByteArray("nouveau")) && remplacement.Garde());
    EXPECT_EQ(QFileInfo(Chemin("lien")).isSymLink(), un.resteLien);
    EXPECT_EQ(LisFichier(Chemin("lien")), "nouveau");
    EXPECT_EQ(LisFichier(Chemin("ailleurs/cible")), un.cibleAttendue);
    EXPECT_EQ(QDir(Chemin("ailleurs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              un.cibleExiste || un.lien == eLien::kSuivi ? 1 : 0);
  }
}

// The new file takes the usual permissions when it replaces nothing, the mode given, or the
// owner, group and mode of the regular file it replaces (set-user bit included: the owner is
// given first).
TEST_F(RemplacementFichierTest, LeProprietaireLeGroupeEtLeModeDuFichierRemplace) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another owner needs root";
  }
  mode_t const masque = ::umask(022);
  {
    RemplacementFichier neuf(Chemin(QStringLiteral("neuf")), eLien::kRemplace);
    EXPECT_TRUE(neuf.Ecris(QByteArray("a")) && neuf.Garde());
    EXPECT_EQ(Etat("neuf").st_mode & kBitsMode, 0644u);
  }
  {
    RemplacementFichier donne(Chemin(QStringLiteral("donne")), eLien::kRemplace);
    donne.MetsMode(0750);
    EXPECT_TRUE(donne.Ecris(QByteArray("a")) && donne.Garde());
    EXPECT_EQ(Etat("donne").st_mode & kBitsMode, 0750u);
  }
  EcrisFichier(Chemin(), "ancien");
  QByteArray const nom = QFile::encodeName(Chemin());
  ASSERT_EQ(::chown(nom.constData(), kAutre, kAutre), 0);
  ASSERT_EQ(::chmod(nom.constData(), 04751), 0);
  RemplacementFichier remplacement(Chemin(), eLien::kRemplace);
  EXPECT_TRUE(remplacement.Ecris(QByteArray("nouveau")) && remplacement.Garde());
  struct stat const etat = Etat();
  EXPECT_EQ(etat.st_uid, kAutre);
  EXPECT_EQ(etat.st_gid, kAutre);
  EXPECT_EQ(etat.st_mode & kBitsMode, 04751u);
  ::umask(masque);
}

// An ordinary user who may write in the folder replaces a file of another owner: the new
// file is the user's own, with the former file's mode.
TEST_F(RemplacementFichierTest, UnUtilisateurOrdinaireGardeCeQuIlPeutDonner) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "dropping to an ordinary user needs root";
  }
  ASSERT_TRUE(QFile::setPermissions(dossier.path(), QFile::Permissions(0x7777)));
  EcrisFichier(Chemin(), "à root");
  ASSERT_EQ(::chmod(QFile::encodeName(Chemin()).constData(), 0604), 0);
  QString const chemin = Chemin();
  EXPECT_EQ(DansEnfant([&chemin] {
              if (::setgroups(0, nullptr) != 0 || ::setgid(kAutre) != 0 || ::setuid(kAutre) != 0) {
                return 2;
              }
              RemplacementFichier remplacement(chemin, eLien::kRemplace);
              return remplacement.Ecris(QByteArray("à l'utilisateur")) && remplacement.Garde() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(LisFichier(Chemin()), "à l'utilisateur");
  struct stat const etat = Etat();
  EXPECT_EQ(etat.st_uid, kAutre);
  EXPECT_EQ(etat.st_gid, kAutre);
  EXPECT_EQ(etat.st_mode & kBitsMode, 0604u);
}

// A name that is not one component, a missing folder, or a write that fails: nothing is
// replaced and nothing stays beside the name.
TEST_F(RemplacementFichierTest, UnEchecLaisseLAncienFichierSeul) {
  EcrisFichier(Chemin(), "ancien");
  Descripteur const ouvert = OuvreDossier(dossier.path(), O_PATH);
  for (char const* nom : {"", ".", "..", "a/b"}) {
    SCOPED_TRACE(nom);
    RemplacementFichier remplacement(ouvert.Donne(), nom);
    EXPECT_FALSE(remplacement.EstPret());
    EXPECT_FALSE(remplacement.Ecris(QByteArray("x")));
    EXPECT_FALSE(remplacement.Garde());
  }
  RemplacementFichier sansDossier(Chemin(QStringLiteral("absent/fichier")), eLien::kSuivi);
  EXPECT_FALSE(sansDossier.EstPret());
  EXPECT_FALSE(sansDossier.Garde());
  // In a child whose files may not grow beyond a few bytes, the write fails part way.
  QString const chemin = Chemin();
  EXPECT_EQ(DansEnfant([&chemin] {
              std::signal(SIGXFSZ, SIG_IGN);
              rlimit const limite{3, 3};
              ::setrlimit(RLIMIT_FSIZE, &limite);
              RemplacementFichier remplacement(chemin, eLien::kRemplace);
              bool const ecrit = remplacement.Ecris(QByteArray("plus long que la limite"));
              return !ecrit && !remplacement.Garde() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(LisFichier(Chemin()), "ancien");
  EXPECT_EQ(Noms(), QStringList{"fichier"});
}

}  // namespace
