// The menu entries' installation in a private view of the system's folders, with the
// desktop tools replaced by recording stand-ins first on the search path.
#include "InstalleMenusCalvoria.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "OutilsApplicationTest.h"

namespace {

using namespace outils_application;

QString const kBase = QStringLiteral("/tmp/essai-menus");
QString const kOutils = kBase + "/outils";
QString const kAppels = kBase + "/appels";
QString const kDossiersIcones = kBase + "/dossiers-icones";
QString const kProduit = kBase + "/Calvoria8";
QString const kMenu = kProduit + "/Donnees/Menu";
QString const kApplications = QStringLiteral("/usr/share/applications/");

QFile::Permissions const kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
    AssureApplication();
    QDir(kBase).removeRecursively();
    QDir("/etc/xdg/menus").removeRecursively();
    for (QString const& nom :
         {FichiersMenu::kNomFichierCalvoriaBinaire, FichiersMenu::kNomFichierCalvoriaDocumentation}) {
      QFile::remove(kApplications + nom);
    }
    EcrisFichier(kMenu + "/" + FichiersMenu::kNomFichierCalvoriaBinaire, "Exec=%1/x\nIcon=%1/y\n");
    EcrisFichier(kMenu + "/" + FichiersMenu::kNomFichierCalvoriaDocumentation, "Exec=%1/l\nIcon=%2/i\nPath=%1\n");
    for (char const* outil : {"xdg-desktop-menu", "rm"}) {
      QByteArray script = "#!/bin/sh\necho \"${0##*/} $*\" >> " + kAppels.toUtf8() + "\n";
      if (QByteArray(outil) == "rm") {
        script += "exec /usr/bin/rm \"$@\"\n";
      }
      EcrisFichierMode(kOutils + "/" + outil, script, kExecutable);
    }
    // The icon tool gets a copy in a folder of the process's own: it records the icon's name,
    // that folder's mode and the icon's first line (or that none stands there), and the folder.
    EcrisFichierMode(kOutils + "/xdg-icon-resource",
                     "#!/bin/sh\nd=$(dirname \"$4\")\nc=absente\n[ -f \"$4\" ] && c=$(head -n 1 \"$4\")\n"
                     "echo \"${0##*/} $1 $2 $3 ${4##*/} $5 $(stat -c %a \"$d\") $c\" >> " +
                         kAppels.toUtf8() + "\necho \"$d\" >> " + kDossiersIcones.toUtf8() + "\n",
                     kExecutable);
    chemin = qgetenv("PATH");
    qputenv("PATH", kOutils.toUtf8() + ":" + chemin);
    qunsetenv("XDG_CONFIG_DIRS");
  }

  void TearDown() override { qputenv("PATH", chemin); }

  // Skipping empty parts drops the piece after the last newline: two calls give two items, not
  // three.
  QStringList Appels() const { return QString::fromUtf8(LisFichier(kAppels)).split('\n', Qt::SkipEmptyParts); }

  // The folders that the icons were handed from: outside the product, and gone once done.
  void AttendsDossiersIconesPrives() const {
    for (QString const& dossier : QString::fromUtf8(LisFichier(kDossiersIcones)).split('\n', Qt::SkipEmptyParts)) {
      EXPECT_FALSE(dossier.startsWith(kBase)) << dossier.toStdString();
      EXPECT_FALSE(QFileInfo::exists(dossier)) << dossier.toStdString();
    }
  }

  QByteArray chemin;
};

TEST_F(MenusTest, EntriesIconsAndRefresh) {
  EcrisFichier(kMenu + "/calvoria_48.png", "icone 48\n");
  // A final "/" on the product folder changes nothing.
  EXPECT_TRUE(InstalleMenusCalvoria(UniChaine(kProduit + "/")));
  EXPECT_EQ(LisFichier(kApplications + FichiersMenu::kNomFichierCalvoriaBinaire),
            (QString("Exec=%1/x\nIcon=%1/y\n").arg(kMenu)).toUtf8());
  EXPECT_EQ(LisFichier(kApplications + FichiersMenu::kNomFichierCalvoriaDocumentation),
            (QString("Exec=%1/l\nIcon=%2/i\nPath=%1\n").arg(kProduit, kMenu)).toUtf8());
  QStringList attendus;
  for (QString const taille : {"16", "32", "48", "128"}) {
    attendus << QString("xdg-icon-resource install --size %1 calvoria_%1.png Quenor-Calvoria8 700 %2")
                    .arg(taille, taille == "48" ? "icone 48" : "absente");
  }
  attendus << "xdg-desktop-menu forceupdate";
  // No menu file stood there: rm is not run. A missing icon gives the tool nothing to copy.
  EXPECT_EQ(Appels(), attendus);
  AttendsDossiersIconesPrives();
  EXPECT_TRUE(QFileInfo("/etc/xdg/menus/applications-merged").isDir());
}

TEST_F(MenusTest, TheFirstConfigurationFolderHoldsTheMergedMenus) {
  // The first item of the list decides even when it is empty: ":/tmp/essai-menus/xdg-c" begins
  // with an empty item and leads to /etc/xdg, not to xdg-c.
  struct Configuration {
    char const* valeur;  // nullptr: unset
    char const* dossier;
  } const configurations[] = {
      {"/tmp/essai-menus/xdg-a:/etc/xdg", "/tmp/essai-menus/xdg-a"},
      {"/tmp/essai-menus/xdg-b", "/tmp/essai-menus/xdg-b"},
      {nullptr, "/etc/xdg"},
      {"", "/etc/xdg"},
      {":/tmp/essai-menus/xdg-c", "/etc/xdg"},
  };
  for (Configuration const& c : configurations) {
    if (c.valeur == nullptr) {
      qunsetenv("XDG_CONFIG_DIRS");
    } else {
      qputenv("XDG_CONFIG_DIRS", c.valeur);
    }
    QString const fusion = QString::fromUtf8(c.dossier) + "/menus/applications-merged/";
    // Written again in each round, because the round before deleted its own and three of the rows
    // share /etc/xdg.
    EcrisFichier(fusion + "Quenor-Calvoria8.menu", "<Menu/>");
    EcrisFichier(fusion + "Quenor-CalvoriaRV.menu", "<Menu/>");
    // Clears the journal so that the two lines compared below belong to this round.
    QFile::remove(kAppels);
    EXPECT_TRUE(InstalleMenusCalvoria(UniChaine(kProduit)));
    EXPECT_FALSE(QFileInfo::exists(fusion + "Quenor-Calvoria8.menu")) << c.dossier;
    EXPECT_FALSE(QFileInfo::exists(fusion + "Quenor-CalvoriaRV.menu")) << c.dossier;
    ASSERT_GE(Appels().size(), 2);
    EXPECT_EQ(Appels().mid(0, 2), QStringList({"rm -f -- " + fusion + "Quenor-Calvoria8.menu",
                                               "rm -f -- " + fusion + "Quenor-CalvoriaRV.menu"}));
  }
}

// The product may be a user's folder: a template or an icon that a link takes outside it
// must not carry a root-only file into the places every user reads. Links that stay inside
// the product are followed.
TEST_F(MenusTest, TemplatesAndIconsAreReadOnlyInsideTheProduct) {
  QString const secret = kBase + "/secret";
  QString const dehors = kBase + "/dehors";
  EcrisFichier(secret, "motdepasse\n");
  EcrisFichier(dehors + "/" + FichiersMenu::kNomFichierCalvoriaDocumentation, "motdepasse\n");
  EcrisFichier(kProduit + "/Interne.desktop", "Exec=%1/z\n");
  QString const binaire = kMenu + "/" + FichiersMenu::kNomFichierCalvoriaBinaire;
  QFile::remove(binaire);
  CreeLien(secret, binaire);
  // The documentation template lies in a folder that a link inside the menu folder takes out.
  QString const documentation = kMenu + "/" + FichiersMenu::kNomFichierCalvoriaDocumentation;
  QFile::remove(documentation);
  CreeLien(dehors + "/" + FichiersMenu::kNomFichierCalvoriaDocumentation, documentation);
  CreeLien(secret, kMenu + "/calvoria_16.png");
  CreeLien("../../Interne.desktop", kMenu + "/calvoria_32.png");
  ::mkfifo((kMenu + "/calvoria_48.png").toUtf8().constData(), 0644);
  EcrisFichier(kMenu + "/calvoria_128.png", "png");

  EXPECT_TRUE(InstalleMenusCalvoria(UniChaine(kProduit)));
  EXPECT_EQ(LisFichier(kApplications + FichiersMenu::kNomFichierCalvoriaBinaire), QByteArray());
  EXPECT_EQ(LisFichier(kApplications + FichiersMenu::kNomFichierCalvoriaDocumentation), QByteArray());
  EXPECT_EQ(Appels(), QStringList({
                          "xdg-icon-resource install --size 32 calvoria_32.png Quenor-Calvoria8 700 Exec=%1/z",
                          "xdg-icon-resource install --size 128 calvoria_128.png Quenor-Calvoria8 700 png",
                          "xdg-desktop-menu forceupdate",
                      }));
  AttendsDossiersIconesPrives();

  // A template linked to another file of the product is read.
  QFile::remove(binaire);
  CreeLien("../../Interne.desktop", binaire);
  EXPECT_TRUE(InstalleMenusCalvoria(UniChaine(kProduit)));
  EXPECT_EQ(LisFichier(kApplications + FichiersMenu::kNomFichierCalvoriaBinaire),
            (QString("Exec=%1/z\n").arg(kMenu)).toUtf8());
}

// Hides a program of the system from the search: what stands in its place cannot run.
class Masque {
 public:
  // The path is kept as a pointer, not copied, so the text must outlive the object. The program
  // must already exist, since a bind mount needs a target.
  explicit Masque(char const* programme) : chemin(programme) {
    EXPECT_EQ(::mount("/dev/null", chemin, nullptr, MS_BIND, nullptr), 0) << programme;
  }
  ~Masque() { ::umount(chemin); }

 private:
  char const* chemin;
};

TEST_F(MenusTest, WithoutRmNothingIsWritten) {
  QFile::remove(kOutils + "/rm");
  Masque const rm("/usr/bin/rm");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstalleMenusCalvoria(UniChaine(kProduit)));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Erreur 403\n");
  // rm is required even though no merged-menu file needs deleting here, and its absence is noticed
  // before the first entry is written.
  EXPECT_FALSE(QFileInfo::exists(kApplications + FichiersMenu::kNomFichierCalvoriaBinaire));
  EXPECT_TRUE(Appels().isEmpty());
}

TEST_F(MenusTest, WithoutTheIconToolTheEntriesStayAndNothingIsRefreshed) {
  QFile::remove(kOutils + "/xdg-icon-resource");
  Masque const icones("/usr/bin/xdg-icon-resource");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstalleMenusCalvoria(UniChaine(kProduit)));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Erreur 403\n");
  EXPECT_TRUE(QFileInfo::exists(kApplications + FichiersMenu::kNomFichierCalvoriaBinaire));
  EXPECT_TRUE(QFileInfo::exists(kApplications + FichiersMenu::kNomFichierCalvoriaDocumentation));
  EXPECT_TRUE(Appels().isEmpty());
}

}  // namespace
