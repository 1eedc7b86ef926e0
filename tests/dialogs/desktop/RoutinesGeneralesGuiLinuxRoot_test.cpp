// Tests of the desktop detection and of running a command as the superuser: the desktop
// from the environment, the front-end search order, the credential drop and the command
// line that stub front-ends on a private search path receive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <memory>
#include <optional>
#include <vector>

#include "OutilsTestsNoyau.h"
#include "RoutinesGeneralesGuiLinux.h"

namespace {

using OutilsTestsNoyau::VariableTemporaire;
using namespace RoutinesGeneralesGuiLinux;

// Bureau walks this whole list for each test, so a result does not depend on the session in which
// the tests run.
char const* const kVariablesBureau[] = {"DESKTOP_SESSION", "DESKTOP", "KDE_SESSION_VERSION", "KDE_FULL_SESSION",
                                        "GNOME_DESKTOP_SESSION_ID"};

// The desktop variables all removed, then some set, for one test.
class Bureau {
 public:
  // The loop follows the fixed list and not valeurs, so a name given by a case but missing from
  // kVariablesBureau would be dropped without notice.
  explicit Bureau(std::vector<std::pair<char const*, char const*>> const& valeurs) {
    for (char const* nom : kVariablesBureau) {
      // Stays empty when the case does not give the variable, which keeps an unset variable
      // distinct from one set to an empty text.
      std::optional<QByteArray> valeur;
      for (auto const& [cle, texte] : valeurs) {
        // The names are compared by content, since two equal literals need not share one address.
        if (qstrcmp(cle, nom) == 0) {
          valeur = QByteArray(texte);
        }
      }
      variables.emplace_back(std::make_unique<VariableTemporaire>(nom, valeur));
    }
  }

 private:
  // Held through pointers, so the vector can grow without moving or copying a VariableTemporaire.
  // They last exactly as long as the Bureau.
  std::vector<std::unique_ptr<VariableTemporaire>> variables;
};

// The field nom becomes the end of the test's name, so it must be unique within the suite and hold
// only letters, digits and underscores.
struct CasBureau {
  char const* nom;
  std::vector<std::pair<char const*, char const*>> variables;
  eEnvironnementBureau attendu;
};

class EnvironnementBureauTest : public testing::TestWithParam<CasBureau> {};

TEST_P(EnvironnementBureauTest, DetecteLeBureau) {
  // The Bureau needs a name: a temporary would be destroyed at the end of this statement, before
  // the detection reads the environment.
  Bureau const bureau(GetParam().variables);
  EXPECT_EQ(DonneEnvironnementBureau(), GetParam().attendu);
}

// The session name need not match in full (unity-2d gives Unity) but its case counts (GNOME gives
// no desktop). With kde-plasma, version 4 alone gives KDE 4, while version 5 or no version gives
// KDE 3. A session called default defers to DESKTOP, and a session that settles nothing falls back
// on KDE_FULL_SESSION or GNOME_DESKTOP_SESSION_ID.
INSTANTIATE_TEST_SUITE_P(
    Cas, EnvironnementBureauTest,
    testing::Values(
        CasBureau{"rien", {}, kBureauAucun}, CasBureau{"unity", {{"DESKTOP_SESSION", "unity-2d"}}, kBureauUnity},
        CasBureau{"kde_plasma_4", {{"DESKTOP_SESSION", "kde-plasma"}, {"KDE_SESSION_VERSION", "4"}}, kBureauKde4},
        CasBureau{"kde_plasma_sans_version", {{"DESKTOP_SESSION", "kde-plasma"}}, kBureauKde3},
        CasBureau{"kde_plasma_5", {{"DESKTOP_SESSION", "kde-plasma"}, {"KDE_SESSION_VERSION", "5"}}, kBureauKde3},
        CasBureau{"gnome", {{"DESKTOP_SESSION", "gnome-classic"}}, kBureauGnome},
        CasBureau{"casse_comptee", {{"DESKTOP_SESSION", "GNOME"}}, kBureauAucun},
        CasBureau{"default_xfce", {{"DESKTOP_SESSION", "default"}, {"DESKTOP", "xfce"}}, kBureauAutre},
        CasBureau{"default_kde_4",
                  {{"DESKTOP_SESSION", "default"}, {"DESKTOP", "kde"}, {"KDE_SESSION_VERSION", "4"}},
                  kBureauKde4},
        CasBureau{"default_gnome", {{"DESKTOP_SESSION", "default"}, {"DESKTOP", "gnome"}}, kBureauGnome},
        CasBureau{"default_sans_desktop_puis_gnome",
                  {{"DESKTOP_SESSION", "default"}, {"GNOME_DESKTOP_SESSION_ID", "x"}},
                  kBureauGnome},
        CasBureau{"session_inconnue_puis_kde_complet",
                  {{"DESKTOP_SESSION", "xfce"}, {"KDE_FULL_SESSION", "true"}},
                  kBureauKde3},
        CasBureau{"kde_complet_version_4", {{"KDE_FULL_SESSION", "true"}, {"KDE_SESSION_VERSION", "4"}}, kBureauKde4},
        CasBureau{"kde_complet_version_3", {{"KDE_FULL_SESSION", "true"}, {"KDE_SESSION_VERSION", "3.5"}}, kBureauKde3},
        CasBureau{"gnome_par_son_identifiant", {{"GNOME_DESKTOP_SESSION_ID", "this-is-deprecated"}}, kBureauGnome}),
    [](testing::TestParamInfo<CasBureau> const& info) { return std::string(info.param.nom); });

// A private search path holding stub front-ends and a stub sudo. Each stub appends one
// record to the journal: its name, then its arguments, each on its own line; the
// one-argument front-ends also record the words that a shell makes of that argument.
class DemandeursFactices {
 public:
  // The private folder comes first, so a stub wins over an installed program of the same name. The
  // system folders stay on the path because the stubs call sleep.
  DemandeursFactices() : chemin("PATH", (dossier.path() + "/bin:/usr/bin:/bin").toLocal8Bit()) {
    QDir().mkpath(dossier.filePath("bin"));
    // Always present, so that dropping the credentials through sudo leaves a record instead of
    // running an installed sudo.
    Ajoute("sudo");
  }

  // Lies outside bin, and does not exist until a first stub runs. Its absence therefore proves
  // that nothing was started.
  QString Journal() const { return dossier.filePath("journal"); }

  // A stub that records its call. As a credential drop it is slow: its record comes before
  // the launch's only when the launch waited for it.
  void Ajoute(QString const& nom) {
    // The braces send the whole record through a single redirection. With exactly one argument,
    // eval reads it again as shell text, so quotes are resolved: sudo called with -k alone writes
    // "== sudo", "-k", "-- mots", "-k". With several arguments the part after "-- mots" is left
    // out.
    OutilsTestsNoyau::EcrisScript(dossier.filePath("bin"), nom,
                                  "case \"$1\" in -s|-k) sleep 0.3;; esac\n{ echo \"== " + nom.toUtf8() +
                                      "\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                                      "  if [ \"$#\" -eq 1 ]; then eval \"set -- $1\"; echo '-- mots';"
                                      " for a in \"$@\"; do printf '%s\\n' \"$a\"; done; fi; } >> " +
                                      Journal().toUtf8() + "\n");
  }
  // Installs a front-end that can be found but not started: its interpreter does not exist, so the
  // system refuses to execute it. Rewriting the file that EcrisScript made keeps its permissions.
  // The destructor of fichier flushes and closes it before any launch.
  void AjouteCasse(QString const& nom) {
    OutilsTestsNoyau::EcrisScript(dossier.filePath("bin"), nom, {});
    QFile fichier(dossier.filePath("bin/" + nom));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("#!/chemin/absent/sh\n");
  }
  QString Chemin(QString const& nom) const { return dossier.filePath("bin/" + nom); }

  // Must stay declared before chemin, whose initialiser reads this path: members are initialised
  // in the order of their declaration. In return, PATH is released before the folder is removed.
  QTemporaryDir dossier;

 private:
  VariableTemporaire chemin;
};

// The order of installes is only the order in which the stubs are created, and several cases list
// the expected winner last. When trouve is null, attendu is not read.
struct CasRecherche {
  char const* nom;
  std::vector<std::pair<char const*, char const*>> bureau;
  std::vector<char const*> installes;
  eDemandeurRoot attendu;
  char const* trouve;  // nullptr: nothing is found
};

class RechercheDemandeurTest : public testing::TestWithParam<CasRecherche> {};

TEST_P(RechercheDemandeurTest, TrouveLePremierDeLOrdreDuBureau) {
  CasRecherche const& cas = GetParam();
  Bureau const bureau(cas.bureau);
  DemandeursFactices demandeurs;
  for (char const* nom : cas.installes) {
    demandeurs.Ajoute(nom);
  }
  // A marker that no search can produce, to show that a failed search leaves the caller's text
  // untouched.
  QString chemin = QStringLiteral("inchangé");
  eDemandeurRoot const genre = DonneDemandeurRoot(chemin);
  if (cas.trouve == nullptr) {
    EXPECT_EQ(genre, kDemandeurAucun);
    EXPECT_EQ(chemin, QStringLiteral("inchangé"));
  } else {
    EXPECT_EQ(genre, cas.attendu);
    EXPECT_EQ(chemin, demandeurs.Chemin(cas.trouve));
  }
}

// With all of these installed, the one found is the head of the desktop's order, or nothing when
// that desktop has no search.
std::vector<char const*> const kTous{"gksudo", "gksu", "gtksu", "gnomesu", "kdesu", "kdesudo", "beesu"};

// The same pair of stubs can rank differently by desktop, so each order is probed apart: Gnome
// takes gksudo before kdesu and gnomesu before gtksu, while KDE 4 takes kdesudo first and gksu
// before gksudo. KDE 3 and Unity find nothing even with every stub installed.
INSTANTIATE_TEST_SUITE_P(
    Cas, RechercheDemandeurTest,
    testing::Values(
        CasRecherche{"gnome_gksudo_avant_kdesu",
                     {{"DESKTOP_SESSION", "gnome"}},
                     {"kdesu", "gksudo"},
                     kDemandeurGksudo,
                     "gksudo"},
        CasRecherche{"gnome_gnomesu_avant_gtksu",
                     {{"DESKTOP_SESSION", "gnome"}},
                     {"gtksu", "gnomesu"},
                     kDemandeurGnomesu,
                     "gnomesu"},
        CasRecherche{"kde4_kdesudo",
                     {{"KDE_FULL_SESSION", "true"}, {"KDE_SESSION_VERSION", "4"}},
                     kTous,
                     kDemandeurKdesudo,
                     "kdesudo"},
        CasRecherche{"kde4_gksu_avant_gksudo",
                     {{"KDE_FULL_SESSION", "true"}, {"KDE_SESSION_VERSION", "4"}},
                     {"gksudo", "gksu"},
                     kDemandeurGksu,
                     "gksu"},
        CasRecherche{"aucun_bureau_kdesu", {}, kTous, kDemandeurKdesu, "kdesu"},
        CasRecherche{"autre_bureau_beesu_en_dernier",
                     {{"DESKTOP_SESSION", "default"}, {"DESKTOP", "xfce"}},
                     {"beesu"},
                     kDemandeurBeesu,
                     "beesu"},
        CasRecherche{"kde3_sans_recherche", {{"KDE_FULL_SESSION", "true"}}, kTous, kDemandeurAucun, nullptr},
        CasRecherche{"unity_sans_recherche", {{"DESKTOP_SESSION", "unity"}}, kTous, kDemandeurAucun, nullptr},
        CasRecherche{"rien_d_installe", {}, {}, kDemandeurAucun, nullptr}),
    [](testing::TestParamInfo<CasRecherche> const& info) { return std::string(info.param.nom); });

// Texts that a shell would split, expand or run unless each is quoted whole.
QStringList const kArgumentsHostiles{
    QStringLiteral("/tmp/mise à jour/8.1 \"finale\".maj"), QStringLiteral("l'apostrophe 'et' '\\''"),
    QStringLiteral("$(id) `id` $HOME ; | & * ~"), QStringLiteral("deux\nlignes"), QString()};

// Builds the text that a stub's printf calls leave: {"a", "b"} gives "a\nb\n". A null text gives a
// blank line, as an empty argument does in the journal.
QByteArray Enregistrement(QStringList const& lignes) {
  return (lignes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The expectation is a function, which the lambdas without captures below convert to, so its text
// is built when the test runs.
struct CasLancement {
  char const* nom;
  char const* demandeur;
  // The records expected in the journal: the credential drop, then the launch.
  QByteArray (*attendu)();
};

class LancementEnRootTest : public testing::TestWithParam<CasLancement> {};

TEST_P(LancementEnRootTest, PasseLaCommandeIntacteApresLOubliDesDroits) {
  CasLancement const& cas = GetParam();
  Bureau const bureau({});
  DemandeursFactices demandeurs;
  demandeurs.Ajoute(QString::fromLatin1(cas.demandeur));
  // The program's own path holds a space and an apostrophe, so it needs quoting as much as the
  // arguments do. It must stay equal to the first word of Mots.
  QString const programme = QStringLiteral("/opt/mon programme/tarnel's");

  int const enfant = ExecuteCommandeEnRoot(programme, kArgumentsHostiles);
  // Stops here on failure, because waitpid given 0 or -1 would wait for some other child.
  ASSERT_GT(enfant, 0);
  int statut = -1;
  // The journal is complete only once the child has ended, so this wait must come before the
  // reading.
  ASSERT_EQ(waitpid(enfant, &statut, 0), enfant);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
  EXPECT_EQ(LisFichier(demandeurs.Journal()), cas.attendu());
}

QStringList Mots() {
  return QStringList{QStringLiteral("/opt/mon programme/tarnel's")} + kArgumentsHostiles;
}

// A front-end that takes one command line: the line, then the words the shell makes of it.
QByteArray UneLigne(QString const& nom) {
  QStringList citee;
  // Each word goes between apostrophes, and an apostrophe inside it closes the quotes, is escaped,
  // then opens them again: tarnel's becomes 'tarnel'\''s'. The empty argument becomes '' and so is
  // not lost. The word is taken by value because replace changes it in place.
  for (QString mot : Mots()) {
    citee.append(QLatin1Char('\'') + mot.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\''));
  }
  return Enregistrement(QStringList{"== " + nom, citee.join(QLatin1Char(' ')), QStringLiteral("-- mots")} + Mots());
}

// The drop differs by front-end: kdesu does its own with -s, gksudo and gnomesu go through sudo
// -k, and beesu has none.
INSTANTIATE_TEST_SUITE_P(
    Cas, LancementEnRootTest,
    testing::Values(CasLancement{"kdesu_oubli_par_lui_meme", "kdesu",
                                 [] {
                                   return Enregistrement({"== kdesu", "-s", "-- mots", "-s"}) + UneLigne("kdesu");
                                 }},
                    CasLancement{"gksudo_oubli_par_sudo", "gksudo",
                                 [] {
                                   return Enregistrement({"== sudo", "-k", "-- mots", "-k"}) + UneLigne("gksudo");
                                 }},
                    CasLancement{"beesu_sans_oubli", "beesu", [] { return UneLigne("beesu"); }},
                    CasLancement{"gnomesu_arguments_separes", "gnomesu",
                                 [] {
                                   // gnomesu receives six separate arguments, the program and the
                                   // five hostile texts, so its record has no "-- mots" part.
                                   return Enregistrement({"== sudo", "-k", "-- mots", "-k"}) +
                                          Enregistrement(QStringList{"== gnomesu"} + Mots());
                                 }}),
    [](testing::TestParamInfo<CasLancement> const& info) { return std::string(info.param.nom); });

TEST(RoutinesGeneralesGuiLinux, SansDemandeurOublieQuandMemeEtRepond0) {
  Bureau const bureau({});
  DemandeursFactices demandeurs;
  // The result 0 means that no child was started, so there is nothing to wait for. The journal is
  // read at once although the sudo stub sleeps first, which shows that the call waits for the drop
  // to end.
  EXPECT_EQ(ExecuteCommandeEnRoot(QStringLiteral("/bin/true"), {}), 0);
  EXPECT_EQ(LisFichier(demandeurs.Journal()), Enregistrement({"== sudo", "-k", "-- mots", "-k"}));
  // The ready-made form starts nothing at all when no front-end is found.
  QFile::remove(demandeurs.Journal());
  EXPECT_EQ(ExecuteCommandeEnRoot("/bin/true"), 0);
  EXPECT_FALSE(QFile::exists(demandeurs.Journal()));
}

TEST(RoutinesGeneralesGuiLinux, DemandeurQuiNeDemarrePasFinitLEnfantAvecLeStatut1) {
  Bureau const bureau({});
  DemandeursFactices demandeurs;
  demandeurs.AjouteCasse(QStringLiteral("kdesu"));
  // The parent still gets a child's number when the front-end cannot start. The failure shows only
  // in the exit status, 1, read below.
  int const enfant = ExecuteCommandeEnRoot(QStringLiteral("/bin/true"), {});
  ASSERT_GT(enfant, 0);
  int statut = -1;
  ASSERT_EQ(waitpid(enfant, &statut, 0), enfant);
  EXPECT_TRUE(WIFEXITED(statut));
  EXPECT_EQ(WEXITSTATUS(statut), 1);
}

TEST(RoutinesGeneralesGuiLinux, LigneToutePreteTransmiseTelleQuelle) {
  Bureau const bureau({});
  DemandeursFactices demandeurs;
  demandeurs.Ajoute(QStringLiteral("gksu"));
  int const enfant = ExecuteCommandeEnRoot("/bin/echo 'déjà cité'");
  ASSERT_GT(enfant, 0);
  ASSERT_EQ(waitpid(enfant, nullptr, 0), enfant);
  // The line reaches gksu as one argument with no quotes added. Read by a shell it gives two
  // words, /bin/echo and "déjà cité".
  EXPECT_EQ(LisFichier(demandeurs.Journal()),
            Enregistrement({"== sudo", "-k", "-- mots", "-k", "== gksu", "/bin/echo 'déjà cité'", "-- mots",
                            "/bin/echo", "déjà cité"}));
}

TEST(RoutinesGeneralesGuiLinux, PoliceImposeeParLEnvironnement) {
  {
    // The inner block ends this override before the next one begins, as both act on the same
    // variable. This value is not accepted and the default font comes back, whereas "Sans" below
    // is taken as it is.
    VariableTemporaire const police("ENV_FONT_QUENOR", QByteArray("Cantarell Bold"));
    EXPECT_EQ(DonnePoliceParDefaut(), QStringLiteral("DejaVu Sans Condensed"));
  }
  VariableTemporaire const police("ENV_FONT_QUENOR", QByteArray("Sans"));
  EXPECT_EQ(DonnePoliceParDefaut(), QStringLiteral("Sans"));
}

}  // namespace
