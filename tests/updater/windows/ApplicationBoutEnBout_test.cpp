// Whole-program tests of the applying mode: the built program run on a private X server
// with a window manager, as root in a private mount namespace (the product folder, the
// applications, icon, configuration and temporary folders are the test's own), or as an
// ordinary user; this process acts on its windows through the X server as a person would,
// and photographs each of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "OutilsApplicationTest.h"
#include "OutilsTestsNoyau.h"
#include "RoutinesGeneralesNoyauLinux.h"
#include "ServeurXTest.h"

namespace {

using namespace outils_application;

QString const kExemples = QStringLiteral(TARNEL_SOURCE_DIR "/examples");
constexpr int kDelaiProgrammeMs = 120000;
// Far above what the program uses, far below the 2 GiB that a header may claim.
constexpr std::int64_t kPicMaximal = std::int64_t(1) << 30;
// The ordinary user that the program is started as.
char const kUtilisateurOrdinaire[] = "65534";

// Run as root inside its own mount namespace: the test's folders stand in for /opt,
// /usr/share/applications, /usr/share/icons (with the empty hicolor theme that
// xdg-icon-resource needs), /etc/xdg and /tmp; /usr/share and /etc are overlaid first so
// that missing folders can be made without touching the machine's own.
char const kMontage[] = R"(set -e
r=$1
shift
mount --make-rprivate /
mount --bind "$r/opt" /opt
for d in usr/share etc; do
  mkdir -p "$r/couches/$d/haut" "$r/couches/$d/travail"
  mount -t overlay overlay -o "lowerdir=/$d,upperdir=$r/couches/$d/haut,workdir=$r/couches/$d/travail" "/$d"
done
mkdir -p /usr/share/applications /usr/share/icons /etc/xdg
mount --bind "$r/applications" /usr/share/applications
mount --bind "$r/icones" /usr/share/icons
mount --bind "$r/xdg" /etc/xdg
mount --bind "$r/tmp" /tmp
exec "$@"
)";

// One window of a run: found by its title, photographed, then answered with keys.
struct Etape {
  QString titre;  // a regular expression on the window's name
  QStringList touches;
  char const* photo;
  // Looks at the program's process while its window is up.
  std::function<void(qint64 processus)> observe = {};
};

struct Issue {
  int statut = -1;
  QByteArray erreurs;
};

class ApplicationBoutEnBoutTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine.isValid());
    ASSERT_TRUE(serveur.EstPret());
    // The ordinary user reads the program's folders and writes its journal here.
    QFile::setPermissions(racine.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther | QFile::WriteOther | QFile::ReadGroup | QFile::ExeGroup);
    for (char const* dossier : {"opt/Quenor", "applications", "icones/hicolor", "xdg", "tmp", "maison", "bin"}) {
      ASSERT_TRUE(QDir().mkpath(racine.filePath(dossier)));
    }
    CopieArbre(kExemples + "/ancien", produit);
    FichiersMiseAJour fichiers;
    GenereMiseAJour(kExemples + "/ancien", kExemples + "/nouveau", racine.path(), QString(), kExemples + "/post.sh",
                    fichiers);
    ASSERT_EQ(Execute(QStringLiteral(TARNEL_SOURCE_DIR "/tools/package-update"),
                      {racine.filePath("maj.controle"), racine.filePath("maj.donnees"), miseAJour}),
              0);
    QDir().mkpath(kCaptures);
  }

  // Starts the program with the arguments through the launcher's arguments, acts on its
  // windows step by step, and answers how it ended.
  Issue Lance(QStringList const& lanceur, QStringList const& arguments, std::vector<Etape> const& etapes,
              QString const& dossier = QString(), QString const& chemin = QString()) {
    QProcess programme;
    QProcessEnvironment environnement = serveur.DonneEnvironnement();
    environnement.insert("HOME", racine.filePath("maison"));
    for (char const* variable :
         {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "DESKTOP_SESSION",
          "DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID"}) {
      environnement.remove(variable);
    }
    if (!chemin.isEmpty()) {
      environnement.insert("PATH", chemin);
    }
    programme.setProcessEnvironment(environnement);
    programme.setWorkingDirectory(dossier.isEmpty() ? racine.path() : dossier);
    programme.start(lanceur.first(), lanceur.mid(1) + QStringList{TARNEL_PROGRAMME} + arguments);
    EXPECT_TRUE(programme.waitForStarted());
    QString const nomTest = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
    for (Etape const& etape : etapes) {
      unsigned long const fenetre = serveur.AttendsFenetre(etape.titre);
      if (fenetre == 0) {
        ADD_FAILURE() << "no window " << etape.titre.toStdString();
        break;
      }
      QString const identifiant = QString::number(fenetre);
      serveur.Xdotool({"windowactivate", "--sync", identifiant});
      serveur.PrendsCapture(kCaptures + "/" + nomTest + "-" + etape.photo + ".png");
      if (etape.observe) {
        etape.observe(programme.processId());
      }
      EXPECT_TRUE(serveur.Tape(etape.touches)) << etape.titre.toStdString();
    }
    Issue issue;
    if (!programme.waitForFinished(kDelaiProgrammeMs)) {
      ADD_FAILURE() << "the program did not end";
      programme.kill();
      programme.waitForFinished();
      return issue;
    }
    issue.erreurs = programme.readAllStandardError();
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit) << issue.erreurs.toStdString();
    issue.statut = programme.exitCode();
    return issue;
  }

  // As root in the private namespace; the launcher and its shell become the program.
  Issue LanceEnRoot(std::vector<Etape> const& etapes) {
    return Lance({"unshare", "-m", "sh", "-c", kMontage, "sh", racine.path()}, {miseAJour}, etapes);
  }

  // As the ordinary user, with the search path given.
  Issue LanceEnUtilisateur(QString const& fichier, QString const& chemin, std::vector<Etape> const& etapes) {
    return Lance({"setpriv", "--reuid", kUtilisateurOrdinaire, "--regid", kUtilisateurOrdinaire, "--clear-groups"},
                 {fichier}, etapes, racine.path(), chemin);
  }

  void ChangeFichier(QByteArray const& avant, QByteArray const& apres) {
    QByteArray contenu = LisFichier(miseAJour);
    qsizetype const position = contenu.indexOf(avant);
    ASSERT_GE(position, 0);
    contenu.replace(position, avant.size(), apres);
    EcrisFichier(miseAJour, contenu);
  }

  std::vector<std::string> Ancien() const { return DecritArbre(kExemples + "/ancien"); }

  QString const kCaptures = QStringLiteral(TARNEL_BINARY_DIR "/captures");
  QTemporaryDir racine{QStringLiteral(TARNEL_BINARY_DIR "/bout-en-bout-XXXXXX")};
  ServeurXTest serveur{true};
  QString const produit = racine.filePath("opt/Quenor/Calvoria8");
  QString const miseAJour = racine.filePath("Calvoria-8.0-8.1.maj");
};

QString const kTitreMiseAJour = QStringLiteral("^Mise à jour de Calvoria$");
QString const kTitreParDefaut = QStringLiteral("^tarnel$");

TEST_F(ApplicationBoutEnBoutTest, EnTeteSansDecalageFinitAvantTouteFenetre) {
  ChangeFichier("\nDECALAGE=", "\nDECALAGES=");
  Issue const issue = LanceEnRoot({});
  EXPECT_EQ(issue.statut, 1);
  EXPECT_TRUE(issue.erreurs.contains("Erreur 305\n")) << issue.erreurs.toStdString();
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(ApplicationBoutEnBoutTest, OctetRenverseMontreLAlerteDuFichierCorrompu) {
  QByteArray contenu = LisFichier(miseAJour);
  contenu[contenu.size() - 1] = static_cast<char>(contenu.at(contenu.size() - 1) ^ 0x01);
  EcrisFichier(miseAJour, contenu);
  EXPECT_EQ(LanceEnRoot({{kTitreMiseAJour, {"Return"}, "corrompu"}}).statut, 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(ApplicationBoutEnBoutTest, LongueurBienAuDelaDuFichierRefuseeSansGrandeReservation) {
  ChangeFichier("LONG_DONNEES=", "LONG_DONNEES=2147483000\n#");
  // Nothing near the length claimed was ever reserved: the peak of the program's memory,
  // read while its alert is up, stays far below it.
  auto const pic = [](qint64 processus) {
    EXPECT_LT(DonneValeurFichierProcStatus("VmPeak:", QStringLiteral("/proc/%1/status").arg(processus)), kPicMaximal);
  };
  EXPECT_EQ(LanceEnRoot({{kTitreMiseAJour, {"Return"}, "corrompu", pic}}).statut, 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

// A stub front-end on the private search path: it records its arguments and the words
// that a shell makes of a one-argument command line.
void AjouteDemandeurFactice(QString const& dossierBin, QString const& journal) {
  OutilsTestsNoyau::EcrisScript(dossierBin, "kdesu",
                                "{ echo \"== $#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                                "  if [ \"$#\" -eq 1 ]; then eval \"set -- $1\"; echo '-- mots';"
                                " for a in \"$@\"; do printf '%s\\n' \"$a\"; done; fi; } >> '" +
                                    journal.toUtf8() + "'\n");
}

TEST_F(ApplicationBoutEnBoutTest, UtilisateurOrdinaireRelanceParLeDemandeurDuBureau) {
  QString const journal = racine.filePath("journal");
  AjouteDemandeurFactice(racine.filePath("bin"), journal);
  // Relative to the current folder, with blanks, quotes and a command substitution.
  QString const relatif = QStringLiteral("mes mises à jour/l'essai \"$(id)\" `id`.maj");
  ASSERT_TRUE(QDir().mkpath(racine.filePath("mes mises à jour")));
  ASSERT_TRUE(QFile::copy(miseAJour, racine.filePath(relatif)));
  Issue const issue = LanceEnUtilisateur(relatif, racine.filePath("bin") + ":/usr/bin:/bin", {});
  EXPECT_EQ(issue.statut, 0) << issue.erreurs.toStdString();
  // The launch is not waited for: its record comes once the stub has run.
  ASSERT_TRUE(OutilsTestsNoyau::AttendsLignes(journal, 9));
  QString const programme = QFileInfo(QStringLiteral(TARNEL_PROGRAMME)).canonicalFilePath();
  QString const absolu = racine.filePath(relatif);
  auto const cite = [](QString texte) { return "'" + texte.replace("'", "'\\''") + "'"; };
  EXPECT_EQ(QString::fromUtf8(LisFichier(journal)),
            QStringList({"== 1", "-s", "-- mots", "-s", "== 1", cite(programme) + " " + cite(absolu), "-- mots",
                         programme, absolu})
                    .join('\n') +
                "\n");
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(ApplicationBoutEnBoutTest, UtilisateurOrdinaireSansDemandeurMontreLAlerte) {
  EXPECT_EQ(LanceEnUtilisateur(miseAJour, "/usr/bin:/bin", {{kTitreParDefaut, {"Return"}, "permissions"}}).statut, 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

}  // namespace
