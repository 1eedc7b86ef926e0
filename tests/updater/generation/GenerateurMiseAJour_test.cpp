// Whole runs of "tarnel -g" on small trees: the actions, the report, the exit status,
// and the update read back and replayed onto a copy of the old tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "BsPatch.h"
#include "ControleurMiseAJour.h"
#include "FichierEntier.h"
#include "FormatMiseAJour.h"
#include "OutilsFichiersTest.h"

namespace {

using Action = ControleurMiseAJour::Action;

// The status is -1 for a run that was stopped at the time limit and -2 for one that died by a
// signal, so neither can pass for an exit code. Blank lines are dropped from the output, and line
// indexes count the remaining ones.
struct Resultat {
  int statut = -1;
  QStringList sortie;
  QString erreurs;
};

// Gives bytes that look random but repeat exactly for the same size and seed, by a 32-bit
// xorshift. Two seeds give contents of equal size that differ, which makes a change that the size
// alone does not reveal. The state must not start at 0, since it would stay there; the small seeds
// used here keep it far from that.
QByteArray Contenu(int taille, int graine) {
  QByteArray contenu(taille, Qt::Uninitialized);
  quint32 x = 2463534242u + graine;
  for (char& c : contenu) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return contenu;
}

// What the generator sees of a tree: folders ("/" behind) and regular files with
// their contents, links left out.
QMap<QString, QByteArray> DonneArbre(QString const& racine) {
  QMap<QString, QByteArray> arbre;
  // Hidden brings in names such as ".cache". Without FollowSymlinks the walk does not go down into
  // linked folders, and the links themselves are dropped below.
  QDirIterator parcours(racine, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
  while (parcours.hasNext()) {
    QFileInfo const info(parcours.next());
    if (info.isSymLink()) {
      continue;
    }
    QString const relatif = QDir(racine).relativeFilePath(info.filePath());
    // The final slash keeps a folder and a file of the same name apart: when "devient-fichier/"
    // turns into "devient-fichier", the two maps have different keys.
    arbre.insert(info.isDir() ? relatif + "/" : relatif, info.isDir() ? QByteArray() : LisFichier(info.filePath()));
  }
  return arbre;
}

// Gives each test two empty trees and the steps to use them. A test fills Ancien() and Nouveau(),
// calls Genere() to run the program, then LisMiseAJour() to load the result into the
// ControleurMiseAJour singleton. DonneActions(), TrouveAction() and Rejoue() read that singleton,
// so they describe the last update loaded and not necessarily the last one generated.
class GenerateurTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dossier.isValid());
    // Links in the temporary path are resolved once, so that paths worked out from base as text,
    // such as the relative roots and the expected messages, have a fixed form.
    base = QDir(dossier.path()).canonicalPath();
    QDir(base).mkpath("ancien");
    QDir(base).mkpath("nouveau");
    temporaire = base + "/tmp";
    QDir().mkpath(temporaire);
    // The controller outlives the test, and its actions would otherwise carry over from the test
    // before.
    ControleurMiseAJour::Instance()->actions.clear();
  }

  // Some trees hold names that Qt cannot decode, which its own removal would leave behind.
  void TearDown() override { QProcess::execute("rm", {"-rf", "--", base}); }

  QString Ancien(QString const& relatif = {}) const { return Chemin("ancien", relatif); }
  QString Nouveau(QString const& relatif = {}) const { return Chemin("nouveau", relatif); }
  // The name holds the default versions, so a test that sets other versions has to build the path
  // itself.
  QString Travail() const { return temporaire + "/Maj-8.0-8.1"; }
  QString Chemin(QString const& racine, QString const& relatif) const {
    return relatif.isEmpty() ? base + "/" + racine : base + "/" + racine + "/" + relatif;
  }

  // Writes the description with the keys given over the defaults (a null value leaves the key
  // out) and runs the program. With sousRacine, the generating mode runs with base as "/",
  // and the keys name paths from there.
  Resultat Genere(QMap<QString, QString> const& cles = {}, bool sousRacine = false) {
    // Scripts and exclusions have no default here and stay absent unless a test gives them.
    QMap<QString, QString> valeurs = {
        {"Source/Repertoire", Ancien()},
        {"Destination/Repertoire", Nouveau()},
        {"Source/Version", "8.0"},
        {"Destination/Version", "8.1"},
        {"MAJ/Description", "Mise à jour 8.1"},
        {"MAJ/Donnees", base + "/maj.donnees"},
        {"MAJ/Controle", base + "/maj.controle"},
    };
    // The caller's values replace the defaults of the same key, a null one included: it overwrites
    // the default path and is then skipped when the file is written.
    valeurs.insert(cles);
    QString const description = base + "/description.ini";
    {
      // The inner scope matters: QSettings writes its file at the latest when it is destroyed,
      // which must come before raw lines are appended and before the program starts.
      QSettings ecriture(description, QSettings::IniFormat);
      // A test may call this method several times on the same file, and keys of the earlier call
      // would still be there.
      ecriture.clear();
      for (auto it = valeurs.cbegin(); it != valeurs.cend(); ++it) {
        if (!it.value().isNull()) {
          ecriture.setValue(it.key(), it.value());
        }
      }
    }
    // These bytes skip QSettings, which would put quotes around a value with a comma. This is how
    // a test gets a description as a person might type it.
    if (!ajoutDescription.isEmpty()) {
      QFile fin(description);
      EXPECT_TRUE(fin.open(QIODevice::Append) && fin.write(ajoutDescription) == ajoutDescription.size());
    }
    QProcess programme;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // Under the changed root the folder must be named as the child sees it: base + "/tmp" becomes
    // "/tmp".
    environnement.insert("TMPDIR", sousRacine ? "/" + QDir(base).relativeFilePath(temporaire) : temporaire);
    programme.setProcessEnvironment(environnement);
    QStringList const arguments = {TARNEL_PROGRAMME, "-g",
                                   descriptionDonnee.isEmpty() ? description : descriptionDonnee};
    // In this mode neither lanceur nor descriptionDonnee is used; the helper gets the folder to
    // take as root and the description's path seen from there.
    if (sousRacine) {
      programme.start(TARNEL_AIDE_SOUS_RACINE, {base, "/" + QDir(base).relativeFilePath(description)});
    } else {
      // The launcher goes in front of the whole command. With {"taskset", "-c", "0"} the child
      // runs as taskset -c 0, then the program, "-g" and the description; without a launcher the
      // program is started directly.
      programme.start(lanceur.isEmpty() ? arguments.first() : lanceur.first(),
                      lanceur.isEmpty() ? arguments.mid(1) : lanceur.mid(1) + arguments);
    }
    Resultat resultat;
    // A run that hangs is killed and reported with the initial status -1, which differs from the 0
    // or 1 that the tests expect.
    if (!programme.waitForFinished(120000)) {
      programme.kill();
      programme.waitForFinished();
      return resultat;
    }
    resultat.statut = programme.exitStatus() == QProcess::NormalExit ? programme.exitCode() : -2;
    resultat.sortie = QString::fromLocal8Bit(programme.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    resultat.erreurs = QString::fromLocal8Bit(programme.readAllStandardError());
    return resultat;
  }

  // Reads the control and data files back into the controller.
  bool LisMiseAJour() {
    QByteArray const controle = LisFichier(base + "/maj.controle");
    QByteArray const donnees = LisFichier(base + "/maj.donnees");
    // The body starts after the length field, so a file too short to hold that field is turned
    // away before it is cut.
    if (controle.size() < FormatMiseAJour::kTailleLongueurControle) {
      return false;
    }
    ControleurMiseAJour* controleur = ControleurMiseAJour::Instance();
    // Makes sure that the actions seen afterwards come from this reading alone.
    controleur->actions.clear();
    return controleur->LisBlocs(FormatMiseAJour::DonneCorpsControle(controle), donnees);
  }

  // Applies the actions read back onto a copy of the old tree, as the worker does.
  QString Rejoue() {
    QString const copie = base + "/rejoue";
    // The copy must not exist yet: cp would then put the old tree inside it instead. A test can
    // thus replay once.
    EXPECT_EQ(QProcess::execute("cp", {"-a", "--", Ancien(), copie}), 0);
    QByteArray const donnees = LisFichier(base + "/maj.donnees");
    std::atomic<bool> const sansAnnulation = false;
    // The order of the block is part of what is tested. When a folder becomes a file, its contents
    // and then the folder must be gone before the file of that name is created.
    for (Action const& action : ControleurMiseAJour::Instance()->actions) {
      QString const chemin = copie + "/" + QString(action.nom);
      QString const patch = base + "/patch.diff";
      EcrisFichier(patch, donnees.mid(action.positionPatch, action.taillePatch));
      // A new file is patched from the empty file, while a changed one is patched in place, with
      // the same path as old and new.
      QByteArray const ancien = action.type == Action::kCreeFichier ? QByteArray(kCheminFichierVide) : chemin.toUtf8();
      QByteArray const nouveau = chemin.toUtf8();
      QByteArray const cheminPatch = patch.toUtf8();
      auto applique = [&] {
        return AppliqueBsPatch(ancien.constData(), nouveau.constData(), cheminPatch.constData(), sansAnnulation,
                               [](qint64) {});
      };
      switch (action.type) {
        case Action::kDetruitFichier:
          EXPECT_TRUE(QFile::remove(chemin)) << chemin.toStdString();
          break;
        case Action::kDetruitRepertoire:
          EXPECT_TRUE(QDir(chemin).removeRecursively()) << chemin.toStdString();
          break;
        case Action::kDifference:
          // Checked before the patch is applied, since the file is replaced by its new version
          // just after.
          EXPECT_EQ(LisFichier(chemin).size(), action.tailleInitiale);
          EXPECT_EQ(applique(), kBsPatchReussi) << chemin.toStdString();
          break;
        case Action::kCreeRepertoire:
          EXPECT_TRUE(QDir().mkpath(chemin));
          break;
        case Action::kCreeFichier:
          QDir().mkpath(QFileInfo(chemin).absolutePath());
          EXPECT_EQ(applique(), kBsPatchReussi) << chemin.toStdString();
          // A value of 0 means that the action carries no permissions, and the file keeps those it
          // was created with.
          if (action.permissions != 0) {
            QFile::setPermissions(chemin, QFile::Permissions::fromInt(action.permissions));
          }
          break;
        default:
          ADD_FAILURE() << "kind " << action.type;
      }
      EXPECT_EQ(LisFichier(chemin).size(), action.tailleFinale) << chemin.toStdString();
    }
    return copie;
  }

  // "kind name" of each action read back, in block order.
  QStringList DonneActions() const {
    QStringList resultat;
    for (Action const& action : ControleurMiseAJour::Instance()->actions) {
      resultat << QString::number(action.type) + " " + QString(action.nom);
    }
    return resultat;
  }

  // Gives the first action with exactly this name, or nullptr; a folder must be asked for with its
  // final slash, as in "neuf/". The pointer leads into the controller's own list and is no longer
  // valid once the actions are cleared or read again.
  Action const* TrouveAction(QString const& nom) const {
    for (Action const& action : ControleurMiseAJour::Instance()->actions) {
      if (QString(action.nom) == nom) {
        return &action;
      }
    }
    return nullptr;
  }

  QTemporaryDir dossier;
  QString base;
  // The child's temporary folder, which holds the work folder.
  QString temporaire;
  // The program and arguments that start the generator, when it runs as another user.
  QStringList lanceur;
  // Lines added as typed at the end of the description written.
  QByteArray ajoutDescription;
  // The description file given to the program in place of the one written.
  QString descriptionDonnee;
};

// Runs a command as another user than ours, without its groups.
int ExecuteEnTantQue(int utilisateur, QStringList const& commande) {
  QString const identite = QString::number(utilisateur);
  // Changing user and dropping groups needs privileges, so the tests that use this expect to run
  // as root; otherwise the command returns a non-zero status.
  return QProcess::execute("setpriv",
                           QStringList{"--reuid=" + identite, "--regid=" + identite, "--clear-groups"} + commande);
}

}  // namespace

// Puts one example of each change into a pair of trees, checks the actions one by one, then
// replays them and compares the result with the new tree. Two files must give no action: "garde",
// which is identical, and "droits", whose mode alone differs.
TEST_F(GenerateurTest, EveryKindOfChangeReplaysOntoTheOldTree) {
  EcrisFichier(Ancien("garde"), "inchangé");
  EcrisFichier(Ancien("change.bin"), Contenu(20000, 1));
  // The two versions have the same length and differ in the last letter, so a comparison by size
  // would miss the change.
  EcrisFichier(Ancien("meme-taille"), "abcdef");
  EcrisFichier(Ancien("disparait"), "au revoir");
  EcrisFichier(Ancien("parti/dedans"), "x");
  EcrisFichier(Ancien(".cache"), "ancien");
  EcrisFichier(Ancien("droits"), "pareil");
  EcrisFichier(Ancien("devient-dossier"), "fichier");
  EcrisFichier(Ancien("devient-fichier/f"), "dossier");
  // "Readme" becomes "readme" in the new tree: names are compared with their case, which gives a
  // deletion and a creation. The test needs a file system that tells the two apart.
  EcrisFichier(Ancien("Readme"), "majuscule");
  EcrisFichier(Ancien("sous/dossier/profond"), Contenu(5000, 2));

  EcrisFichier(Nouveau("garde"), "inchangé");
  QByteArray change = Contenu(20000, 1);
  // Replaces 100 bytes by 100 others, so the length stays at 20000 until the three letters
  // appended next bring it to 20003.
  change.replace(5000, 100, QByteArray(100, 'z'));
  change.append("fin");
  EcrisFichier(Nouveau("change.bin"), change);
  EcrisFichier(Nouveau("meme-taille"), "abcdeF");
  EcrisFichier(Nouveau(".cache"), "nouveau");
  EcrisFichier(Nouveau("droits"), "pareil");
  QFile::setPermissions(Nouveau("droits"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ExeUser);
  EcrisFichier(Nouveau("devient-dossier/g"), "dossier");
  EcrisFichier(Nouveau("devient-fichier"), "fichier");
  EcrisFichier(Nouveau("readme"), "minuscule");
  EcrisFichier(Nouveau("sous/dossier/profond"), Contenu(5000, 3));
  EcrisFichier(Nouveau("neuf/n"), "neuf");
  EcrisFichier(Nouveau("vide"), "");
  EcrisFichier(Nouveau("outil"), "#!/bin/sh\n");
  // Qt reports the rights of the owner and those of the current user as separate flags. The test
  // owns the file, so both sets are listed, and the whole value is compared with the one in the
  // action.
  QFile::Permissions const droitsOutil = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                         QFile::WriteUser | QFile::ExeUser | QFile::ReadOther | QFile::ExeOther;
  QFile::setPermissions(Nouveau("outil"), droitsOutil);
  QDir().mkpath(Nouveau("dossier-vide"));
  EcrisFichier(base + "/pre.sh", "#!/bin/sh\necho pré\n");

  // A leftover of an earlier run in the work folder is removed.
  EcrisFichier(Travail() + "/reste", "ancien");

  // An empty key means no script.
  Resultat const resultat = Genere({{"Scripts/Pre", base + "/pre.sh"}, {"Scripts/Post", ""}});
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  EXPECT_FALSE(QFile::exists(Travail() + "/reste"));
  EXPECT_TRUE(QFile::exists(Travail() + "/change.bin.bsdiff"));
  EXPECT_TRUE(QFile::exists(Travail() + "/sous/dossier/profond.bsdiff"));
  EXPECT_EQ(QFileInfo(Travail() + "/disparait.bsdiff").size(), 0);
  // Progress lines only, each against the 20 pairs handed to the map step.
  QStringList const progression = resultat.erreurs.split('\n', Qt::SkipEmptyParts);
  EXPECT_FALSE(progression.isEmpty());
  // The 20 is the number of actions expected below: 5 deleted files, 2 deleted folders, 4
  // differences, 3 new folders and 5 + 1 new files, the empty one included. Files without a change
  // are not counted.
  QRegularExpression const ligneProgression(R"(^GenerateurMiseAJour::PriseProgression\( \d+ / 20 \)$)");
  for (QString const& ligne : progression) {
    EXPECT_TRUE(ligneProgression.match(ligne).hasMatch()) << ligne.toStdString();
  }

  ASSERT_TRUE(LisMiseAJour());
  ControleurMiseAJour const* controleur = ControleurMiseAJour::Instance();
  EXPECT_EQ(QString(controleur->description), QString("Mise à jour 8.1"));
  EXPECT_EQ(QString(controleur->scriptPre), QString("#!/bin/sh\necho pré\n"));
  EXPECT_TRUE(QString(controleur->scriptPost).isEmpty());

  QStringList actions = DonneActions();
  // Kinds in order; inside a kind, by patch length, so compare sorted names.
  QStringList attendu = {"1 Readme",
                         "1 devient-dossier",
                         "1 disparait",
                         "1 parti/dedans",
                         "1 devient-fichier/f",
                         "2 parti/",
                         "2 devient-fichier/",
                         "3 .cache",
                         "3 change.bin",
                         "3 meme-taille",
                         "3 sous/dossier/profond",
                         "4 devient-dossier/",
                         "4 neuf/",
                         "4 dossier-vide/",
                         "5 devient-dossier/g",
                         "5 devient-fichier",
                         "5 neuf/n",
                         "5 outil",
                         "5 readme",
                         "5 vide"};
  std::sort(actions.begin(), actions.end());
  std::sort(attendu.begin(), attendu.end());
  EXPECT_EQ(actions, attendu);
  // Sorting the names above hides the order of the block, so the rule that kinds do not decrease
  // is checked on the list itself.
  int typePrecedent = 0;
  for (Action const& action : controleur->actions) {
    EXPECT_GE(action.type, typePrecedent);
    typePrecedent = action.type;
  }

  Action const* changement = TrouveAction("change.bin");
  ASSERT_NE(changement, nullptr);
  EXPECT_EQ(changement->tailleInitiale, 20000);
  EXPECT_EQ(changement->tailleFinale, 20003);
  EXPECT_GT(changement->taillePatch, 0);
  Action const* outil = TrouveAction("outil");
  ASSERT_NE(outil, nullptr);
  EXPECT_EQ(outil->permissions, droitsOutil.toInt());
  EXPECT_EQ(outil->tailleInitiale, 0);
  Action const* vide = TrouveAction("vide");
  ASSERT_NE(vide, nullptr);
  EXPECT_EQ(vide->tailleFinale, 0);
  // Even an empty new file has a patch, because the applier creates it by patching the empty file.
  EXPECT_GT(vide->taillePatch, 0);
  Action const* disparu = TrouveAction("disparait");
  ASSERT_NE(disparu, nullptr);
  EXPECT_EQ(disparu->taillePatch, 0);
  // A deletion keeps the size of the old file, here the 9 bytes of "au revoir", although it has no
  // patch.
  EXPECT_EQ(disparu->tailleInitiale, 9);
  Action const* dossierNeuf = TrouveAction("neuf/");
  ASSERT_NE(dossierNeuf, nullptr);
  EXPECT_EQ(dossierNeuf->permissions, 0);

  // One row per action between the header block and the closing separator.
  EXPECT_EQ(resultat.sortie.size(), 5 + attendu.size() + 5 + 1);
  EXPECT_TRUE(resultat.sortie.filter("| Difference ").size() == 4);

  QString const rejoue = Rejoue();
  QMap<QString, QByteArray> const obtenu = DonneArbre(rejoue);
  // Compares names, folders and contents. Modes are not in these maps, which is why the one of
  // "outil" is checked separately.
  EXPECT_EQ(obtenu, DonneArbre(Nouveau()));
  EXPECT_EQ(QFileInfo(rejoue + "/outil").permissions(), droitsOutil);
}

// The patches run on every core, the longest first, and come out in any order; the update is
// byte for byte the one that a single core gives, also where kinds and patch lengths tie (the
// deletions, the folders, the equal small files).
TEST_F(GenerateurTest, TheUpdateIsTheSameOnOneCoreAndOnEvery) {
  // Each turn gives five actions: a deleted file, a deleted folder, a new folder, a new file and a
  // changed file. With "grand" added, 40 turns make the 201 actions counted below. The changed
  // files have four sizes, 1000, 4000, 7000 and 10000 bytes, ten of each, so that many entries
  // compete for the same place in the order.
  for (int i = 0; i < 40; ++i) {
    QString const dossier = QStringLiteral("d%1/").arg(i % 5);
    EcrisFichier(Ancien(dossier + QStringLiteral("part%1").arg(i)), "ancien");
    QDir().mkpath(Ancien(QStringLiteral("vieux%1").arg(i)));
    QDir().mkpath(Nouveau(QStringLiteral("neuf%1").arg(i)));
    EcrisFichier(Nouveau(dossier + QStringLiteral("vient%1").arg(i)), "pareil");
    EcrisFichier(Ancien(dossier + QStringLiteral("change%1").arg(i)), Contenu(1000 + 3000 * (i % 4), i));
    EcrisFichier(Nouveau(dossier + QStringLiteral("change%1").arg(i)), Contenu(1000 + 3000 * (i % 4), i + 1));
  }
  // A pair of 4 MiB takes much longer than the others, so on several cores it is likely to finish
  // after patches that were started later.
  EcrisFichier(Ancien("grand"), Contenu(4 << 20, 7));
  EcrisFichier(Nouveau("grand"), Contenu(4 << 20, 8));
  QByteArray controle[2];
  QByteArray donnees[2];
  for (int cas = 0; cas < 2; ++cas) {
    // The first pass is tied to one core and the second is free to use them all. Both write the
    // same two output files, so the bytes are kept in memory before the next pass.
    lanceur = cas == 0 ? QStringList{"taskset", "-c", "0"} : QStringList{};
    Resultat const resultat = Genere();
    ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
    controle[cas] = LisFichier(base + "/maj.controle");
    donnees[cas] = LisFichier(base + "/maj.donnees");
  }
  lanceur.clear();
  ASSERT_TRUE(LisMiseAJour());
  EXPECT_EQ(ControleurMiseAJour::Instance()->actions.size(), 201u);
  // The comparison is done inside EXPECT_TRUE, so a failure prints a single false and not
  // megabytes of binary data.
  EXPECT_TRUE(controle[0] == controle[1]);
  EXPECT_TRUE(donnees[0] == donnees[1]);
}

// Each file read waits with its folder open: on a tree of one file per folder, the reads
// handed to the pool stay within the descriptors the process may hold, however few.
TEST_F(GenerateurTest, ATreeOfOneFilePerFolderStaysWithinFewDescriptors) {
  // 600 folders held open at once would go far beyond the limit of 128 descriptors set below. One
  // file in a hundred changes, numbers 0, 100 and so on up to 500, which gives the 6 actions
  // expected.
  constexpr int kDossiers = 600;
  for (int i = 0; i < kDossiers; ++i) {
    QString const fichier = QStringLiteral("d%1/f").arg(i);
    EcrisFichier(Ancien(fichier), "ancien");
    EcrisFichier(Nouveau(fichier), i % 100 == 0 ? "nouveau" : "ancien");
  }
  lanceur = {"prlimit", "--nofile=128", "--"};
  Resultat const resultat = Genere();
  lanceur.clear();
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  ASSERT_TRUE(LisMiseAJour());
  EXPECT_EQ(ControleurMiseAJour::Instance()->actions.size(), size_t(kDossiers / 100));
}

TEST_F(GenerateurTest, RootsGivenWithAFinalSlashOrRelativeGiveTheSameUpdate) {
  EcrisFichier(Ancien("sous/change"), Contenu(3000, 1));
  EcrisFichier(Nouveau("sous/change"), Contenu(3000, 2));
  EcrisFichier(Nouveau("sous/neuf"), "neuf");
  QStringList const attendu = {"3 sous/change", "5 sous/neuf"};
  // Each case names the same two trees in another way. The relative form is worked out from the
  // test's working directory, which the child inherits because Genere() sets none.
  struct Cas {
    char const* nom;
    QString source;
    QString destination;
  } const cas[] = {
      {"final slash", Ancien() + "/", Nouveau() + "//"},
      {"relative", QDir::current().relativeFilePath(Ancien()), QDir::current().relativeFilePath(Nouveau())},
      {"dot components", Ancien() + "/./", Nouveau() + "/../nouveau"},
      // The system takes ".." after a link from the link's target: cleaning the text
      // would name the decoy beside the link instead.
      {"a link before ..", Ancien(), base + "/x/lien/../nouveau"}};
  // Cleaning "x/lien/../nouveau" as text gives "x/nouveau", which holds this decoy. The system
  // goes through the link to "cible/sous", up to "cible", and from there through a second link to
  // the real new tree. If the decoy were scanned, the actions would name "leurre".
  EcrisFichier(base + "/x/nouveau/leurre", "leurre");
  QDir().mkpath(base + "/cible/sous");
  ASSERT_TRUE(QFile::link(base + "/cible/sous", base + "/x/lien"));
  ASSERT_TRUE(QFile::link(Nouveau(), base + "/cible/nouveau"));
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    Resultat const resultat = Genere({{"Source/Repertoire", c.source}, {"Destination/Repertoire", c.destination}});
    ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
    ASSERT_TRUE(LisMiseAJour());
    QStringList actions = DonneActions();
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(actions, attendu);
    // The patch file is placed by its path relative to the root, so the spelling of the root must
    // not show in it.
    EXPECT_TRUE(QFile::exists(Travail() + "/sous/change.bsdiff"));
  }
}

TEST_F(GenerateurTest, IdenticalTreesGiveTheEmptyReport) {
  EcrisFichier(Ancien("a/b"), "même");
  EcrisFichier(Nouveau("a/b"), "même");
  Resultat const resultat = Genere();
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  QString const separateur = "+--------+---------+-----------------+-----------------+-----------------+-------------+";
  // Five header lines and the closing separator make six. With no row between them, the last two
  // lines are the same separator.
  ASSERT_EQ(resultat.sortie.size(), 6);
  EXPECT_EQ(resultat.sortie[0], separateur);
  EXPECT_EQ(resultat.sortie[2],
            "| Action | Fichier | Taille initiale | Taille finale   | Taille patch    | Compression |");
  EXPECT_EQ(resultat.sortie[4], separateur);
  EXPECT_EQ(resultat.sortie[5], separateur);
  // No action needs data, yet both output files are expected: the data file is empty and the
  // control file still exists.
  EXPECT_TRUE(LisFichier(base + "/maj.donnees").isEmpty());
  EXPECT_TRUE(QFile::exists(base + "/maj.controle"));
}

TEST_F(GenerateurTest, MissingRootStopsWithItsMessage) {
  struct Cas {
    char const* cle;
    char const* message;
  } const cas[] = {{"Source/Repertoire", "Dossier source introuvable : "},
                   {"Destination/Repertoire", "Dossier destination introuvable : "}};
  for (Cas const& c : cas) {
    QString const absent = base + "/absent";
    // One root is replaced at a time, the other keeps its default and exists, so the message can
    // come from the replaced key alone.
    Resultat const resultat = Genere({{c.cle, absent}});
    EXPECT_EQ(resultat.statut, 1) << c.cle;
    EXPECT_EQ(resultat.erreurs.trimmed(), QString(c.message) + "\"" + absent + "\"");
    EXPECT_TRUE(resultat.sortie.isEmpty());
    EXPECT_FALSE(QFile::exists(base + "/maj.controle"));
    EXPECT_FALSE(QFile::exists(Travail()));
  }
  // A missing description file is named as such, not taken for a description without roots.
  QProcess programme;
  programme.start(TARNEL_PROGRAMME, {"-g", base + "/pas-de-description.ini"});
  ASSERT_TRUE(programme.waitForFinished(60000));
  EXPECT_EQ(programme.exitCode(), 1);
  EXPECT_EQ(QString::fromLocal8Bit(programme.readAllStandardError()).trimmed(),
            "Fichier de description introuvable : \"" + base + "/pas-de-description.ini\"");
}

// A slip in the description, or a tree that the generator cannot read whole, would give a
// wrong update or fail once the work is done: each stops the generator first, with one line
// naming what is wrong, and nothing is written. Root reads everything, so the unreadable
// cases run as an ordinary user.
TEST_F(GenerateurTest, MistakenInputStopsBeforeAnyWork) {
  constexpr int kMoi = 65533;
  // QTemporaryDir gives its folder to its owner alone. The cases run as kMoi must be able to pass
  // through it and to create a work folder in the temporary one, otherwise they would fail for a
  // reason other than the one tested.
  ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(temporaire).constData(), 01777), 0);
  QString const sorties = base + "/sorties";
  QString const controle = sorties + "/maj.controle";
  QString const donnees = sorties + "/maj.donnees";
  // ASSERT needs a function that returns nothing, and on failure it leaves just this lambda: the
  // case goes on, with the failure recorded.
  auto const metsDroits = [](QString const& chemin, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), mode), 0) << chemin.toStdString();
  };
  // The names go straight to the system as bytes, since a QString cannot carry a lone 0xE9 to a
  // UTF-8 file name. If creat() fails, its -1 makes close() fail as well, so one check covers both
  // calls.
  auto const creeNomBrut = [](QString const& dossier, QByteArray const& nom, bool repertoire) {
    QByteArray const chemin = QFile::encodeName(dossier) + "/" + nom;
    ASSERT_EQ(repertoire ? ::mkdir(chemin.constData(), 0755) : ::close(::creat(chemin.constData(), 0644)), 0);
  };
  QString const script = base + "/script.sh";
  QString const liste = "mettez-la entre guillemets doubles";

  // One mistaken input. "prepare" may be empty; it runs after the usual trees are made and damages
  // them. "ordinaire" runs the program as kMoi instead of the test's own user. "message" must be
  // the whole of the error output, and the last two fields feed the fixture members that alter or
  // replace the description.
  struct Cas {
    char const* quoi;
    std::function<void()> prepare;
    QMap<QString, QString> cles;
    bool ordinaire;
    QString message;
    QByteArray ajout = {};
    QString descriptionDonnee = {};
  } const cas[] = {
      // The description file.
      {"a missing description",
       {},
       {},
       false,
       "Fichier de description introuvable : \"" + base + "/absente.ini\"",
       {},
       base + "/absente.ini"},
      {"a folder as the description",
       [&] { QDir().mkpath(base + "/dossier.ini"); },
       {},
       false,
       "Fichier de description illisible : \"" + base + "/dossier.ini\"",
       {},
       base + "/dossier.ini"},
      {"an unreadable description",
       [&] {
         EcrisFichier(base + "/illisible.ini", "[Source]\nRepertoire=" + Ancien().toUtf8() + "\n");
         metsDroits(base + "/illisible.ini", 0);
       },
       {},
       true,
       "Fichier de description illisible : \"" + base + "/illisible.ini\"",
       {},
       base + "/illisible.ini"},
      // Its text: Qt reads an unquoted comma as a list, whose text is empty.
      {"an unquoted comma in the description",
       {},
       {{"MAJ/Description", QString()}},
       false,
       "Valeur lue comme une liste (MAJ/Description) : " + liste,
       "[MAJ]\nDescription=Calvoria 8.1 : aide revue, dictionnaire enrichi\n"},
      {"an unquoted comma in an exclusion",
       {},
       {},
       false,
       "Valeur lue comme une liste (Source/Exclusion) : " + liste,
       "[Source]\nExclusion=docs/a, docs/b\n"},
      // The roots.
      {"a file as the source root",
       [&] { EcrisFichier(base + "/racine", "x"); },
       {{"Source/Repertoire", base + "/racine"}},
       false,
       "Dossier source introuvable : \"" + base + "/racine\""},
      {"a file as the destination root",
       [&] { EcrisFichier(base + "/racine", "x"); },
       {{"Destination/Repertoire", base + "/racine"}},
       false,
       "Dossier destination introuvable : \"" + base + "/racine\""},
      {"a root that cannot be listed",
       [&] { metsDroits(Ancien(), 0); },
       {},
       true,
       "Dossier illisible : \"" + Ancien() + "\""},
      {"a root in a folder that cannot be entered",
       [&] {
         EcrisFichier(base + "/ferme/nouveau/f", "nouveau");
         // The folder belongs to the test's user and is closed to others, so kMoi cannot even look
         // up the root inside it. The message expected is about reading, not about a missing
         // folder.
         metsDroits(base + "/ferme", 0700);
       },
       {{"Destination/Repertoire", base + "/ferme/nouveau"}},
       true,
       "Dossier illisible : \"" + base + "/ferme/nouveau\""},
      // The outputs.
      {"no control file", {}, {{"MAJ/Controle", QString()}}, false, "Clé absente de la description : MAJ/Controle"},
      {"an empty data file", {}, {{"MAJ/Donnees", ""}}, false, "Clé absente de la description : MAJ/Donnees"},
      {"one file for both",
       {},
       {{"MAJ/Donnees", controle}},
       false,
       "Echec d'ecriture du fichier : \"" + controle + "\""},
      {"one file for both, named through a link",
       [&] { ASSERT_TRUE(QFile::link(sorties, base + "/lien-sorties")); },
       {{"MAJ/Donnees", base + "/lien-sorties/./maj.controle"}},
       false,
       "Echec d'ecriture du fichier : \"" + controle + "\""},
      {"a folder as the data file",
       [&] { QDir().mkpath(donnees); },
       {},
       false,
       "Echec d'ecriture du fichier : \"" + donnees + "\""},
      {"a control file in a folder the user cannot write",
       {},
       {{"MAJ/Controle", base + "/maj.controle"}},
       true,
       "Echec d'ecriture du fichier : \"" + base + "/maj.controle\""},
      // The scripts: looked at without being opened, then read whole.
      {"a missing post-script",
       {},
       {{"Scripts/Post", base + "/absent.sh"}},
       false,
       "Script introuvable (Scripts/Post) : \"" + base + "/absent.sh\""},
      {"a folder as the pre-script",
       [&] { QDir().mkpath(script); },
       {{"Scripts/Pre", script}},
       false,
       "Script introuvable (Scripts/Pre) : \"" + script + "\""},
      {"a FIFO as the pre-script",
       [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(script).constData(), 0644), 0); },
       {{"Scripts/Pre", script}},
       false,
       "Script introuvable (Scripts/Pre) : \"" + script + "\""},
      {"a device as the post-script",
       [&] { ASSERT_EQ(::mknod(QFile::encodeName(script).constData(), S_IFCHR | 0644, makedev(1, 3)), 0); },
       {{"Scripts/Post", script}},
       false,
       "Script introuvable (Scripts/Post) : \"" + script + "\""},
      {"an unreadable post-script",
       [&] {
         EcrisFichier(script, "#!/bin/sh\n");
         metsDroits(script, 0);
       },
       {{"Scripts/Post", script}},
       true,
       "Script illisible (Scripts/Post) : \"" + script + "\""},
      // The trees: every folder listed and entered, every file read, every name decoded.
      {"a sub-folder that cannot be listed",
       [&] {
         EcrisFichier(Nouveau("sous/g"), "g");
         // The folder belongs to the test's user, so the last digit applies to kMoi: 0 gives no
         // listing.
         metsDroits(Nouveau("sous"), 0300);
       },
       {},
       true,
       "Dossier illisible : \"" + Nouveau("sous") + "\""},
      {"a sub-folder that cannot be entered",
       [&] {
         EcrisFichier(Ancien("sous/g"), "g");
         // The last digit 4 lets kMoi list the names but not reach what they name, so a check of
         // the listing alone would not notice.
         metsDroits(Ancien("sous"), 0444);
       },
       {},
       true,
       "Dossier illisible : \"" + Ancien("sous") + "\""},
      {"a file that cannot be read",
       [&] {
         EcrisFichier(Ancien("secret"), "s");
         metsDroits(Ancien("secret"), 0);
       },
       {},
       true,
       "Fichier illisible : \"" + Ancien("secret") + "\""},
      // The files are read on several threads: the failure named is still the first one met
      // in the order of the walk, here behind files that take longer to read, with later
      // files, a later folder and the other tree failing too.
      {"the first of several failures",
       [&] {
         // Seventy files of 256 KiB come before "h-secret" in name order; the two-digit numbers
         // keep them from "g00" to "g69". While they are being read, the quick failures behind
         // them, 100 files under "z", the folder "z/y" and "secret" in the new tree, may be found
         // first, yet the message must name "h-secret".
         for (int i = 0; i < 70; ++i) {
           EcrisFichier(Ancien(QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0'))), Contenu(256 << 10, i));
         }
         EcrisFichier(Ancien("h-secret"), "s");
         metsDroits(Ancien("h-secret"), 0);
         for (int i = 0; i < 100; ++i) {
           EcrisFichier(Ancien(QStringLiteral("z/secret%1").arg(i)), "s");
           metsDroits(Ancien(QStringLiteral("z/secret%1").arg(i)), 0);
         }
         EcrisFichier(Ancien("z/y/g"), "g");
         metsDroits(Ancien("z/y"), 0300);
         EcrisFichier(Nouveau("secret"), "s");
         metsDroits(Nouveau("secret"), 0);
       },
       {},
       true,
       "Fichier illisible : \"" + Ancien("h-secret") + "\""},
      {"a file name that is not UTF-8",
       [&] { creeNomBrut(Nouveau(), "caf\xE9.txt", false); },
       {},
       false,
       "Nom de fichier illisible : \"" + Nouveau() + "/caf\\xE9.txt\""},
      {"a folder name that is not UTF-8",
       [&] { creeNomBrut(Ancien(), "r\xE9p", true); },
       {},
       false,
       "Nom de fichier illisible : \"" + Ancien() + "/r\\xE9p\""},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    // Starts each case from nothing. Removal goes through rm because some names left by a case
    // cannot be decoded by Qt. The link to the outputs is removed as a link, without following it.
    ASSERT_EQ(QProcess::execute(
                  "rm", {"-rf", "--", Ancien(), Nouveau(), sorties, temporaire, base + "/ferme", script,
                         base + "/racine", base + "/lien-sorties", base + "/illisible.ini", base + "/dossier.ini"}),
              0);
    // Two small trees with one real change: without the case's own mistake, the run would succeed
    // and write an update.
    EcrisFichier(Ancien("f"), "ancien");
    EcrisFichier(Nouveau("f"), "nouveau");
    QDir().mkpath(temporaire);
    metsDroits(temporaire, 01777);
    QDir().mkpath(sorties);
    metsDroits(sorties, 0777);
    if (un.prepare) {
      un.prepare();
    }
    QMap<QString, QString> cles = {{"MAJ/Controle", controle}, {"MAJ/Donnees", donnees}};
    // A case can replace an output path or, with a null value, drop the key. The case with a comma
    // in the description drops the default key this way, so that the line added by hand is the one
    // read.
    cles.insert(un.cles);
    ajoutDescription = un.ajout;
    descriptionDonnee = un.descriptionDonnee;
    lanceur = un.ordinaire ? QStringList{"setpriv", "--reuid=" + QString::number(kMoi),
                                         "--regid=" + QString::number(kMoi), "--clear-groups"}
                           : QStringList();
    Resultat const resultat = Genere(cles);
    EXPECT_EQ(resultat.statut, 1);
    // Equality, not a search: the error output must be this one line, with no progress line before
    // it, which also shows that the run stopped before the patches.
    EXPECT_EQ(resultat.erreurs.trimmed().toStdString(), un.message.toStdString());
    EXPECT_TRUE(resultat.sortie.isEmpty());
    // Neither output may be left behind, not even empty or under a hidden temporary name, and the
    // next check asks the same of the work folder.
    EXPECT_TRUE(QDir(sorties).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(temporaire).isEmpty());
  }
  ajoutDescription.clear();
  descriptionDonnee.clear();
  lanceur.clear();
}

// Entries left out by their kind stay left out without a message, whatever their names.
TEST_F(GenerateurTest, EntriesLeftOutByTheirKindAreNotRefused) {
  // One ordinary change is present, so the run has an update to give; the entries added around it
  // must not appear in it.
  EcrisFichier(Ancien("f"), "ancien");
  EcrisFichier(Nouveau("f"), "nouveau");
  QByteArray const nouveau = QFile::encodeName(Nouveau());
  ASSERT_EQ(::mkfifo((nouveau + "/tube").constData(), 0644), 0);
  // The name is not valid UTF-8 and would be refused for a regular file. Its kind must therefore
  // be looked at before its name; the links below test the same order.
  ASSERT_EQ(::mkfifo((nouveau + "/tube-\xE9").constData(), 0644), 0);
  ASSERT_EQ(::mknod((nouveau + "/peripherique").constData(), S_IFCHR | 0644, makedev(1, 3)), 0);
  // Binding the socket is what creates its entry in the folder. Closing it does not remove the
  // entry, so the generator meets it as a file of that kind.
  int const prise = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  QByteArray const cheminPrise = nouveau + "/prise";
  // The path must be shorter than the field, not equal to it: the structure starts zeroed, and the
  // byte left over ends the text.
  ASSERT_LT(cheminPrise.size(), qsizetype(sizeof adresse.sun_path));
  std::memcpy(adresse.sun_path, cheminPrise.constData(), cheminPrise.size());
  ASSERT_EQ(::bind(prise, reinterpret_cast<sockaddr const*>(&adresse), sizeof adresse), 0);
  ::close(prise);
  ASSERT_EQ(::symlink("absent", (nouveau + "/casse-\xE9").constData()), 0);
  ASSERT_EQ(::symlink("f", (nouveau + "/lien-\xE9").constData()), 0);
  // This link leads back to the root of the tree that holds it, so a walk that followed it blindly
  // would not end.
  ASSERT_EQ(::symlink(nouveau.constData(), (nouveau + "/boucle-\xE9").constData()), 0);
  Resultat const resultat = Genere();
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  ASSERT_TRUE(LisMiseAJour());
  EXPECT_EQ(DonneActions(), QStringList{"3 f"});
}

// The control block ends a script at its first NUL: such a script would give an update that
// the applier refuses.
TEST_F(GenerateurTest, ScriptHoldingANulByteStopsWithItsMessage) {
  EcrisFichier(Ancien("f"), "ancien");
  EcrisFichier(Nouveau("f"), "nouveau");
  for (char const* cle : {"Scripts/Pre", "Scripts/Post"}) {
    QString const script = base + "/script.sh";
    // The explicit length carries the NUL along: 10 bytes for the first line, 1 for the NUL and 5
    // for "echo" with its line feed make 16. Without it the text would stop after the first line
    // and the script would be acceptable.
    EcrisFichier(script, QByteArray("#!/bin/sh\n\0echo\n", 16));
    Resultat const resultat = Genere({{cle, script}});
    EXPECT_EQ(resultat.statut, 1) << cle;
    EXPECT_EQ(resultat.erreurs.trimmed(), "Script contenant un octet nul : \"" + script + "\"") << cle;
    EXPECT_TRUE(resultat.sortie.isEmpty());
    EXPECT_FALSE(QFile::exists(base + "/maj.controle"));
  }
}

// A name is written in CP1252: one that does not come back unchanged would be another
// file's ("ł" and "ś" both become one byte) or one that the applier cannot find.
TEST_F(GenerateurTest, NamesThatCp1252CannotCarryStopTheGenerator) {
  struct Cas {
    char const* quoi;
    QStringList anciens;
    QStringList nouveaux;
    // The name expected in the message. Left empty, it makes the check accept any name, since the
    // text searched for then ends at the opening quote; this suits the case where either of two
    // files may be named.
    QString refuse;
  } const cas[] = {
      {"a new file", {}, {"ł.txt"}, "ł.txt"},
      {"another new file", {}, {"ś.txt"}, "ś.txt"},
      {"two names that would become one", {}, {"ł.txt", "ś.txt"}, {}},
      {"a decomposed accent", {}, {"e\u0301te\u0301.txt"}, "e\u0301te\u0301.txt"},
      {"a deleted file", {"dossier/ł.txt"}, {}, "dossier/ł.txt"},
      {"a new folder", {}, {"ł/f"}, {}},
      {"a precomposed accent", {}, {"été.txt"}, {}},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    // The checks below look for files that must not exist, so the work folder, the trees and the
    // control file of the previous case have to go first.
    QDir(Travail()).removeRecursively();
    for (QString const& racine : {Ancien(), Nouveau()}) {
      QDir(racine).removeRecursively();
      QDir().mkpath(racine);
    }
    QFile::remove(base + "/maj.controle");
    for (QString const& nom : un.anciens) {
      EcrisFichier(Ancien(nom), "ancien");
    }
    for (QString const& nom : un.nouveaux) {
      EcrisFichier(Nouveau(nom), "nouveau");
    }
    // The one case that must succeed is recognised by its label, so changing that text changes
    // what the case expects. A precomposed "é" has a byte of its own in CP1252, while the
    // combining accent of the decomposed form has none.
    bool const transportable = QString(un.quoi) == "a precomposed accent";
    Resultat const resultat = Genere();
    if (transportable) {
      ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
      ASSERT_TRUE(LisMiseAJour());
      EXPECT_EQ(DonneActions(), QStringList{"5 été.txt"});
      continue;
    }
    EXPECT_EQ(resultat.statut, 1);
    EXPECT_TRUE(resultat.erreurs.contains("Nom de fichier impossible en CP1252 : \"" + un.refuse))
        << resultat.erreurs.toStdString();
    EXPECT_TRUE(resultat.sortie.isEmpty());
    EXPECT_FALSE(QFile::exists(base + "/maj.controle"));
    EXPECT_FALSE(QFileInfo(Travail()).exists());
  }
}

// The temporary folder is shared: another local user may have planted a link or a file
// under the work folder's name before the run.
TEST_F(GenerateurTest, WorkFolderPlantedByAnotherUser) {
  constexpr int kAutre = 65534;
  constexpr int kMoi = 65533;
  EcrisFichier(Ancien("f"), "ancien");
  EcrisFichier(Nouveau("f"), "nouveau");
  // Folders the other users can reach; the shared one of their own, sticky as /tmp.
  ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
  // In a folder with the sticky bit, an entry can be removed by its owner, by the folder's owner
  // or by root. This decides the cases: kMoi cannot clear away what kAutre planted and must give
  // up, whereas root can.
  temporaire = base + "/partage";
  QDir().mkpath(temporaire);
  ASSERT_EQ(::chmod(QFile::encodeName(temporaire).constData(), 01777), 0);
  QString const sorties = base + "/sorties";
  QDir().mkpath(sorties);
  ASSERT_EQ(::chmod(QFile::encodeName(sorties).constData(), 0777), 0);
  QString const piege = temporaire + "/piege";

  struct Cas {
    char const* quoi;
    QStringList plante;
    bool enRoot;
  } const cas[] = {
      {"a link, run by an ordinary user", {"ln", "-s", piege, Travail()}, false},
      {"a plain file, run by an ordinary user", {"touch", Travail()}, false},
      {"a link, run by root", {"ln", "-s", piege, Travail()}, true},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    EXPECT_EQ(QProcess::execute("rm", {"-rf", "--", piege, Travail(), sorties + "/maj.controle"}), 0);
    // The target is writable by everyone, so a patch written through the link would really arrive
    // there and the check for an empty folder would see it.
    ASSERT_EQ(ExecuteEnTantQue(kAutre, {"mkdir", "-m", "777", "--", piege}), 0);
    ASSERT_EQ(ExecuteEnTantQue(kAutre, un.plante), 0);
    lanceur = un.enRoot ? QStringList()
                        : QStringList{"setpriv", "--reuid=" + QString::number(kMoi), "--regid=" + QString::number(kMoi),
                                      "--clear-groups"};
    Resultat const resultat =
        Genere({{"MAJ/Controle", sorties + "/maj.controle"}, {"MAJ/Donnees", sorties + "/maj.donnees"}});
    // Nothing reaches the planted folder, nor the shared folder itself.
    EXPECT_TRUE(QDir(piege).isEmpty());
    EXPECT_FALSE(QFile::exists(temporaire + "/f.bsdiff"));
    if (un.enRoot) {
      // Root may remove what another user left: the folder is made anew, its own.
      EXPECT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
      QFileInfo const travail(Travail());
      EXPECT_TRUE(travail.isDir() && !travail.isSymLink());
      // The owner shows that the folder was created by this run and not taken over from the other
      // user.
      EXPECT_EQ(travail.ownerId(), 0u);
      // The mask keeps the read, write and execute flags of owner, user, group and others. With
      // the first two sets alone, the mode is 0700 and other users cannot reach the patches.
      EXPECT_EQ(travail.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
      EXPECT_TRUE(QFile::exists(Travail() + "/f.bsdiff"));
    } else {
      EXPECT_EQ(resultat.statut, 1);
      EXPECT_TRUE(resultat.erreurs.contains("Echec de creation du dossier : \"" + Travail() + "\""))
          << resultat.erreurs.toStdString();
      EXPECT_FALSE(QFile::exists(sorties + "/maj.controle"));
    }
  }
  lanceur.clear();
}

TEST_F(GenerateurTest, ExclusionsOnEitherSideAndBoth) {
  // Each name tells on which side the file is excluded. All four exist in both trees with
  // different contents, so without exclusions each would be a difference.
  for (QString const nom : {"docs/source", "docs/destination", "docs/les-deux", "docs/aucune"}) {
    EcrisFichier(Ancien(nom), "ancien " + nom.toUtf8());
    EcrisFichier(Nouveau(nom), "nouveau " + nom.toUtf8());
  }
  EcrisFichier(Ancien("lib/l"), "l");
  EcrisFichier(Nouveau("lib/l"), "l");
  // The lists are split at ":", and the empty item and the unknown name must have no effect. A
  // file hidden in the source looks new and is created; one hidden in the destination looks
  // deleted; one hidden in both gives no action.
  Resultat const resultat = Genere({{"Source/Exclusion", "docs/source::docs/les-deux:absent"},
                                    {"Destination/Exclusion", "docs/destination:docs/les-deux:lib/"}});
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  ASSERT_TRUE(LisMiseAJour());
  QStringList actions = DonneActions();
  std::sort(actions.begin(), actions.end());
  // The excluded folder becomes a plain file pair with only its source side.
  EXPECT_EQ(actions, QStringList({"1 docs/destination", "1 lib/", "3 docs/aucune", "5 docs/source"}));
  Action const* cree = TrouveAction("docs/source");
  ASSERT_NE(cree, nullptr);
  // The old tree does hold this file, but once excluded it counts as absent, so neither its size
  // nor its checksum may be recorded.
  EXPECT_EQ(cree->tailleInitiale, 0);
  EXPECT_EQ(cree->crcInitial, 0u);
  Action const* dossierExclu = TrouveAction("lib/");
  ASSERT_NE(dossierExclu, nullptr);
  EXPECT_EQ(dossierExclu->tailleInitiale, 0);
}

TEST_F(GenerateurTest, ExcludedFolderOnTheSourceSideEndsWithStatusOne) {
  EcrisFichier(Ancien("lib/l"), "l");
  EcrisFichier(Nouveau("lib/l"), "l");
  // The new folder is then patched as a file against nothing, which the writer cannot read.
  Resultat const resultat = Genere({{"Source/Exclusion", "lib/"}});
  EXPECT_EQ(resultat.statut, 1);
  EXPECT_TRUE(resultat.erreurs.contains(Nouveau("lib/"))) << resultat.erreurs.toStdString();
}

// With "/" as the root of either tree, the actions and their patch files are named by the
// same relative paths, and every patch file lands in the work folder.
TEST_F(GenerateurTest, SystemRootAsATreeRoot) {
  // The paths are those seen by the program, for which the fixture's base folder is "/". The trees
  // therefore also contain the description, the temporary folder and the other tree, and all of
  // these appear in the expected actions.
  struct Cas {
    char const* source;
    char const* destination;
    QStringList actions;
    QStringList patches;
  } const cas[] = {
      {"/",
       "/nouveau",
       {"1 ancien/LISEZMOI.txt", "1 description.ini", "1 nouveau/LISEZMOI.txt", "2 ancien/", "2 nouveau/", "2 tmp/",
        "5 LISEZMOI.txt"},
       {"ancien/LISEZMOI.txt", "description.ini", "nouveau/LISEZMOI.txt", "LISEZMOI.txt"}},
      {"/ancien",
       "/",
       {"1 LISEZMOI.txt", "4 ancien/", "4 nouveau/", "4 tmp/", "5 ancien/LISEZMOI.txt", "5 description.ini",
        "5 nouveau/LISEZMOI.txt"},
       {"LISEZMOI.txt", "ancien/LISEZMOI.txt", "description.ini", "nouveau/LISEZMOI.txt"}},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.source + std::string(" -> ") + un.destination);
    // Called again by hand to bring back the folders and clear the actions between the two passes.
    SetUp();
    EcrisFichier(Ancien("LISEZMOI.txt"), "ancien");
    EcrisFichier(Nouveau("LISEZMOI.txt"), "nouveau");
    // The outputs of the first pass lie directly under the root, so the second pass would scan
    // them as files of the tree and give two more actions.
    QFile::remove(base + "/maj.controle");
    QFile::remove(base + "/maj.donnees");
    QDir(temporaire).removeRecursively();
    QDir().mkpath(temporaire);
    Resultat const resultat = Genere({{"Source/Repertoire", un.source},
                                      {"Destination/Repertoire", un.destination},
                                      {"MAJ/Donnees", "/maj.donnees"},
                                      {"MAJ/Controle", "/maj.controle"}},
                                     true);
    ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
    // A path joined wrongly to "/" could put a patch beside the work folder; the temporary folder
    // must hold nothing else.
    EXPECT_EQ(QDir(temporaire).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(Travail()).fileName()});
    for (QString const& patch : un.patches) {
      EXPECT_TRUE(QFile::exists(Travail() + "/" + patch + ".bsdiff")) << patch.toStdString();
    }
    ASSERT_TRUE(LisMiseAJour());
    QStringList actions = DonneActions();
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(actions, un.actions);
  }
}

TEST_F(GenerateurTest, SymbolicLinks) {
  EcrisFichier(Ancien("f"), "f");
  EcrisFichier(Nouveau("f"), "f");
  EcrisFichier(base + "/ailleurs/contenu", "contenu");
  // A link to a file is left out: no action named "lien-fichier" is expected. A link to a folder
  // outside the tree, as on the next line, is followed, and its contents are created as real files
  // under the link's name.
  ASSERT_TRUE(QFile::link(Nouveau("f"), Nouveau("lien-fichier")));
  ASSERT_TRUE(QFile::link(base + "/ailleurs", Nouveau("lien-dossier")));
  // A link on one side and a regular file on the other: only the file is seen.
  EcrisFichier(Ancien("devient-lien"), "ancien");
  ASSERT_TRUE(QFile::link(Nouveau("f"), Nouveau("devient-lien")));
  // A link to a folder of the tree itself: its changed file is patched once, where it is.
  EcrisFichier(Ancien("lib64/l"), "ancien");
  EcrisFichier(Nouveau("lib64/l"), "nouveau");
  // The trees then reach the same file by two paths, "lib/l" and "lib64/l". Following both would
  // patch the file twice, the second time from a content that is no longer the old one.
  ASSERT_TRUE(QFile::link(Ancien("lib64"), Ancien("lib")));
  ASSERT_TRUE(QFile::link(Nouveau("lib64"), Nouveau("lib")));
  Resultat const resultat = Genere();
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  ASSERT_TRUE(LisMiseAJour());
  QStringList actions = DonneActions();
  std::sort(actions.begin(), actions.end());
  EXPECT_EQ(actions, QStringList({"1 devient-lien", "3 lib64/l", "4 lien-dossier/", "5 lien-dossier/contenu"}));
  EXPECT_TRUE(QFile::exists(Travail() + "/lien-dossier/contenu.bsdiff"));
}

TEST_F(GenerateurTest, FileOfTwoGibibytesIsRefused) {
  EcrisFichier(Ancien("petit"), "p");
  EcrisFichier(Nouveau("petit"), "p");
  QFile grand(Nouveau("grand.img"));
  ASSERT_TRUE(grand.open(QIODevice::WriteOnly));
  // 0x80000000 is 2147483648, one more than a signed 32-bit number can hold. Resizing writes no
  // data, so where the file system supports sparse files the test takes almost no room.
  ASSERT_TRUE(grand.resize(Q_INT64_C(0x80000000)));
  grand.close();
  Resultat const resultat = Genere();
  EXPECT_EQ(resultat.statut, 1);
  EXPECT_TRUE(resultat.erreurs.contains(Nouveau("grand.img"))) << resultat.erreurs.toStdString();
  EXPECT_FALSE(QFile::exists(base + "/maj.controle"));
}

TEST_F(GenerateurTest, OutputThatCannotBeWrittenEndsWithStatusOne) {
  EcrisFichier(Ancien("f"), "ancien");
  EcrisFichier(Nouveau("f"), "nouveau");
  struct Cas {
    char const* cle;
    // Each case moves one output into a folder that does not exist and leaves the other at its
    // usual path, so both outputs are shown to be checked.
    QString chemin;
  } const cas[] = {{"MAJ/Controle", base + "/absent/maj.controle"}, {"MAJ/Donnees", base + "/absent/maj.donnees"}};
  for (Cas const& c : cas) {
    Resultat const resultat = Genere({{c.cle, c.chemin}});
    EXPECT_EQ(resultat.statut, 1) << c.cle;
    EXPECT_TRUE(resultat.erreurs.contains("Echec d'ecriture du fichier : \"" + c.chemin + "\""))
        << resultat.erreurs.toStdString();
    EXPECT_TRUE(resultat.sortie.isEmpty());
    // Found before the work: nothing scanned, no work folder.
    EXPECT_FALSE(QFile::exists(Travail()));
  }
}

TEST_F(GenerateurTest, PatchFolderThatCannotBeMadeEndsWithStatusOne) {
  // The tree's paths fit the system's limit, but not once put in a longer work folder.
  QString profond;
  // Components of 200 letters stay below the usual limit of 255 for one name, while the path grows
  // to at least 3900 characters.
  while (Nouveau(profond).size() < 3900) {
    profond += QString(200, u'p') + "/";
  }
  EcrisFichier(Nouveau(profond + "f"), "f");
  // The work folder's path is 255 characters longer than that of the new tree, 263 against 8 after
  // base. A path of 3900 in the tree thus becomes 4155 there, beyond Linux's limit of 4096.
  temporaire = base + "/" + QString(250, u't');
  QDir().mkpath(temporaire);
  Resultat const resultat = Genere();
  EXPECT_EQ(resultat.statut, 1);
  // The message is compared up to the first long component, because how deep the creation gets
  // before it fails depends on the length of base.
  EXPECT_TRUE(resultat.erreurs.contains("Echec de creation du dossier : " + Travail() + "/" + QString(200, u'p')))
      << resultat.erreurs.toStdString();
}

TEST_F(GenerateurTest, VersionsCannotLeadTheWorkFolderOutOfTheTemporaryFolder) {
  EcrisFichier(Ancien("a"), "1");
  EcrisFichier(Nouveau("a"), "2");
  EcrisFichier(base + "/garde/precieux", "x");
  // The slash of the version must become "_", which gives the single name "Maj-.._garde-x" below
  // the temporary folder.
  Resultat const resultat = Genere({{"Source/Version", "../garde"}, {"Destination/Version", "x"}});
  ASSERT_EQ(resultat.statut, 0) << resultat.erreurs.toStdString();
  // The work folder is emptied when a run starts, so a path that led to "garde" could cost this
  // file.
  EXPECT_TRUE(QFile::exists(base + "/garde/precieux"));
  EXPECT_TRUE(QFile::exists(temporaire + "/Maj-.._garde-x/a.bsdiff"));
}

TEST(GenerateurLigneDeCommande, OtherCommandLinesAreTheApplyingMode) {
  // Not "-g" and a description alone: the applying mode, which needs a GUI application
  // object; without an update file it ends at once, and "-g" or "-gx" alone name one.
  struct Cas {
    QStringList arguments;
    QByteArray erreurs;
  };
  // The first case expects an empty text, which any output ends with, so there the exit status is
  // what is tested. The other two expect the same error line, since "-g" without a description and
  // "-gx" are both taken as the name of an update file.
  for (Cas const& cas : {Cas{QStringList(), ""}, Cas{QStringList({"-g"}), "Erreur 305\n"},
                         Cas{QStringList({"-gx", "d.ini"}), "Erreur 305\n"}}) {
    QProcess programme;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the GUI application object be created on a machine without a
    // display.
    environnement.insert("QT_QPA_PLATFORM", "offscreen");
    programme.setProcessEnvironment(environnement);
    programme.setWorkingDirectory(QDir::tempPath());
    programme.start(TARNEL_PROGRAMME, cas.arguments);
    ASSERT_TRUE(programme.waitForFinished(60000));
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programme.exitCode(), 1);
    // Only the end is compared, since Qt may print warnings of its own before the program's line.
    EXPECT_TRUE(programme.readAllStandardError().endsWith(cas.erreurs)) << cas.arguments.join(' ').toStdString();
  }
}
