// The worker thread: whole runs on product folders made by the test, from an update generated
// by the built program (the successful run and the table of failures), and its entry to the
// patch applier.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "AttenteCopieTest.h"
#include "AttenteEffacementTest.h"
#include "BsDiffOutils_test.h"
#include "FichierEntier.h"
#include "OutilsApplicationTest.h"
#include "PausesCompteesTest.h"

namespace {

using namespace outils_application;

QString const kBase = QStringLiteral("/tmp/essai");
QString const kAncien = kBase + "/ancien";
QString const kNouveau = kBase + "/nouveau";
QString const kDehors = kBase + "/dehors";
QString const kSortie = kBase + "/sortie";
QString const kParent = kBase + "/installation";
QString const kProduit = kParent + "/Calvoria8";
QString const kTemporaire = kParent + "/Calvoria8.MiseAJour_Temporaire";
QString const kCopieDeSecurite = kParent + "/Calvoria8.MiseAJour_CopieDeSecurite";
QString const kExemples = QStringLiteral(TARNEL_SOURCE_DIR "/examples");

// How long the removal of an entry is held: far longer than the actions after it take.
constexpr int kDureeRetenue = 300;
// Held until the test lets it go, a bound that is never reached.
constexpr int kDureeAttenteMax = 20000;

constexpr QFile::Permissions kLecture =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kExecution =
    kLecture | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

// Bytes of a pseudo-random file, the same for the same seed.
QByteArray Aleatoire(int taille, unsigned graine) {
  QByteArray octets(taille, '\0');
  for (char& octet : octets) {
    graine = graine * 1103515245u + 12345u;
    octet = char(graine >> 16);
  }
  return octets;
}

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
    AssureApplication();
    ::umask(022);
    qputenv("HOME", (kBase + "/maison").toUtf8());
    qunsetenv("XDG_CONFIG_DIRS");
    // What an earlier case of the same process left.
    Execute("chattr", {"-R", "-i", kBase});
    QDir(kBase).removeRecursively();
    for (QString const& entree : QDir("/usr/share/applications").entryList({"Quenor-*"})) {
      QFile::remove("/usr/share/applications/" + entree);
    }
    QDir("/usr/share/icons/hicolor").removeRecursively();
    QDir().mkpath("/usr/share/icons/hicolor");
    ASSERT_TRUE(QDir().mkpath(kSortie) && QDir().mkpath(kParent) && QDir().mkpath(kBase + "/maison"));
    EcrisFichier(kDehors + "/sentinelle.txt", "à garder");
    EcrisFichier(kDehors + "/cible.txt", "cible d'un lien");
  }

  // Two trees covering every kind of action, on the example product: deleted, patched
  // and created files, a deleted folder with its contents, a new empty folder, a new
  // program with its permissions, a file emptied, a non-ASCII name, a link to a file of the
  // tree and one to a file outside that become regular files, and a link to a folder
  // outside that stays the same.
  void CreeArbres(bool avecGrosFichier = false) {
    CopieArbre(kExemples + "/ancien", kAncien);
    CopieArbre(kExemples + "/nouveau", kNouveau);
    for (QString const& arbre : {kAncien, kNouveau}) {
      EcrisFichier(arbre + "/stable.txt", "ne change pas");
      CreeLien(kDehors, arbre + "/externe");
    }
    EcrisFichier(kAncien + "/a.txt", "première version de a\n");
    EcrisFichier(kNouveau + "/a.txt", "seconde version de a, plus longue\n");
    EcrisFichier(kAncien + "/Données/accentué.txt", "avant");
    EcrisFichier(kNouveau + "/Données/accentué.txt", "après");
    EcrisFichier(kAncien + "/devient-vide.txt", "du contenu");
    EcrisFichier(kNouveau + "/devient-vide.txt", "");
    EcrisFichier(kAncien + "/vieux/a.txt", "dossier supprimé");
    EcrisFichier(kAncien + "/vieux/sous/b.txt", "dossier supprimé");
    ASSERT_TRUE(QDir().mkpath(kNouveau + "/vide"));
    EcrisFichierMode(kNouveau + "/outils/outil.sh", "#!/bin/sh\necho outil\n", kExecution);
    CreeLien("stable.txt", kAncien + "/lien.txt");
    EcrisFichier(kNouveau + "/lien.txt", "un fichier à la place du lien");
    CreeLien(kDehors + "/cible.txt", kAncien + "/lien-dehors.txt");
    EcrisFichier(kNouveau + "/lien-dehors.txt", "un fichier à la place du lien");
    if (avecGrosFichier) {
      // Insertions break the match, so that the patch has many control steps.
      QByteArray gros = Aleatoire(4 << 20, 7);
      EcrisFichier(kAncien + "/gros.bin", gros);
      for (int i = gros.size() - 4096; i > 0; i -= 65536) {
        gros.insert(i, Aleatoire(64, unsigned(i)));
      }
      EcrisFichier(kNouveau + "/gros.bin", gros);
    }
    QDir().mkpath(QFileInfo(kProduit).absolutePath());
    CopieArbre(kAncien, kProduit);
  }

  // Generates the update and reads it back into the controller.
  void Genere(QByteArray const& pre, QByteArray const& post) {
    QString cheminPre;
    QString cheminPost;
    if (!pre.isEmpty()) {
      cheminPre = kBase + "/pre.sh";
      EcrisFichier(cheminPre, pre);
    }
    if (!post.isEmpty()) {
      cheminPost = kBase + "/post.sh";
      EcrisFichier(cheminPost, post);
    }
    ASSERT_NO_FATAL_FAILURE(GenereMiseAJour(kAncien, kNouveau, kSortie, cheminPre, cheminPost, fichiers));
    ASSERT_TRUE(ChargeBlocs(fichiers));
  }

  // Runs the real worker thread to its end and answers its result code.
  int Lance(ApplicateurMiseAJourThreadTraitement& travail) {
    PrepareDossiers(kProduit);
    travail.start();
    travail.wait();
    return travail.DonneCodeResultat();
  }

  // The desktop entries and icons are those of the tree's templates and icons, referring to
  // the product folder; with no tree, none was installed.
  static void AttendsMenusDe(QString const& arbre) {
    QString const binaire = QStringLiteral("/usr/share/applications/Quenor-Calvoria8-Binaire.desktop");
    QString const documentation = QStringLiteral("/usr/share/applications/Quenor-Calvoria8-Documentation.desktop");
    QString const icones = QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/Quenor-Calvoria8.png");
    if (arbre.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(binaire));
      EXPECT_FALSE(QFileInfo::exists(documentation));
      EXPECT_FALSE(QFileInfo::exists(icones.arg(48)));
      return;
    }
    QString const menu = kProduit + "/Donnees/Menu";
    QString const modeleBinaire =
        QString::fromUtf8(LisFichier(arbre + "/Donnees/Menu/Quenor-Calvoria8-Binaire.desktop"));
    QString const modeleDocumentation =
        QString::fromUtf8(LisFichier(arbre + "/Donnees/Menu/Quenor-Calvoria8-Documentation.desktop"));
    EXPECT_EQ(QString::fromUtf8(LisFichier(binaire)), modeleBinaire.arg(menu));
    EXPECT_EQ(QString::fromUtf8(LisFichier(documentation)), modeleDocumentation.arg(kProduit, menu));
    for (int taille : {16, 32, 48, 128}) {
      EXPECT_EQ(LisFichier(icones.arg(taille)),
                LisFichier(arbre + QStringLiteral("/Donnees/Menu/calvoria_%1.png").arg(taille)))
          << taille;
    }
  }

  FichiersMiseAJour fichiers;
};

QByteArray const kPreEnregistre = "#!/bin/sh\nprintf '%s' \"$1\" > /tmp/essai/pre-arguments\n";
QByteArray const kPostEnregistre = "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > /tmp/essai/post-arguments\n";

TEST_F(ApplicationTest, UpdateAppliedToTheProductAndSwappedIn) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere(kPreEnregistre, kPostEnregistre));
  std::vector<std::string> const dehors = DecritArbre(kDehors);

  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  ApplicateurMiseAJourThreadTraitement travail(controleur, nullptr);
  QSignalSpy debut(&travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementMiseAJour);
  QSignalSpy fichiersTraites(&travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementFichier);
  QSignalSpy progression(&travail, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression);
  EXPECT_EQ(Lance(travail), 0) << QString(travail.DonneMessage()).toStdString();
  EXPECT_TRUE(travail.DonneMessage().EstVide());

  EXPECT_EQ(DecritArbre(kProduit), DecritArbre(kNouveau));
  EXPECT_FALSE(QFileInfo::exists(kTemporaire));
  EXPECT_FALSE(QFileInfo::exists(kCopieDeSecurite));
  EXPECT_EQ(DecritArbre(kDehors), dehors);
  EXPECT_EQ(LisFichier(kBase + "/pre-arguments"), kTemporaire.toUtf8());
  EXPECT_EQ(LisFichier(kBase + "/post-arguments"), (kTemporaire + "|" + kProduit).toUtf8());
  EXPECT_FALSE(QFileInfo::exists("/tmp/ScriptMajCalvoriaPre"));
  EXPECT_FALSE(QFileInfo::exists("/tmp/ScriptMajCalvoriaPost"));

  // The signals: the total once, a file signal for each action with a final size, and a
  // last progress that reaches the total.
  qint64 total = 0;
  int avecTaille = 0;
  for (ControleurMiseAJour::Action const& action : controleur->actions) {
    total += action.tailleFinale;
    avecTaille += action.tailleFinale > 0;
  }
  ASSERT_EQ(debut.size(), 1);
  EXPECT_EQ(debut.at(0).at(0).toInt(), total);
  EXPECT_EQ(fichiersTraites.size(), avecTaille);
  ASSERT_FALSE(progression.isEmpty());
  EXPECT_EQ(progression.last().at(1).toInt(), total);

  // Every kind was there.
  for (int type = ControleurMiseAJour::Action::kDetruitFichier; type <= ControleurMiseAJour::Action::kCreeFichier;
       type++) {
    EXPECT_TRUE(std::any_of(controleur->actions.begin(), controleur->actions.end(),
                            [type](ControleurMiseAJour::Action const& a) { return a.type == type; }))
        << "kind " << type;
  }

  // The entries come from the templates of the version now installed.
  ASSERT_NO_FATAL_FAILURE(AttendsMenusDe(kNouveau));
  EXPECT_TRUE(QFileInfo::exists("/etc/xdg/menus/applications-merged"));
}

TEST_F(ApplicationTest, MergedMenuFilesOfAnEarlierInstallationAreRemoved) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  QString const fusion = kBase + "/configuration/menus/applications-merged/";
  EcrisFichier(fusion + "Quenor-Calvoria8.menu", "<Menu/>");
  EcrisFichier(fusion + "Quenor-CalvoriaRV.menu", "<Menu/>");
  EcrisFichier(fusion + "Autre.menu", "<Menu/>");
  qputenv("XDG_CONFIG_DIRS", (kBase + "/configuration:/etc/xdg").toUtf8());
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  EXPECT_EQ(Lance(travail), 0) << QString(travail.DonneMessage()).toStdString();
  EXPECT_FALSE(QFileInfo::exists(fusion + "Quenor-Calvoria8.menu"));
  EXPECT_FALSE(QFileInfo::exists(fusion + "Quenor-CalvoriaRV.menu"));
  EXPECT_TRUE(QFileInfo::exists(fusion + "Autre.menu"));
}

TEST_F(ApplicationTest, EmptyUpdateStillCopiesRunsTheScriptsAndSwaps) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(GenereMiseAJour(kAncien, kAncien, kSortie, {}, {}, fichiers));
  ASSERT_TRUE(ChargeBlocs(fichiers));
  ControleurMiseAJour::Instance()->scriptPost = UniChaine(QString::fromUtf8(kPostEnregistre));
  ASSERT_TRUE(ControleurMiseAJour::Instance()->actions.empty());
  struct stat etat;
  ASSERT_EQ(::stat(QFile::encodeName(kProduit).constData(), &etat), 0);
  ino_t const avant = etat.st_ino;
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  EXPECT_EQ(Lance(travail), 0);
  EXPECT_EQ(DecritArbre(kProduit), DecritArbre(kAncien));
  ASSERT_EQ(::stat(QFile::encodeName(kProduit).constData(), &etat), 0);
  EXPECT_NE(etat.st_ino, avant);
  EXPECT_EQ(LisFichier(kBase + "/post-arguments"), (kTemporaire + "|" + kProduit).toUtf8());
}

// On a file system that cannot exchange two names, the two renames swap the folders.
TEST_F(ApplicationTest, WithoutTheExchangeTwoRenamesSwapTheFolders) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere(kPreEnregistre, kPostEnregistre));
  EXPECT_EQ(Execute(TARNEL_AIDE_REFUS_APPEL, {"echange", TARNEL_AIDE_TRAVAILLEUR, kSortie + "/maj.controle",
                                              kSortie + "/maj.donnees", kProduit}),
            0);
  EXPECT_EQ(DecritArbre(kProduit), DecritArbre(kNouveau));
  EXPECT_FALSE(EntreePresente(kTemporaire));
  EXPECT_FALSE(EntreePresente(kCopieDeSecurite));
  ASSERT_NO_FATAL_FAILURE(AttendsMenusDe(kNouveau));
}

// The working copy is made through descriptors, not by "cp -a", and becomes the product: it
// must keep all that "cp -a" keeps, the product folder's own owner, mode and times included.
TEST_F(ApplicationTest, TheSwappedInCopyKeepsWhatCpAKeeps) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(GenereMiseAJour(kAncien, kAncien, kSortie, {}, {}, fichiers));
  ASSERT_TRUE(ChargeBlocs(fichiers));
  QByteArray const produit = QFile::encodeName(kProduit);
  ASSERT_EQ(::link((produit + "/stable.txt").constData(), (produit + "/lien-dur.txt").constData()), 0);
  ASSERT_EQ(::mkfifo((produit + "/tube").constData(), 0640), 0);
  ASSERT_EQ(::mknod((produit + "/nul").constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
  EcrisFichier(kProduit + "/creux.bin", "");
  ASSERT_EQ(::truncate((produit + "/creux.bin").constData(), 1 << 20), 0);
  ASSERT_EQ(::setxattr((produit + "/a.txt").constData(), "user.calvoria", "note", 4, 0), 0);
  ASSERT_EQ(Execute("setfacl", {"-m", "u:65534:rw", kProduit + "/a.txt"}), 0);
  ASSERT_EQ(Execute("setcap", {"cap_net_raw+ep", kProduit + "/Programmes64/Calvoria8"}), 0);
  ASSERT_EQ(::chown((produit + "/stable.txt").constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod((produit + "/stable.txt").constData(), 04755), 0);
  ASSERT_EQ(::chown(produit.constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(produit.constData(), 0751), 0);
  ASSERT_EQ(Execute("touch",
                    {"-h", "-d", "2001-02-03 04:05:06.789", kProduit + "/lien.txt", kProduit + "/Données", kProduit}),
            0);
  CopieArbre(kProduit, kBase + "/par-cp");
  std::vector<std::string> const attendu = DecritArbreComplet(kBase + "/par-cp");

  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  EXPECT_EQ(Lance(travail), 0) << QString(travail.DonneMessage()).toStdString();
  EXPECT_EQ(DecritArbreComplet(kProduit), attendu);
}

// A name below a link of the tree: the kernel follows a relative link that stays inside the
// working copy, and refuses an absolute one even where it would land inside.
struct LienInterne {
  char const* lien;
  char const* cible;  // "@" stands for the working copy's path
  int code;
};

void PrintTo(LienInterne const& cas, std::ostream* flux) {
  *flux << cas.lien;
}

class LienInterneTest : public ApplicationTest, public ::testing::WithParamInterface<LienInterne> {};

TEST_P(LienInterneTest, IsFollowedOnlyWhenRelative) {
  LienInterne const& cas = GetParam();
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  for (QString const& arbre : {kAncien, kNouveau, kProduit}) {
    CreeLien(QString::fromUtf8(cas.cible).replace('@', kTemporaire), arbre + "/" + cas.lien);
  }
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  // The generator never writes such a name; the record is changed by hand (CP1252 names).
  QByteArray const avant(
      "Donn\xe9"
      "es/accentu\xe9.txt");
  QByteArray const apres = QByteArray(cas.lien) + "/accentu\xe9.txt";
  ASSERT_TRUE(fichiers.corpsControle.contains(avant + '\0'));
  fichiers.corpsControle.replace(avant + '\0', apres + '\0');
  ASSERT_TRUE(ChargeBlocs(fichiers));
  std::vector<std::string> const produitAvant = DecritArbre(kProduit);
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  EXPECT_EQ(Lance(travail), cas.code);
  EXPECT_EQ(QString(travail.DonneMessage()),
            cas.code == 0 ? QString()
                          : QStringLiteral("Le contenu du fichier de mise à jour semble être corrompu.\n\n") +
                                kTemporaire + "/" + cas.lien + "/accentué.txt");
  EXPECT_EQ(DecritArbre(kProduit), cas.code == 0 ? DecritArbre(kNouveau) : produitAvant);
}

INSTANTIATE_TEST_SUITE_P(Liens, LienInterneTest,
                         ::testing::Values(LienInterne{"relatif", "Données", 0},
                                           LienInterne{"absolu_vers_la_copie", "@/Données", 7}),
                         [](::testing::TestParamInfo<LienInterne> const& info) {
                           return std::string(info.param.lien);
                         });

// What each failure leaves: the result, the message, and the product as it was before the
// run (or the new tree, with the new version's menus, where the swap itself went through).
// The working copy that the run made is gone when the product was left untouched.
enum class eCas {
  kOctetChange,
  kFichierManquant,
  kPreScriptEchoue,
  kPostScriptEchoue,
  kAnnuleDurantPatch,
  kAnnuleDurantCopie,
  kNomSousLienExterieur,
  kEchangeImpossible,
  kAncienProduitIndelebile,
  kAncienProduitCedeAuDernierEssai,
  kLienAuFichierPatche,
  kTubeAuFichierPatche,
  kPriseAuFichierPatche,
  kPeripheriqueAuFichierPatche,
  kFichierCreeDifferent,
  kPatchCorrompu,
  kPatchAnnonceAutreTaille,
  kPatchCreeAnnonceAutreTaille,
  kFichierALaPlaceDuDossier,
  kLienALaPlaceDeLaCopie,
  kDossierALaPlaceDeLaCopie,
  kDisquePlein,
};

struct Echec {
  char const* nom;
  eCas cas;
  eResultatMiseAJour code;
  // The worker's message before the path, or the whole message; "@" stands for the working
  // copy's path.
  char const* message;
  char const* chemin;  // the path below the working copy that ends the message, if any
  bool produitMisAJour;
  bool copieLaissee = false;  // something the run did not make, or the old product, stays there
  int pauses = 0;             // the retry rule's pauses, a second each
};

using pauses_comptees::kPause;
using pauses_comptees::kPausesRegle;

char const kTexteDifferent[] =
    "Le fichier installé suivant ne correspond pas au fichier original. La mise à jour ne pourra pas être "
    "appliquée.\n\n";
char const kTexteMalMisAJour[] =
    "Le fichier suivant n'a pas été mis à jour correctement. La mise à jour ne pourra pas être appliquée.\n\n";
char const kTexte50[] =
    "La préparation du dossier a échoué (code d'erreur 50).\nLa mise à jour ne pourra pas être appliquée.\n\n"
    "Détails à propos de l'erreur :\n";

Echec const kEchecs[] = {
    {"ChangedByte", eCas::kOctetChange, kResultatEchec, kTexteDifferent, "a.txt", false},
    {"MissingFile", eCas::kFichierManquant, kResultatEchec,
     "Le fichier installé suivant ne peut pas être ouvert. La mise à jour ne pourra pas être appliquée.\n\n", "a.txt",
     false},
    {"PreScriptExits3", eCas::kPreScriptEchoue, kResultatScriptEchoue, "", nullptr, false},
    {"PostScriptFails", eCas::kPostScriptEchoue, kResultatScriptEchoue, "", nullptr, false},
    {"CancelDuringALargePatch", eCas::kAnnuleDurantPatch, kResultatAnnule, "", nullptr, false},
    {"CancelDuringTheWorkingCopy", eCas::kAnnuleDurantCopie, kResultatAnnule, "", nullptr, false},
    {"NameBelowALinkToAnOutsideFolder", eCas::kNomSousLienExterieur, kResultatEchec,
     "Le contenu du fichier de mise à jour semble être corrompu.\n\n", "externe/outil.sh", false},
    {"ExchangeFails", eCas::kEchangeImpossible, kResultatEchec,
     "La finition du dossier a échoué (code d'erreur 80).\nLa mise à jour ne pourra pas être appliquée.", nullptr,
     false, false, kPausesRegle},
    {"LinkAtAPatchedFile", eCas::kLienAuFichierPatche, kResultatEchec, kTexteDifferent, "a.txt", false},
    // Neither blocks the worker, whatever waits or answers at the other end.
    {"FifoAtAPatchedFile", eCas::kTubeAuFichierPatche, kResultatEchec, kTexteDifferent, "a.txt", false},
    {"SocketAtAPatchedFile", eCas::kPriseAuFichierPatche, kResultatEchec, kTexteDifferent, "a.txt", false},
    {"DeviceAtAPatchedFile", eCas::kPeripheriqueAuFichierPatche, kResultatEchec, kTexteDifferent, "a.txt", false},
    {"CreatedFileUnlikeItsRecord", eCas::kFichierCreeDifferent, kResultatEchec, kTexteMalMisAJour, "outils/outil.sh",
     false},
    {"PatchWithoutItsMagic", eCas::kPatchCorrompu, kResultatEchec,
     "La mise à jour ne pourra pas être appliquée.\n\nErreur \"bspatch\" code=5, fichier=\n\n", "a.txt", false},
    // Refused from the header alone, before the applier reserves and writes the size it claims.
    {"PatchAnnouncingAnotherSize", eCas::kPatchAnnonceAutreTaille, kResultatEchec, kTexteMalMisAJour, "a.txt", false},
    {"CreationAnnouncingAnotherSize", eCas::kPatchCreeAnnonceAutreTaille, kResultatEchec, kTexteMalMisAJour,
     "outils/outil.sh", false},
    {"FileWhereAFolderIsCreated", eCas::kFichierALaPlaceDuDossier, kResultatEchec,
     "Le dossier suivant ne peut pas être créé. La mise à jour ne pourra pas être appliquée.\n\n", "vide", false},
    // Something that appeared at the working copy's path once the preparation found it free:
    // the copy would go into it, and the swap would put that in the product's place. It is
    // not the run's to remove.
    {"LinkAtTheWorkingCopysPath", eCas::kLienALaPlaceDeLaCopie, kResultatEchec, "", nullptr, false, true},
    {"FolderAtTheWorkingCopysPath", eCas::kDossierALaPlaceDeLaCopie, kResultatEchec, "", nullptr, false, true},
    // The details tell the system's reason; the partial copy does not keep the disk full.
    {"DiskFullDuringTheWorkingCopy", eCas::kDisquePlein, kResultatEchec, "", nullptr, false},
    {"OldProductCannotBeRemoved", eCas::kAncienProduitIndelebile, kResultatEchec,
     "La mise à jour a été appliquée, mais l'ancienne version n'a pas pu être supprimée (code d'erreur 70).\n\n"
     "Supprimez le dossier suivant :\n\n@",
     nullptr, true, true, kPausesRegle},
    // The sixth try is made: an old product that gives way just before it is removed.
    {"OldProductGivesWayAtTheLastTry", eCas::kAncienProduitCedeAuDernierEssai, kResultatReussi, "", nullptr, true,
     false, kPausesRegle},
};

void PrintTo(Echec const& echec, std::ostream* flux) {
  *flux << echec.nom;
}

// Changes the final CRC-32 of the named file's record: after the name, the permissions, the
// reserved value, the two sizes and the first CRC-32 (CP1252 names).
void ChangeCrcFinal(FichiersMiseAJour& fichiers, QByteArray const& nom) {
  qsizetype const debut = fichiers.corpsControle.indexOf(nom + '\0');
  ASSERT_GE(debut, 0) << nom.toStdString();
  qsizetype const position = debut + nom.size() + 1 + 2 + 8 + 4 + 4 + 4;
  fichiers.corpsControle[position] = char(fichiers.corpsControle[position] ^ 1);
  ASSERT_TRUE(ChargeBlocs(fichiers));
}

// Changes the new size that the header of the named file's patch announces.
void AnnonceAutreTaille(ControleurMiseAJour* controleur, QString const& nom) {
  auto const action = std::find_if(controleur->actions.begin(), controleur->actions.end(),
                                   [&nom](ControleurMiseAJour::Action const& a) { return QString(a.nom) == nom; });
  ASSERT_NE(action, controleur->actions.end());
  ASSERT_GE(action->taillePatch, 32);
  auto* const taille = reinterpret_cast<unsigned char*>(controleur->tamponDonnees.data()) + action->positionPatch + 24;
  ASSERT_EQ(taille[0], action->tailleFinale % 256);
  taille[0] = static_cast<unsigned char>(taille[0] + 1);
}

class EchecTest : public ApplicationTest, public ::testing::WithParamInterface<Echec> {};

TEST_P(EchecTest, LeavesTheProductAsExpected) {
  Echec const& echec = GetParam();
  pauses_comptees::Remets();
  ASSERT_NO_FATAL_FAILURE(CreeArbres(echec.cas == eCas::kAnnuleDurantPatch));
  QByteArray pre = kPreEnregistre;
  QByteArray post = kPostEnregistre;
  if (echec.cas == eCas::kPreScriptEchoue) {
    pre = "#!/bin/sh\nexit 3\n";
  } else if (echec.cas == eCas::kPostScriptEchoue) {
    post = "#!/bin/sh\nexit 1\n";
  }
  ASSERT_NO_FATAL_FAILURE(Genere(pre, post));
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  ApplicateurMiseAJourThreadTraitement travail(controleur, nullptr);

  std::atomic<bool> copieCommencee = false;
  QByteArray const fichierPatche = QFile::encodeName(kProduit + "/a.txt");
  switch (echec.cas) {
    case eCas::kOctetChange: {
      QByteArray contenu = LisFichier(kProduit + "/a.txt");
      contenu[3] = char(contenu[3] ^ 1);
      EcrisFichier(kProduit + "/a.txt", contenu);
      break;
    }
    case eCas::kFichierManquant:
      ASSERT_TRUE(QFile::remove(kProduit + "/a.txt"));
      break;
    case eCas::kAnnuleDurantPatch: {
      // The largest patch comes first among the patches; its first progress asks to stop.
      auto fichierCourant = std::make_shared<QString>();
      QObject::connect(
          &travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementFichier, &travail,
          [fichierCourant](QString const& nom, int) { *fichierCourant = nom; }, Qt::DirectConnection);
      QObject::connect(
          &travail, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression, &travail,
          [&travail, fichierCourant](int, int) {
            if (*fichierCourant == "gros.bin") {
              travail.PriseAnnuleMiseAJour();
            }
          },
          Qt::DirectConnection);
      break;
    }
    case eCas::kAnnuleDurantCopie:
      // The copy waits in its first file for the test to have asked to stop.
      outils_attente::Arme();
      copieCommencee = true;
      break;
    case eCas::kNomSousLienExterieur: {
      // The generator never writes such a name; the record is changed by hand.
      QByteArray const avant("outils/outil.sh");
      QByteArray const apres("externe/outil.sh");
      ASSERT_TRUE(fichiers.corpsControle.contains(avant + '\0'));
      fichiers.corpsControle.replace(avant + '\0', apres + '\0');
      ASSERT_TRUE(ChargeBlocs(fichiers));
      break;
    }
    case eCas::kEchangeImpossible:
      // A mount point cannot be renamed.
      ASSERT_EQ(::mount(QFile::encodeName(kProduit).constData(), QFile::encodeName(kProduit).constData(), nullptr,
                        MS_BIND, nullptr),
                0);
      break;
    case eCas::kLienAuFichierPatche:
      // The link reads as the original file, but it is not the installed file.
      CopieArbre(kProduit + "/a.txt", kBase + "/a-original.txt");
      ASSERT_TRUE(QFile::remove(kProduit + "/a.txt"));
      CreeLien(kBase + "/a-original.txt", kProduit + "/a.txt");
      break;
    case eCas::kTubeAuFichierPatche:
      ASSERT_TRUE(QFile::remove(kProduit + "/a.txt"));
      ASSERT_EQ(::mkfifo(fichierPatche.constData(), 0644), 0);
      break;
    case eCas::kPriseAuFichierPatche: {
      ASSERT_TRUE(QFile::remove(kProduit + "/a.txt"));
      int const prise = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(prise, 0);
      sockaddr_un adresse{};
      adresse.sun_family = AF_UNIX;
      ASSERT_LT(size_t(fichierPatche.size()), sizeof(adresse.sun_path));
      std::memcpy(adresse.sun_path, fichierPatche.constData(), size_t(fichierPatche.size()));
      ASSERT_EQ(::bind(prise, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
      ::close(prise);
      break;
    }
    case eCas::kPeripheriqueAuFichierPatche:
      // The null device's numbers: reading it gives nothing.
      ASSERT_TRUE(QFile::remove(kProduit + "/a.txt"));
      ASSERT_EQ(::mknod(fichierPatche.constData(), S_IFCHR | 0644, makedev(1, 3)), 0);
      break;
    case eCas::kFichierCreeDifferent:
      ASSERT_NO_FATAL_FAILURE(ChangeCrcFinal(fichiers, "outils/outil.sh"));
      break;
    case eCas::kPatchCorrompu: {
      auto const action = std::find_if(controleur->actions.begin(), controleur->actions.end(),
                                       [](ControleurMiseAJour::Action const& a) { return QString(a.nom) == "a.txt"; });
      ASSERT_NE(action, controleur->actions.end());
      controleur->tamponDonnees[action->positionPatch] = 'X';
      break;
    }
    case eCas::kPatchAnnonceAutreTaille:
      ASSERT_NO_FATAL_FAILURE(AnnonceAutreTaille(controleur, "a.txt"));
      break;
    case eCas::kPatchCreeAnnonceAutreTaille:
      ASSERT_NO_FATAL_FAILURE(AnnonceAutreTaille(controleur, "outils/outil.sh"));
      break;
    case eCas::kFichierALaPlaceDuDossier:
      EcrisFichier(kProduit + "/vide", "un fichier");
      break;
    case eCas::kLienALaPlaceDeLaCopie:
      ASSERT_TRUE(QDir().mkpath(kDehors + "/vide"));
      CreeLien(kDehors + "/vide", kTemporaire);
      break;
    case eCas::kDossierALaPlaceDeLaCopie:
      ASSERT_TRUE(QDir().mkpath(kTemporaire));
      break;
    case eCas::kDisquePlein: {
      // The product alone on a file system with room for half a copy more.
      QString const ailleurs = kBase + "/produit-ailleurs";
      CopieArbre(kProduit, ailleurs);
      ASSERT_TRUE(QDir(kProduit).removeRecursively());
      QByteArray const parent = QFile::encodeName(kParent);
      ASSERT_EQ(::mount("tmpfs", parent.constData(), "tmpfs", 0, "mode=755"), 0);
      CopieArbre(ailleurs, kProduit);
      struct statvfs systeme;
      ASSERT_EQ(::statvfs(parent.constData(), &systeme), 0);
      qint64 const occupe = qint64(systeme.f_blocks - systeme.f_bfree) * qint64(systeme.f_frsize);
      ASSERT_EQ(::mount("tmpfs", parent.constData(), "tmpfs", MS_REMOUNT,
                        ("size=" + QByteArray::number(occupe + occupe / 2)).constData()),
                0);
      break;
    }
    case eCas::kAncienProduitIndelebile:
      // The working copy does not inherit the attribute: only the old product resists.
      ASSERT_EQ(Execute("chattr", {"+i", kProduit + "/stable.txt"}), 0);
      break;
    case eCas::kAncienProduitCedeAuDernierEssai:
      ASSERT_EQ(Execute("chattr", {"+i", kProduit + "/stable.txt"}), 0);
      // After the exchange the old product stands at the working copy's name.
      pauses_comptees::MetsAChaquePause([](int numero) {
        if (numero == kPausesRegle) {
          Execute("chattr", {"-i", kTemporaire + "/stable.txt"});
        }
      });
      break;
    default:
      break;
  }
  std::vector<std::string> const produitAvant = DecritArbre(kProduit);
  std::vector<std::string> const dehors = DecritArbre(kDehors);

  PrepareDossiers(kProduit);
  travail.start();
  if (copieCommencee) {
    EXPECT_TRUE(outils_attente::AttendsDebut());
    travail.PriseAnnuleMiseAJour();
    outils_attente::Libere();
  }
  travail.wait();
  QList<int> const pauses = pauses_comptees::DonnePauses();
  pauses_comptees::Remets();

  EXPECT_EQ(travail.DonneCodeResultat(), echec.code);
  EXPECT_EQ(pauses, QList<int>(echec.pauses, kPause));
  QString message = QString::fromUtf8(echec.message).replace('@', kTemporaire);
  if (echec.chemin != nullptr) {
    message += kTemporaire + "/" + QString::fromUtf8(echec.chemin);
  }
  switch (echec.cas) {
    case eCas::kLienALaPlaceDeLaCopie:
    case eCas::kDossierALaPlaceDeLaCopie:
      message = QString::fromUtf8(kTexte50) + kTemporaire + ": File exists";
      break;
    case eCas::kDisquePlein:
      EXPECT_TRUE(QString(travail.DonneMessage()).startsWith(QString::fromUtf8(kTexte50)));
      EXPECT_TRUE(QString(travail.DonneMessage()).endsWith("No space left on device"));
      message = travail.DonneMessage();
      break;
    default:
      break;
  }
  EXPECT_EQ(QString(travail.DonneMessage()), message);
  EXPECT_EQ(DecritArbre(kProduit), echec.produitMisAJour ? DecritArbre(kNouveau) : produitAvant);
  EXPECT_EQ(TraitementsCommun::Instance()->EstProduitAJour(), echec.produitMisAJour);
  ASSERT_NO_FATAL_FAILURE(AttendsMenusDe(echec.produitMisAJour ? kNouveau : QString()));
  EXPECT_EQ(DecritArbre(kDehors), dehors);
  EXPECT_EQ(EntreePresente(kTemporaire), echec.copieLaissee);
  EXPECT_FALSE(QFileInfo::exists(kCopieDeSecurite));
  EXPECT_FALSE(QFileInfo::exists("/tmp/ScriptMajCalvoriaPre"));
  EXPECT_FALSE(QFileInfo::exists("/tmp/ScriptMajCalvoriaPost"));

  switch (echec.cas) {
    case eCas::kAnnuleDurantCopie:
      // Stopped before the pre-script.
      EXPECT_FALSE(QFileInfo::exists(kBase + "/pre-arguments"));
      break;
    case eCas::kEchangeImpossible:
      ::umount(QFile::encodeName(kProduit).constData());
      break;
    case eCas::kDisquePlein:
      ::umount(QFile::encodeName(kParent).constData());
      break;
    case eCas::kAncienProduitIndelebile:
      EXPECT_TRUE(QFileInfo::exists(kTemporaire + "/stable.txt"));
      Execute("chattr", {"-i", kTemporaire + "/stable.txt"});
      break;
    default:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EchecTest, ::testing::ValuesIn(kEchecs),
                         [](::testing::TestParamInfo<Echec> const& info) { return std::string(info.param.nom); });

// Several actions fail while actions run side by side; the one told is the one that the run
// of one action after another would meet first, also when it takes longest to fail (the large
// patch, first of the patches, fails only once it is applied).
enum class eFaute { kGrosFinalFaux, kOctetA, kOctetAccentue, kFichierALaPlaceDeVide, kOutilFinalFaux };

struct Faute {
  eFaute faute;
  char const* nom;  // the action's name, as the message ends
  char const* texte;
};

Faute const kFautes[] = {
    {eFaute::kGrosFinalFaux, "gros.bin", kTexteMalMisAJour},
    {eFaute::kOctetA, "a.txt", kTexteDifferent},
    {eFaute::kOctetAccentue, "Données/accentué.txt", kTexteDifferent},
    {eFaute::kFichierALaPlaceDeVide, "vide",
     "Le dossier suivant ne peut pas être créé. La mise à jour ne pourra pas être appliquée.\n\n"},
    {eFaute::kOutilFinalFaux, "outils/outil.sh", kTexteMalMisAJour},
};

struct PremierEchec {
  char const* nom;
  std::vector<eFaute> fautes;
};

void PrintTo(PremierEchec const& cas, std::ostream* flux) {
  *flux << cas.nom;
}

class PremierEchecTest : public ApplicationTest, public ::testing::WithParamInterface<PremierEchec> {};

TEST_P(PremierEchecTest, IsTheOneMetFirstInTheUpdatesOrder) {
  PremierEchec const& cas = GetParam();
  ASSERT_NO_FATAL_FAILURE(CreeArbres(true));
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  for (eFaute const faute : cas.fautes) {
    switch (faute) {
      case eFaute::kGrosFinalFaux:
        ASSERT_NO_FATAL_FAILURE(ChangeCrcFinal(fichiers, "gros.bin"));
        break;
      case eFaute::kOctetA:
        EcrisFichier(kProduit + "/a.txt", "pas l'original");
        break;
      case eFaute::kOctetAccentue:
        EcrisFichier(kProduit + "/Données/accentué.txt", "pas l'original");
        break;
      case eFaute::kFichierALaPlaceDeVide:
        EcrisFichier(kProduit + "/vide", "un fichier");
        break;
      case eFaute::kOutilFinalFaux:
        ASSERT_NO_FATAL_FAILURE(ChangeCrcFinal(fichiers, "outils/outil.sh"));
        break;
    }
  }
  // The first of the failing actions in the update's order.
  Faute const* attendue = nullptr;
  for (ControleurMiseAJour::Action const& action : ControleurMiseAJour::Instance()->actions) {
    for (Faute const& faute : kFautes) {
      bool const presente = std::find(cas.fautes.begin(), cas.fautes.end(), faute.faute) != cas.fautes.end();
      if (attendue == nullptr && presente && QString(action.nom).remove(QRegularExpression("/$")) == faute.nom) {
        attendue = &faute;
      }
    }
  }
  ASSERT_NE(attendue, nullptr);
  std::vector<std::string> const produitAvant = DecritArbre(kProduit);
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  EXPECT_EQ(Lance(travail), kResultatEchec);
  EXPECT_EQ(QString(travail.DonneMessage()),
            QString::fromUtf8(attendue->texte) + kTemporaire + "/" + QString::fromUtf8(attendue->nom));
  EXPECT_EQ(DecritArbre(kProduit), produitAvant);
  EXPECT_FALSE(EntreePresente(kTemporaire));
}

INSTANTIATE_TEST_SUITE_P(
    Paralleles, PremierEchecTest,
    ::testing::Values(
        PremierEchec{"LargePatchFailingLateBeforeASmallOneFailingAtOnce", {eFaute::kOctetA, eFaute::kGrosFinalFaux}},
        PremierEchec{"TwoPatchesFailingAtOnce", {eFaute::kOctetAccentue, eFaute::kOctetA}},
        PremierEchec{"AFolderBeforeAFileCreated", {eFaute::kOutilFinalFaux, eFaute::kFichierALaPlaceDeVide}},
        PremierEchec{"APatchBeforeEverythingAfterIt",
                     {eFaute::kOutilFinalFaux, eFaute::kFichierALaPlaceDeVide, eFaute::kOctetAccentue}}),
    [](::testing::TestParamInfo<PremierEchec> const& info) { return std::string(info.param.nom); });

// Where two actions meet, the later one waits for the earlier, however long that takes: the
// removal of an entry is held a while, and what comes after it at that name, or below it, must
// still find it done.
struct OrdreGenres {
  char const* nom;
  std::vector<std::pair<char const*, char const*>> ancien;  // files: path, contents
  std::vector<std::pair<char const*, char const*>> nouveau;
  char const* retenu;  // the entry whose removal is held
};

void PrintTo(OrdreGenres const& cas, std::ostream* flux) {
  *flux << cas.nom;
}

class OrdreGenresTest : public ApplicationTest, public ::testing::WithParamInterface<OrdreGenres> {};

TEST_P(OrdreGenresTest, AnActionWaitsForTheOneBeforeItAtItsName) {
  OrdreGenres const& cas = GetParam();
  for (auto const& [nom, contenu] : cas.ancien) {
    EcrisFichier(kAncien + "/" + nom, contenu);
  }
  for (auto const& [nom, contenu] : cas.nouveau) {
    EcrisFichier(kNouveau + "/" + nom, contenu);
  }
  for (QString const& arbre : {kAncien, kNouveau}) {
    EcrisFichier(arbre + "/stable.txt", "ne change pas");
  }
  CopieArbre(kAncien, kProduit);
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  // Held during the actions only: the old product's removal runs as it is.
  std::atomic<int> attentes = 0;
  QObject::connect(
      &travail, &ApplicateurMiseAJourThreadTraitement::SignalMiseAJourEnPlace, &travail,
      [&attentes] {
        attentes = outils_attente_effacement::DonneAttentes();
        outils_attente_effacement::Libere();
      },
      Qt::DirectConnection);
  outils_attente_effacement::Arme(cas.retenu, kDureeRetenue);
  int const code = Lance(travail);
  outils_attente_effacement::Libere();
  EXPECT_EQ(code, kResultatReussi) << QString(travail.DonneMessage()).toStdString();
  EXPECT_GE(attentes, 1);
  EXPECT_EQ(DecritArbre(kProduit), DecritArbre(kNouveau));
}

INSTANTIATE_TEST_SUITE_P(
    Paralleles, OrdreGenresTest,
    ::testing::Values(OrdreGenres{"FileBecomesAFolder", {{"x", "le fichier x"}}, {{"x/f", "dans le dossier x"}}, "x"},
                      OrdreGenres{"FolderBecomesAFile", {{"y/a", "dans le dossier y"}}, {{"y", "le fichier y"}}, "a"},
                      OrdreGenres{"FileBecomesAFolderTree", {{"z", "le fichier z"}}, {{"z/sous/f", "au fond"}}, "z"}),
    [](::testing::TestParamInfo<OrdreGenres> const& info) { return std::string(info.param.nom); });

// Two names that reach one entry through a link of the tree: the action below the link runs
// alone, after the removal before it (held a while) and not beside it, which would take the
// file it creates away.
TEST_F(ApplicationTest, AnActionBelowALinkOfTheTreeRunsAlone) {
  for (QString const& arbre : {kAncien, kNouveau}) {
    EcrisFichier(arbre + "/stable.txt", "ne change pas");
    CreeLien("d", arbre + "/L");
  }
  EcrisFichier(kAncien + "/d/f", "avant");
  EcrisFichier(kNouveau + "/d/g", "après");
  CopieArbre(kAncien, kProduit);
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  // The generator never writes a name below a link of the tree; the record is changed by hand.
  ASSERT_TRUE(fichiers.corpsControle.contains(QByteArray("d/g") + '\0'));
  fichiers.corpsControle.replace(QByteArray("d/g") + '\0', QByteArray("L/f") + '\0');
  ASSERT_TRUE(ChargeBlocs(fichiers));
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  outils_attente_effacement::Arme("f", kDureeRetenue, true);
  int const code = Lance(travail);
  outils_attente_effacement::Libere();
  EXPECT_EQ(code, kResultatReussi) << QString(travail.DonneMessage()).toStdString();
  EXPECT_EQ(outils_attente_effacement::DonneAttentes(), 1);
  EXPECT_EQ(LisFichier(kProduit + "/d/f"), "après");
  EXPECT_FALSE(EntreePresente(kProduit + "/d/g"));
}

// A cancel is read between actions while they run side by side: the action that waits for the
// held one at its name never starts, nor any after it (a file whose patch is corrupt, which
// would fail the update); the run ends as cancelled, the product untouched.
TEST_F(ApplicationTest, ACancelWhileActionsRunSideBySideStartsNoFurtherAction) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  for (QString const& arbre : {kAncien, kProduit}) {
    EcrisFichier(arbre + "/x", "le fichier x");
  }
  EcrisFichier(kNouveau + "/x/f", "dans le dossier x");
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  auto const outil =
      std::find_if(controleur->actions.begin(), controleur->actions.end(),
                   [](ControleurMiseAJour::Action const& a) { return QString(a.nom) == "outils/outil.sh"; });
  ASSERT_NE(outil, controleur->actions.end());
  controleur->tamponDonnees[outil->positionPatch] = 'X';
  std::vector<std::string> const produitAvant = DecritArbre(kProduit);

  ApplicateurMiseAJourThreadTraitement travail(controleur, nullptr);
  PrepareDossiers(kProduit);
  outils_attente_effacement::Arme("x", kDureeAttenteMax);
  travail.start();
  EXPECT_TRUE(outils_attente_effacement::AttendsDebut());
  travail.PriseAnnuleMiseAJour();
  outils_attente_effacement::Libere();
  travail.wait();
  EXPECT_EQ(travail.DonneCodeResultat(), kResultatAnnule) << QString(travail.DonneMessage()).toStdString();
  EXPECT_EQ(DecritArbre(kProduit), produitAvant);
  EXPECT_FALSE(EntreePresente(kTemporaire));
}

// The update is told in place, so that its success can be shown, before the old version's
// removal begins; the run ends only once that removal, held here, has ended.
TEST_F(ApplicationTest, TheUpdateIsToldInPlaceBeforeTheOldVersionIsRemoved) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  int attentesEnPlace = -1;
  std::vector<std::string> produitEnPlace;
  bool ancienneVersionEntiere = false;
  QObject::connect(
      &travail, &ApplicateurMiseAJourThreadTraitement::SignalMiseAJourEnPlace, &travail,
      [&] {
        attentesEnPlace = outils_attente_effacement::DonneAttentes();
        produitEnPlace = DecritArbre(kProduit);
        ancienneVersionEntiere = DecritArbre(kTemporaire) == DecritArbre(kAncien);
      },
      Qt::DirectConnection);
  PrepareDossiers(kProduit);
  // Only the old version holds a stable.txt that is removed: no action touches it.
  outils_attente_effacement::Arme("stable.txt", kDureeAttenteMax);
  travail.start();
  EXPECT_TRUE(outils_attente_effacement::AttendsDebut());
  EXPECT_FALSE(travail.wait(kDureeRetenue));
  outils_attente_effacement::Libere();
  travail.wait();
  EXPECT_EQ(travail.DonneCodeResultat(), kResultatReussi) << QString(travail.DonneMessage()).toStdString();
  EXPECT_EQ(attentesEnPlace, 0);
  EXPECT_EQ(produitEnPlace, DecritArbre(kNouveau));
  EXPECT_TRUE(ancienneVersionEntiere);
  EXPECT_FALSE(EntreePresente(kTemporaire));
}

TEST_F(ApplicationTest, ACancelAfterTheLastActionIsNotActedUpon) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  // The post-script waits, once started, for the test to have asked to stop.
  ASSERT_NO_FATAL_FAILURE(Genere({},
                                 "#!/bin/sh\ntouch /tmp/essai/post-commence\n"
                                 "while [ ! -e /tmp/essai/post-reprise ]; do sleep 0.01; done\n"));
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  PrepareDossiers(kProduit);
  travail.start();
  while (!QFileInfo::exists(kBase + "/post-commence")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  travail.PriseAnnuleMiseAJour();
  EcrisFichier(kBase + "/post-reprise", "");
  travail.wait();
  EXPECT_EQ(travail.DonneCodeResultat(), kResultatReussi);
  EXPECT_EQ(DecritArbre(kProduit), DecritArbre(kNouveau));
}

TEST_F(ApplicationTest, DeletionsAlreadyDoneAndFoldersThatExistDoNotStopTheUpdate) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  ASSERT_TRUE(QFile::remove(kProduit + "/Ressources/obsolete.txt"));
  ASSERT_TRUE(QDir(kProduit + "/vieux").removeRecursively());
  ASSERT_TRUE(QDir().mkpath(kProduit + "/vide"));
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  EXPECT_EQ(Lance(travail), 0) << QString(travail.DonneMessage()).toStdString();
  EXPECT_EQ(DecritArbre(kProduit), DecritArbre(kNouveau));
}

TEST_F(ApplicationTest, TotalsOf2GiBOrMoreAreScaledToFitTheProgressBar) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  // Actions of no kind still count in the total, whose sum no longer fits an int.
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  for (int i = 0; i < 3; i++) {
    controleur->AjouteAction(ControleurMiseAJour::Action::kAucune, UniChaine(QStringLiteral("rien")), 0, 0, 0, INT_MAX,
                             0, 0, 0, 0);
  }
  qint64 total = 0;
  for (ControleurMiseAJour::Action const& action : controleur->actions) {
    total += action.tailleFinale;
  }
  ApplicateurMiseAJourThreadTraitement travail(controleur, nullptr);
  QSignalSpy debut(&travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementMiseAJour);
  QSignalSpy progression(&travail, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression);
  EXPECT_EQ(Lance(travail), 0) << QString(travail.DonneMessage()).toStdString();
  ASSERT_EQ(debut.size(), 1);
  EXPECT_EQ(debut.at(0).at(0).toInt(), int(total >> 2));
  ASSERT_FALSE(progression.isEmpty());
  int precedent = 0;
  for (QList<QVariant> const& valeurs : progression) {
    EXPECT_GE(valeurs.at(1).toInt(), precedent);
    EXPECT_LE(valeurs.at(1).toInt(), debut.at(0).at(0).toInt());
    precedent = valeurs.at(1).toInt();
  }
}

TEST_F(ApplicationTest, HostileNamesAreRefusedBeforeAnythingRuns) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  ASSERT_NO_FATAL_FAILURE(Genere({}, {}));
  for (QByteArray const hostile : {"../dehors/outil.sh", "/tmp/essai/x.sh", "outils/../../x"}) {
    FichiersMiseAJour modifie = fichiers;
    QByteArray const avant("outils/outil.sh");
    ASSERT_TRUE(modifie.corpsControle.contains(avant + '\0'));
    modifie.corpsControle.replace(avant + '\0', hostile + '\0');
    EXPECT_FALSE(ChargeBlocs(modifie)) << hostile.toStdString();
  }
}

// The worker's own entry to the patch applier: its argument count, the engine's progress
// told through its signal with the running total, and its cancel flag (the engine's codes:
// the engine's tests).
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

class Applicateur : public ApplicateurMiseAJourThreadTraitement {
 public:
  Applicateur() : ApplicateurMiseAJourThreadTraitement(nullptr, nullptr) {
    connect(this, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression, [this](int fichier, int total) {
      progressions.append({fichier, total});
      if (progressions.size() == annuleApres) {
        PriseAnnuleMiseAJour();
      }
    });
  }

  int Applique(QString const& ancien, QString const& nouveau, QString const& patch) {
    Arguments arguments{"bspatch", ancien, nouveau, patch};
    return bspatch_main(arguments.argc(), arguments.argv());
  }

  void MetsTotal(qint32 total) { totalCourant = total; }

  QList<QPair<int, int>> progressions;
  // The progress signal after which the user cancels; 0: never.
  qsizetype annuleApres = 0;
};

// A patch that builds contenu from nothing in runs of at most pas bytes.
QByteArray PatchParMorceaux(QByteArray const& contenu, qint64 pas) {
  QList<Triplet> triplets;
  for (qint64 position = 0; position < contenu.size(); position += pas) {
    triplets.append({0, std::min<qint64>(pas, contenu.size() - position), 0});
  }
  return CreePatch(contenu.size(), EncodeTriplets(triplets), "", contenu);
}

TEST(BsPatchEntiers, LitLaGrandeurEtLeSigne) {
  for (EncodageEntier const& cas : kEncodagesEntiers) {
    QByteArray const octets = QByteArray::fromHex(cas.hex);
    EXPECT_EQ(ApplicateurMiseAJourThreadTraitement::offtin(reinterpret_cast<unsigned char const*>(octets.data())),
              cas.valeur)
        << cas.hex;
  }
  for (qint64 valeur : {qint64(0), qint64(5), qint64(-5), qint64(1) << 40, -(qint64(1) << 40), kMax, -kMax}) {
    QByteArray const octets = EncodeEntier(valeur);
    EXPECT_EQ(ApplicateurMiseAJourThreadTraitement::offtin(reinterpret_cast<unsigned char const*>(octets.data())),
              valeur);
  }
}

class BsPatchTravailleur : public FichiersMoteurTest {
 protected:
  Applicateur applicateur;

  int Applique(QByteArray const& contenuPatch, QString const& cheminAncien) {
    EcrisFichier(patch, contenuPatch);
    return applicateur.Applique(cheminAncien, nouveau, patch);
  }
};

TEST_F(BsPatchTravailleur, QuatreArgumentsSinonLeCode1) {
  EcrisFichier(ancien, "l'ancien contenu");
  EcrisFichier(patch, CreePatch(4, EncodeTriplets({{0, 4, 0}}), "", "neuf"));
  Arguments arguments{"bspatch", ancien, nouveau, patch};
  EXPECT_EQ(applicateur.bspatch_main(3, arguments.argv()), kBsPatchNombreArguments);
  EXPECT_FALSE(QFile::exists(nouveau));
  EXPECT_EQ(applicateur.bspatch_main(arguments.argc(), arguments.argv()), kBsPatchReussi);
  EXPECT_EQ(LisFichier(nouveau), "neuf");
}

TEST_F(BsPatchTravailleur, ProgressionAuPlusCinquanteFois) {
  applicateur.MetsTotal(1000);
  QByteArray const grand(1000000, 'g');
  QList<QPair<int, int>> toutes;
  for (int k = 0; k < 50; k++) {
    toutes.append({k * 20000, k * 20000 + 1000});
  }
  struct Cas {
    char const* quoi;
    QByteArray patch;
    QList<QPair<int, int>> attendues;
  };
  Cas const cas[] = {
      {"1 MB in runs of 1000 bytes: every 2 %", PatchParMorceaux(grand, 1000), toutes},
      {"1 MB in one run", PatchParMorceaux(grand, 1000000), {{0, 1000}}},
      {"10000 bytes in runs of 10: once", PatchParMorceaux(QByteArray(10000, 'p'), 10), {{0, 1000}}},
      {"empty new file: never", CreePatch(0, "", "", ""), {}},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    EcrisFichier(nouveau, "ancien texte");
    applicateur.progressions.clear();
    EXPECT_EQ(Applique(un.patch, kCheminFichierVide), kBsPatchReussi);
    EXPECT_EQ(applicateur.progressions, un.attendues);
  }
  EXPECT_EQ(LisFichier(nouveau), "");
  EXPECT_TRUE(QFile::exists(nouveau));
}

TEST_F(BsPatchTravailleur, AnnulationArreteAuPasSuivantSansRienEcrire) {
  QByteArray const contenu(1000000, 'n');
  EcrisFichier(ancien, "l'ancien");
  EcrisFichier(patch, PatchParMorceaux(contenu, 1000));
  applicateur.annuleApres = 1;
  EXPECT_EQ(applicateur.Applique(ancien, ancien, patch), kBsPatchReussi);
  EXPECT_EQ(applicateur.progressions.size(), 1);
  EXPECT_EQ(LisFichier(ancien), "l'ancien");
  applicateur.progressions.clear();
  EXPECT_EQ(applicateur.Applique(ancien, nouveau, patch), kBsPatchReussi);
  EXPECT_TRUE(applicateur.progressions.isEmpty());
  EXPECT_FALSE(QFile::exists(nouveau));
}

}  // namespace
