// Whole-program tests of the applying mode: the built program run on a private X server
// with a window manager, as root in a private mount namespace (the product folder, the
// applications, icon, configuration and temporary folders are the test's own), or as an
// ordinary user; this process acts on its windows through the X server as a person would,
// and photographs each of them.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>

#include <functional>
#include <vector>

#include <unistd.h>

#include "OutilsApplicationTest.h"
#include "OutilsMiseAJourExemple.h"
#include "OutilsTestsNoyau.h"
#include "RoutinesGeneralesNoyauLinux.h"
#include "ServeurXTest.h"
#include "VerificationTest.h"

namespace {

using namespace outils_application;

QString const kExemples = QStringLiteral(TARNEL_SOURCE_DIR "/examples");
constexpr int kDelaiProgrammeMs = 120000;
// From the window's bottom right corner to the middle of its "Annuler" button, about.
constexpr int kMargeBouton = 44;
// Far above what the program uses, far below the 2 GiB that a header may claim.
constexpr std::int64_t kPicMaximal = std::int64_t(1) << 30;
// The ordinary user that the program is started as.
char const kUtilisateurOrdinaire[] = "65534";
constexpr uid_t kUidOrdinaire = 65534;
QStringList const kDevientUtilisateurOrdinaire{
    "setpriv", "--reuid", kUtilisateurOrdinaire, "--regid", kUtilisateurOrdinaire, "--clear-groups"};

// Run as root inside its own mount namespace: the test's folders stand in for /opt,
// /usr/share/applications, /usr/share/icons (with the empty hicolor theme that
// xdg-icon-resource needs), /etc/xdg and /tmp; /usr/share and /etc are overlaid first so
// that missing folders can be made without touching the machine's own.
char const kMontage[] = R"(set -e
r=$1
source=$2
binaire=$3
shift 3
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
# The trees stay visible where they stood, even under /tmp: bound back from descriptors
# opened before /tmp was covered.
garde() {
  case $2 in
  /tmp/*) mkdir -p "$2" && mount --no-canonicalize --rbind "/proc/self/fd/$1" "$2" ;;
  esac
}
exec 3<"$source" 4<"$binaire"
mount --bind "$r/tmp" /tmp
garde 3 "$source"
garde 4 "$binaire"
exec 3<&- 4<&-
exec "$@"
)";

// What a desktop with polkit has, inside the namespace that kMontage prepares: a system bus
// listening at its fixed socket in a private /run (a setuid pkexec asks no variable where it
// is), polkitd, and in a private rules folder a rule that grants the ordinary user named
// pkexec's action without a password; root's home is private too. The command runs with
// its output through a pipe, which closes once the program that pkexec started as root and
// every process around it have ended; then the daemons are stopped. The status is the
// command's. A bus whose parent dies goes with it, and polkitd with its bus.
char const kPolkit[] = R"script(set -e
r=$1
utilisateur=$2
shift 2
mount -t tmpfs -o mode=0755 tmpfs /run
mount -t tmpfs -o mode=0700 tmpfs /root
mkdir -p /etc/polkit-1/rules.d /run/dbus
mount -t tmpfs -o mode=0755 tmpfs /etc/polkit-1/rules.d
cat > /etc/polkit-1/rules.d/50-utilisateur-ordinaire.rules <<FIN
polkit.addRule(function(action, subject) {
  if (action.id == "org.freedesktop.policykit.exec" && subject.user == "$utilisateur") {
    return polkit.Result.YES;
  }
});
FIN
cat > /run/bus-systeme.conf <<'FIN'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow send_type="signal"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
FIN
attends() {
  n=0
  until "$@"; do
    n=$((n + 1))
    if [ "$n" -gt 600 ]; then
      return 1
    fi
    sleep 0.05
  done
}
bus_repond() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1
}
polkit_repond() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q 'boolean true'
}
setpriv --pdeathsig KILL dbus-daemon --config-file=/run/bus-systeme.conf --nofork --nopidfile 2>>"$r/polkit.log" &
bus=$!
# polkitd gives up at once when the bus is not there yet, as on a loaded machine.
if ! attends bus_repond; then
  echo "the system bus did not start" >&2
  kill "$bus"
  exit 1
fi
/usr/lib/polkit-1/polkitd >>"$r/polkit.log" 2>&1 &
polkit=$!
if ! attends polkit_repond; then
  echo "polkit did not start" >&2
  kill "$polkit" "$bus" 2>/dev/null
  exit 1
fi
{ statut=0; "$@" || statut=$?; echo "$statut" > "$r/statut"; } 2>&1 | cat >&2
kill "$polkit" "$bus"
wait
exit "$(cat "$r/statut")"
)script";

// One window of a run: found by its title, photographed, then answered with keys.
struct Etape {
  QString titre;  // a regular expression on the window's name
  QStringList touches;
  char const* photo;
  // Looks at the program's process, or acts on the window, while the window is up.
  std::function<void(qint64 processus, QString const& fenetre)> observe = {};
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
    for (char const* dossier : {"opt/Quenor", "applications", "icones/hicolor", "xdg", "tmp", "maison"}) {
      ASSERT_TRUE(QDir().mkpath(racine.filePath(dossier)));
    }
    ASSERT_TRUE(ordinaire.isValid());
    QFile::Permissions const ouvert = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                      QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(ordinaire.path(), ouvert));
    ASSERT_TRUE(QDir().mkpath(ordinaire.filePath("bin")));
    // The ordinary user's runtime folder, as its session would give it: without one, Qt
    // makes one in the machine's temporary folder.
    ASSERT_TRUE(QDir().mkpath(ExecutionOrdinaire()));
    ASSERT_EQ(::chown(QFile::encodeName(ExecutionOrdinaire()).constData(), kUidOrdinaire, kUidOrdinaire), 0);
    ASSERT_TRUE(QFile::setPermissions(ExecutionOrdinaire(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::copy(TARNEL_PROGRAMME, ProgrammeOrdinaire()));
    ASSERT_TRUE(QFile::setPermissions(ProgrammeOrdinaire(), ouvert));
    CopieArbre(kExemples + "/ancien", produit);
    QDir().mkpath(kCaptures);
    PrepareMiseAJour(QString());
  }

  // The example update, generated by the program and packaged; a pre-script may hold the
  // work until the test releases it.
  void PrepareMiseAJour(QString const& scriptPre) { PrepareMiseAJourExemple(racine.path(), scriptPre, miseAJour); }

  // Starts the program with the arguments through the launcher's arguments, acts on its
  // windows step by step, and answers how it ended.
  Issue Lance(QStringList const& lanceur, QString const& programmeLance, QStringList const& arguments,
              std::vector<Etape> const& etapes, QString const& dossier, QString const& chemin = QString()) {
    QProcess programme;
    QProcessEnvironment environnement = serveur.DonneEnvironnement();
    environnement.insert("HOME", dossier + "/maison");
    for (char const* variable :
         {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "DESKTOP_SESSION",
          "DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID"}) {
      environnement.remove(variable);
    }
    if (!chemin.isEmpty()) {
      environnement.insert("PATH", chemin);
    }
    programme.setProcessEnvironment(environnement);
    programme.setWorkingDirectory(dossier);
    programme.start(lanceur.first(), lanceur.mid(1) + QStringList{programmeLance} + arguments);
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
        etape.observe(programme.processId(), identifiant);
      }
      if (!etape.touches.isEmpty()) {
        EXPECT_TRUE(serveur.Tape(etape.touches)) << etape.titre.toStdString();
      }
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
    return Lance({"unshare", "-m", "sh", "-c", kMontage, "sh", racine.path(), TARNEL_SOURCE_DIR, TARNEL_BINARY_DIR},
                 TARNEL_PROGRAMME, {miseAJour}, etapes, racine.path());
  }

  // As the ordinary user, with the search path given, from a folder of its own: a copy of
  // the program there, as the build folder may be closed to other users.
  Issue LanceEnUtilisateur(QStringList const& arguments, QString const& chemin, std::vector<Etape> const& etapes,
                           QString const& programme = QString()) {
    return Lance(kDevientUtilisateurOrdinaire + QStringList{"/usr/bin/env", "XDG_RUNTIME_DIR=" + ExecutionOrdinaire()},
                 programme.isEmpty() ? ProgrammeOrdinaire() : programme, arguments, etapes, ordinaire.path(), chemin);
  }
  QString ProgrammeOrdinaire() const { return ordinaire.filePath("tarnel"); }
  QString ExecutionOrdinaire() const { return ordinaire.filePath("execution"); }

  // A search path with nothing but which, that the search for front-ends runs: the
  // machine's own front-ends stay out of sight.
  QString CheminSansDemandeur() {
    QString const dossier = ordinaire.filePath("outils");
    EXPECT_TRUE(QDir().mkpath(dossier));
    EXPECT_TRUE(QFile::link(QStandardPaths::findExecutable("which", {"/usr/bin", "/bin"}), dossier + "/which"));
    return dossier;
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
  // The ordinary user's folder, open to it.
  QTemporaryDir ordinaire;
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
  // read while its alert is up, stays far below it. The checking build's program reserves
  // terabytes for its sanitizers: there, no single allocation may pass that bound instead.
  std::optional<OutilsTestsNoyau::VariableTemporaire> bornee;
  if (outils_verification::kAvecSanitizers) {
    bornee.emplace("ASAN_OPTIONS", outils_verification::OptionsAllocationBornee(kPicMaximal >> 20));
  }
  auto const pic = [](qint64 processus, QString const&) {
    if (!outils_verification::kAvecSanitizers) {
      EXPECT_LT(DonneValeurFichierProcStatus("VmPeak:", QStringLiteral("/proc/%1/status").arg(processus)), kPicMaximal);
    }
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
  QString const journal = ordinaire.filePath("journal");
  AjouteDemandeurFactice(ordinaire.filePath("bin"), journal);
  // Relative to the current folder, with blanks, quotes and a command substitution.
  QString const relatif = QStringLiteral("mes mises à jour/l'essai \"$(id)\" `id`.maj");
  ASSERT_TRUE(QDir().mkpath(ordinaire.filePath("mes mises à jour")));
  ASSERT_TRUE(QFile::copy(miseAJour, ordinaire.filePath(relatif)));
  // Started by name through the search path, as a link: the restart names the program itself.
  CreeLien(ProgrammeOrdinaire(), ordinaire.filePath("bin/calvoria-maj"));
  Issue const issue = LanceEnUtilisateur({relatif}, ordinaire.filePath("bin") + ":/usr/bin:/bin", {}, "calvoria-maj");
  EXPECT_EQ(issue.statut, 0) << issue.erreurs.toStdString();
  // The launch is not waited for: its record comes once the stub has run.
  ASSERT_TRUE(OutilsTestsNoyau::AttendsLignes(journal, 9));
  QString const programme = QFileInfo(ProgrammeOrdinaire()).canonicalFilePath();
  QString const absolu = QFileInfo(ordinaire.filePath(relatif)).absoluteFilePath();
  auto const cite = [](QString texte) { return "'" + texte.replace("'", "'\\''") + "'"; };
  EXPECT_EQ(QString::fromUtf8(LisFichier(journal)),
            QStringList({"== 1", "-s", "-- mots", "-s", "== 1", cite(programme) + " " + cite(absolu), "-- mots",
                         programme, absolu})
                    .join('\n') +
                "\n");
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(ApplicationBoutEnBoutTest, UtilisateurOrdinaireSansFichierNeLanceRien) {
  QString const journal = ordinaire.filePath("journal");
  AjouteDemandeurFactice(ordinaire.filePath("bin"), journal);
  Issue const issue = LanceEnUtilisateur({}, ordinaire.filePath("bin") + ":/usr/bin:/bin", {});
  EXPECT_EQ(issue.statut, 1);
  // Neither the credential drop nor a launch.
  EXPECT_FALSE(QFile::exists(journal));
}

TEST_F(ApplicationBoutEnBoutTest, UtilisateurOrdinaireSansDemandeurMontreLAlerte) {
  EXPECT_EQ(
      LanceEnUtilisateur({miseAJour}, CheminSansDemandeur(), {{kTitreParDefaut, {"Return"}, "permissions"}}).statut, 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

QString const kTitreLicence = QStringLiteral("^Licence d'utilisation du logiciel$");
QString const kTitreProgression = QStringLiteral("^Mise à jour d'essai$");
// The runs below go past the preparation, which finds the product at its default place.

// From the agreement's text, where the focus starts: tick the box, then "Continuer".
QStringList const kAccepteLicence{"Tab", "space", "Tab", "Tab", "space"};
// From the agreement's text: "Annuler".
QStringList const kRefuseLicence{"Tab", "Tab", "space"};

TEST_F(ApplicationBoutEnBoutTest, AppliqueLaMiseAJourDExemple) {
  EXPECT_EQ(LanceEnRoot({{kTitreParDefaut, {"Return"}, "confirmation"},
                         {kTitreLicence, kAccepteLicence, "licence"},
                         {kTitreMiseAJour, {"Return"}, "succes"}})
                .statut,
            0);
  EXPECT_EQ(DecritArbre(produit), DecritArbre(kExemples + "/nouveau"));
  EXPECT_EQ(QDir(racine.filePath("opt/Quenor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Calvoria8"});
  for (char const* entree :
       {"applications/Quenor-Calvoria8-Binaire.desktop", "applications/Quenor-Calvoria8-Documentation.desktop",
        "icones/hicolor/16x16/apps/Quenor-Calvoria8.png", "icones/hicolor/128x128/apps/Quenor-Calvoria8.png"}) {
    EXPECT_TRUE(QFile::exists(racine.filePath(entree))) << entree;
  }
}

// On a desktop that has only polkit, with pkexec and polkitd as Debian ships them: the
// ordinary user's restart runs as root, on the user's display, and applies the update.
TEST_F(ApplicationBoutEnBoutTest, UtilisateurOrdinaireRelanceParPkexec) {
  for (char const* outil : {"/usr/bin/pkexec", "/usr/lib/polkit-1/polkitd", "/usr/bin/dbus-daemon"}) {
    ASSERT_TRUE(QFile::exists(outil)) << outil << " is missing: install the packages of .ci/packages";
  }
  passwd const* const compte = getpwuid(QByteArray(kUtilisateurOrdinaire).toUInt());
  ASSERT_NE(compte, nullptr);
  // Where Xlib would find the user's cookie, and so the root program too.
  QString const cookie = ordinaire.filePath("maison/.Xauthority");
  ASSERT_TRUE(QDir().mkpath(ordinaire.filePath("maison")));
  EcrisFichier(cookie, {});
  auto const enRoot = [&](qint64, QString const& fenetre) {
    QString pid;
    ASSERT_EQ(serveur.Xdotool({"getwindowpid", fenetre}, &pid), 0);
    QString const processus = "/proc/" + pid.trimmed();
    // Real, effective, saved and file-system identities.
    QByteArrayList const etat = LisFichier(processus + "/status").split('\n');
    EXPECT_TRUE(etat.contains("Uid:\t0\t0\t0\t0")) << LisFichier(processus + "/status").toStdString();
    QByteArrayList const environnement = LisFichier(processus + "/environ").split('\0');
    EXPECT_TRUE(environnement.contains("DISPLAY=" + serveur.DonneAffichage().toUtf8()));
    EXPECT_TRUE(environnement.contains("XAUTHORITY=" + cookie.toUtf8()));
  };
  // kMontage keeps two trees visible: the ordinary user's folder, and the build's.
  QStringList const espace{"unshare", "-m", "sh", "-c", kMontage, "sh", racine.path()};
  QStringList const arbres{ordinaire.path(), TARNEL_BINARY_DIR};
  QStringList const polkit{"sh", "-c", kPolkit, "sh", racine.path(), QString::fromLocal8Bit(compte->pw_name)};
  Issue const issue = Lance(espace + arbres + polkit + kDevientUtilisateurOrdinaire, ProgrammeOrdinaire(), {miseAJour},
                            {{kTitreParDefaut, {"Return"}, "confirmation", enRoot},
                             {kTitreLicence, kAccepteLicence, "licence"},
                             {kTitreMiseAJour, {"Return"}, "succes"}},
                            ordinaire.path(), "/usr/bin:/bin");
  EXPECT_EQ(issue.statut, 0) << issue.erreurs.toStdString() << LisFichier(racine.filePath("polkit.log")).toStdString();
  EXPECT_EQ(DecritArbre(produit), DecritArbre(kExemples + "/nouveau"));
}

TEST_F(ApplicationBoutEnBoutTest, EchapSurLaConfirmationNeChangeRien) {
  EXPECT_EQ(LanceEnRoot({{kTitreParDefaut, {"Escape"}, "confirmation"}}).statut, 1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
  EXPECT_EQ(QDir(racine.filePath("applications")).entryList(QDir::Files), QStringList());
}

TEST_F(ApplicationBoutEnBoutTest, AnnulerSurLaLicenceNeChangeRien) {
  EXPECT_EQ(
      LanceEnRoot({{kTitreParDefaut, {"Return"}, "confirmation"}, {kTitreLicence, kRefuseLicence, "licence"}}).statut,
      1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

TEST_F(ApplicationBoutEnBoutTest, ActionEnEchecLaisseLeProduitIntact) {
  EcrisFichier(produit + "/Ressources/aide/index.html", "<html>modifié à la main</html>\n");
  std::vector<std::string> const modifie = DecritArbre(produit);
  EXPECT_EQ(LanceEnRoot({{kTitreParDefaut, {"Return"}, "confirmation"},
                         {kTitreLicence, kAccepteLicence, "licence"},
                         {kTitreParDefaut, {"Return"}, "echec"}})
                .statut,
            1);
  EXPECT_EQ(DecritArbre(produit), modifie);
  EXPECT_EQ(QDir(racine.filePath("opt/Quenor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Calvoria8"});
}

// The previous version resists its removal: the update is in place, so its success is shown
// while the removal goes on; the warning that names the folder left to remove follows it, and
// the run is a success.
TEST_F(ApplicationBoutEnBoutTest, AncienneVersionIndelebileDonneUnAvertissement) {
  QString const indelebile = produit + "/Ressources/obsolete.txt";
  ASSERT_EQ(Execute("chattr", {"+i", indelebile}), 0);
  QString const reste = racine.filePath("opt/Quenor/Calvoria8.MiseAJour_Temporaire");
  // While the success is up, the removal takes all but the file that resists and its folder.
  auto const enlevee = [&reste](qint64, QString const&) {
    QElapsedTimer attente;
    attente.start();
    while (DecritArbre(reste).size() != 2 && attente.elapsed() < kDelaiProgrammeMs / 4) {
      QThread::msleep(20);
    }
    EXPECT_EQ(DecritArbre(reste).size(), 2u);
  };
  Issue const issue = LanceEnRoot({{kTitreParDefaut, {"Return"}, "confirmation"},
                                   {kTitreLicence, kAccepteLicence, "licence"},
                                   {kTitreMiseAJour, {"Return"}, "succes", enlevee},
                                   {kTitreParDefaut, {"Return"}, "avertissement-70"}});
  Execute("chattr", {"-i", reste + "/Ressources/obsolete.txt"});
  EXPECT_EQ(issue.statut, 0) << issue.erreurs.toStdString();
  EXPECT_EQ(DecritArbre(produit), DecritArbre(kExemples + "/nouveau"));
  EXPECT_TRUE(QFile::exists(reste + "/Ressources/obsolete.txt"));
  // The menus are the new version's.
  EXPECT_EQ(LisFichier(racine.filePath("applications/Quenor-Calvoria8-Binaire.desktop")),
            QString::fromUtf8(LisFichier(kExemples + "/nouveau/Donnees/Menu/Quenor-Calvoria8-Binaire.desktop"))
                .arg("/opt/Quenor/Calvoria8/Donnees/Menu")
                .toUtf8());
}

// Without openat2 the update is refused before anything is touched.
TEST_F(ApplicationBoutEnBoutTest, SansOpenat2RienNEstTouche) {
  CreeLien(kExemples + "/nouveau", racine.filePath("opt/Quenor/Calvoria8.MiseAJour_Temporaire"));
  Issue const issue =
      Lance({"unshare", "-m", "sh", "-c", kMontage, "sh", racine.path(), TARNEL_SOURCE_DIR, TARNEL_BINARY_DIR},
            TARNEL_AIDE_REFUS_APPEL, {"openat2", TARNEL_PROGRAMME, miseAJour},
            {{kTitreMiseAJour, {"Return"}, "noyau-ancien"}}, racine.path());
  EXPECT_EQ(issue.statut, 1) << issue.erreurs.toStdString();
  EXPECT_EQ(DecritArbre(produit), Ancien());
  // Not even the preparation ran: its leftover stays.
  EXPECT_TRUE(QFileInfo(racine.filePath("opt/Quenor/Calvoria8.MiseAJour_Temporaire")).isSymLink());
}

// Run again once applied: said before any confirmation, and a success.
TEST_F(ApplicationBoutEnBoutTest, MiseAJourDejaAppliqueeEstAnnoncee) {
  CopieArbre(kExemples + "/nouveau", racine.filePath("nouveau"));
  ASSERT_TRUE(QDir(produit).removeRecursively());
  ASSERT_TRUE(QDir().rename(racine.filePath("nouveau"), produit));
  EXPECT_EQ(LanceEnRoot({{kTitreParDefaut, {"Return"}, "deja-appliquee"}}).statut, 0);
  EXPECT_EQ(DecritArbre(produit), DecritArbre(kExemples + "/nouveau"));
  EXPECT_TRUE(QFile::exists(racine.filePath("applications/Quenor-Calvoria8-Binaire.desktop")));
}

TEST_F(ApplicationBoutEnBoutTest, AnnulerDansLaFenetreDeProgression) {
  // The pre-script holds the work until "Annuler" has been clicked.
  QString const libere = racine.filePath("tmp/libere");
  PrepareMiseAJour(
      OutilsTestsNoyau::EcrisScript(racine.path(), "attente.sh", "while [ ! -e /tmp/libere ]; do sleep 0.05; done\n"));
  auto const annule = [this, libere](qint64, QString const& fenetre) {
    QString geometrie;
    ASSERT_EQ(serveur.Xdotool({"getwindowgeometry", "--shell", fenetre}, &geometrie), 0);
    int largeur = 0;
    int hauteur = 0;
    for (QString const& ligne : geometrie.split('\n')) {
      if (ligne.startsWith("WIDTH=")) {
        largeur = ligne.mid(6).toInt();
      } else if (ligne.startsWith("HEIGHT=")) {
        hauteur = ligne.mid(7).toInt();
      }
    }
    // "Annuler" stands in the bottom right corner.
    ASSERT_EQ(serveur.Xdotool({"mousemove", "--window", fenetre, QString::number(largeur - kMargeBouton),
                               QString::number(hauteur - kMargeBouton / 2), "click", "1"}),
              0);
    EcrisFichier(libere, {});
  };
  EXPECT_EQ(LanceEnRoot({{kTitreParDefaut, {"Return"}, "confirmation"},
                         {kTitreLicence, kAccepteLicence, "licence"},
                         {kTitreProgression, {}, "progression", annule},
                         {kTitreParDefaut, {"Return"}, "annulee"}})
                .statut,
            1);
  EXPECT_EQ(DecritArbre(produit), Ancien());
}

// The dispatch reads the argument list once Qt has taken its own options out of it.
TEST_F(ApplicationBoutEnBoutTest, LesOptionsDeQtNeComptentPasDansLaLigneDeCommande) {
  struct Cas {
    QStringList arguments;
    int statut;
  };
  QSettings(racine.filePath("description.ini"), QSettings::IniFormat)
      .setValue("MAJ/Controle", racine.filePath("autre.controle"));
  for (Cas const& cas : {Cas{{"-platform", "offscreen", "-g", racine.filePath("description.ini")}, 0},
                         Cas{{"-g", racine.filePath("description.ini"), "de plus"}, 0}, Cas{{"-style", "fusion"}, 1}}) {
    QFile::remove(racine.filePath("autre.controle"));
    QProcess programme;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("QT_QPA_PLATFORM", "offscreen");
    environnement.insert("TMPDIR", racine.path());
    programme.setProcessEnvironment(environnement);
    programme.setStandardOutputFile(QProcess::nullDevice());
    programme.start(TARNEL_PROGRAMME, cas.arguments);
    ASSERT_TRUE(programme.waitForFinished(kDelaiProgrammeMs));
    EXPECT_EQ(programme.exitCode(), cas.statut) << cas.arguments.join(' ').toStdString();
    // "-style" taken as an update file's name would end with this.
    EXPECT_FALSE(programme.readAllStandardError().contains("Erreur 305")) << cas.arguments.join(' ').toStdString();
    EXPECT_EQ(QFile::exists(racine.filePath("autre.controle")), cas.statut == 0)
        << cas.arguments.join(' ').toStdString();
  }
}

}  // namespace
