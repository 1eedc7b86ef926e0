// Tests of the file routines: kinds of paths, rights, removal and renaming, copies that
// replace their destination, folder contents.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "DAlerteInfo.h"
#include "OutilsTestsNoyau.h"
#include "RoutinesFichier.h"

using OutilsTestsNoyau::VariableTemporaire;

namespace {

// Must return void, as the ASSERT macros require. A failed ASSERT returns from this helper alone:
// the failure is recorded, and the calling test still runs its following lines with the wrong
// owner or mode.
void MetsModeEtProprietaire(QString const& chemin, mode_t mode, uid_t proprietaire, gid_t groupe) {
  QByteArray const octets = QFile::encodeName(chemin);
  ASSERT_EQ(chown(octets.constData(), proprietaire, groupe), 0) << chemin.toStdString();
  ASSERT_EQ(chmod(octets.constData(), mode), 0) << chemin.toStdString();
}

// The set makes comparisons independent of the order in which a folder is listed. It also merges
// duplicates, so a name listed twice would go unnoticed.
std::set<QString> EnEnsemble(std::list<UniChaine> const& liste) {
  std::set<QString> ensemble;
  for (UniChaine const& element : liste) {
    ensemble.insert(element);
  }
  return ensemble;
}

// The user named by LOGNAME, whose rights the routines check; no name unsets it.
class Utilisateur : public VariableTemporaire {
 public:
  explicit Utilisateur(std::optional<QByteArray> const& nom) : VariableTemporaire("LOGNAME", nom) {}
};

class RoutinesFichierDossier : public testing::Test {
 protected:
  // Stays the first member: d and utilisateur are initialised from its path, and members are
  // initialised in the order of their declaration. Being destroyed last, the folder also outlives
  // them.
  QTemporaryDir dossier;
  QString d = dossier.path();
  // The owner of the files this test makes: the user whose rights the tests check.
  Utilisateur utilisateur{QFileInfo(dossier.path()).owner().toLocal8Bit()};
};

}  // namespace

TEST_F(RoutinesFichierDossier, NatureDesChemins) {
  EcrisFichier(d + "/f", "x");
  QDir().mkdir(d + "/rep");
  QFile::link(d + "/f", d + "/lienFichier");
  QFile::link(d + "/rep", d + "/lienDossier");
  struct Cas {
    char const* nom;
    // Each pair holds the answer with links followed, then the answer when a link counts as
    // neither file nor folder (second argument true in the calls below).
    bool existe, fichier, fichierSansLien, dossier, dossierSansLien;
  };
  Cas const cas[] = {
      {"f", true, true, true, false, false},
      {"rep", true, false, false, true, true},
      {"lienFichier", true, true, false, false, false},
      {"lienDossier", true, false, false, true, false},
      {"manquant", false, false, false, false, false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    QString const chemin = d + "/" + c.nom;
    EXPECT_EQ(RoutinesFichier::FichierExiste(chemin), c.existe);
    // The free function takes a name and a folder. The folder may end with a slash or not, and an
    // empty folder leaves the name to stand as a complete path.
    EXPECT_EQ(FichierExiste(QString(c.nom), d), c.existe);
    EXPECT_EQ(FichierExiste(QString(c.nom), d + "/"), c.existe);
    EXPECT_EQ(FichierExiste(chemin, QString()), c.existe);
    EXPECT_EQ(RoutinesFichier::EstFichier(chemin, false), c.fichier);
    EXPECT_EQ(RoutinesFichier::EstFichier(chemin, true), c.fichierSansLien);
    EXPECT_EQ(RoutinesFichier::EstDossier(chemin, false), c.dossier);
    EXPECT_EQ(RoutinesFichier::EstDossier(chemin, true), c.dossierSansLien);
  }
  EXPECT_TRUE(RoutinesFichier::PeutLire(d + "/f"));
  EXPECT_TRUE(PeutLire(d + "/f"));
  EXPECT_FALSE(RoutinesFichier::PeutLire(d + "/manquant"));
}

// The process is root here, so the system itself would refuse almost nothing. The refusals
// expected below come from comparing the file's owner with LOGNAME and from the mode bits.
TEST_F(RoutinesFichierDossier, DroitsDEcritureEtDExecution) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs to give files to other users";
  }
  QString const maFeuille = d + "/mien";
  QString const autreDossier = d + "/autre";
  QString const partage = d + "/partage";
  QString const groupe = d + "/groupe";
  QString const sansNom = d + "/sansNom";
  EcrisFichier(maFeuille, "x");
  EcrisFichier(groupe, "x");
  EcrisFichier(sansNom, "x");
  QDir().mkdir(autreDossier);
  QDir().mkdir(partage);
  MetsModeEtProprietaire(maFeuille, 0700, 0, 0);
  MetsModeEtProprietaire(autreDossier, 0755, 65534, 65534);
  MetsModeEtProprietaire(partage, 0777, 65534, 65534);
  // The group is root's and has every right while the others have none, which shows whether group
  // bits count.
  MetsModeEtProprietaire(groupe, 0770, 65534, 0);
  // Mode 0700 leaves ownership as the only source of rights, so a user wrongly taken for the owner
  // would show at once.
  MetsModeEtProprietaire(sansNom, 0700, 4242424, 4242424);

  Utilisateur const root("root");
  struct Cas {
    QString chemin;
    bool ecrire, executer;
  };
  // For a path that does not exist yet, the nearest existing folder decides: d for
  // nouveau/plus/bas.txt, autre (0755, another owner) for autre/nouveau/bas.txt. The 0777 of
  // partage lets anyone write. A missing file is never executable. The file groupe is refused
  // because its group bits are not consulted, and a missing name directly under / is refused even
  // to root.
  Cas const cas[] = {
      {maFeuille, true, true},
      {d + "/nouveau", true, false},
      {d + "/nouveau/plus/bas.txt", true, false},
      {autreDossier + "/nouveau/bas.txt", false, false},
      {partage + "/nouveau.txt", true, false},
      {groupe, false, false},
      {"/tarnel-absent-de-la-racine", false, false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.chemin.toStdString());
    EXPECT_EQ(RoutinesFichier::PeutEcrire(c.chemin), c.ecrire);
    EXPECT_EQ(RoutinesFichier::PeutExecuter(c.chemin), c.executer);
  }
  {
    // Now the user owns nothing here: 0700 gives the others no right on mien, while 0777 still
    // opens partage.
    Utilisateur const autre("quelquun");
    EXPECT_FALSE(RoutinesFichier::PeutEcrire(maFeuille));
    EXPECT_FALSE(RoutinesFichier::PeutExecuter(maFeuille));
    EXPECT_TRUE(RoutinesFichier::PeutEcrire(partage));
  }
  {
    // Neither an unset LOGNAME nor an owner without a name makes the user the owner.
    Utilisateur const personne(std::nullopt);
    EXPECT_FALSE(RoutinesFichier::PeutEcrire(sansNom));
    EXPECT_FALSE(RoutinesFichier::PeutExecuter(sansNom));
  }
  // Only the last digit matters to a user who is not the owner: 0770 gave the others nothing, 0701
  // gives them execution.
  MetsModeEtProprietaire(groupe, 0701, 65534, 0);
  EXPECT_TRUE(RoutinesFichier::PeutExecuter(groupe));
}

TEST_F(RoutinesFichierDossier, DestructionEtRenommage) {
  EcrisFichier(d + "/a", "a");
  EcrisFichier(d + "/b", "b");
  // Renaming never overwrites: b keeps its content, and a is still there for the next renaming to
  // succeed.
  EXPECT_FALSE(RoutinesFichier::RenommeFichier(d + "/a", d + "/b"));
  EXPECT_EQ(LisFichier(d + "/b"), "b");
  EXPECT_TRUE(RoutinesFichier::RenommeFichier(d + "/a", d + "/c"));
  EXPECT_EQ(LisFichier(d + "/c"), "a");

  EXPECT_TRUE(RoutinesFichier::DetruisFichier(d + "/b", 3));
  EXPECT_FALSE(QFileInfo::exists(d + "/b"));
  // Destroying a file that is already gone reports failure.
  EXPECT_FALSE(RoutinesFichier::DetruisFichier(d + "/b", 3));
  EXPECT_TRUE(DetruisFichier(d + "/c", 0));
  EXPECT_FALSE(QFileInfo::exists(d + "/c"));
}

TEST_F(RoutinesFichierDossier, CopieRemplaceLaDestination) {
  EcrisFichier(d + "/source", "nouveau contenu");
  // An execute bit for the others is not what a newly written file gets by default, so equal
  // permissions below show that the mode came from the source, even over an existing destination.
  ASSERT_EQ(chmod(QFile::encodeName(d + "/source").constData(), 0751), 0);
  EcrisFichier(d + "/destination", "ancien");

  EXPECT_TRUE(RoutinesFichier::CopieFichier(QString(d + "/source"), QString(d + "/destination")));
  EXPECT_EQ(LisFichier(d + "/destination"), "nouveau contenu");
  EXPECT_EQ(QFile::permissions(d + "/destination"), QFile::permissions(d + "/source"));
  EXPECT_TRUE(RoutinesFichier::CopieFichier(QString(d + "/source"), QString(d + "/neuf")));
  EXPECT_EQ(LisFichier(d + "/neuf"), "nouveau contenu");
  // Hidden entries are listed too, so a leftover working file with a dotted name would make this
  // fail.
  EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"destination", "neuf", "source"}))
      << "nothing left beside the copies";
}

TEST_F(RoutinesFichierDossier, CopieSousUnNomDeLongueurMaximale) {
  // The copy made beside the destination must fit the longest name a folder accepts.
  EcrisFichier(d + "/source", "contenu");
  // The limit is in bytes: 255 times n makes 255 bytes, while 127 times é makes 254 in UTF-8, at
  // two bytes each. A working name shortened by characters would pass the first case and could
  // overflow in the second.
  for (QString const& nom : {QString(255, u'n'), QString(127, u'\u00e9')}) {
    SCOPED_TRACE(nom.size());
    // Stops the test if the file name encoding yields shorter names, which would no longer come
    // near the limit.
    ASSERT_GE(QFile::encodeName(nom).size(), 254);
    EXPECT_TRUE(RoutinesFichier::CopieFichier(QString(d + "/source"), QString(d + "/" + nom)));
    EXPECT_EQ(LisFichier(d + "/" + nom), "contenu");
    EXPECT_TRUE(RoutinesFichier::CopieFichier(QString(d + "/source"), QString(d + "/" + nom))) << "replacing it";
  }
  // Three entries: the source and one file for each of the two names.
  EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3)
      << "nothing left beside the copies";
}

TEST_F(RoutinesFichierDossier, CopieRefuseeLaisseLaDestination) {
  EcrisFichier(d + "/destination", "ancien");
  QDir().mkdir(d + "/dossier");
  EcrisFichier(d + "/f", "f");
  struct Cas {
    char const* nom;
    QString source;
    QString destination;
  };
  // The fourth case resolves to the destination itself, since dossier exists and the path goes in
  // and out of it: comparing the two strings would not reveal it. Copying a file onto itself must
  // not empty it.
  Cas const cas[] = {
      {"missing source", d + "/manquant", d + "/destination"},
      {"source that does not open as a file", d + "/dossier", d + "/destination"},
      {"onto itself", d + "/destination", d + "/destination"},
      {"onto itself through another spelling", d + "/destination", d + "/./dossier/../destination"},
      {"destination folder missing", d + "/f", d + "/manquant/x"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_FALSE(RoutinesFichier::CopieFichier(c.source, c.destination));
    EXPECT_EQ(LisFichier(d + "/destination"), "ancien");
  }
  {
    Utilisateur const autre("quelquun");
    // Only root can give the file this owner for certain. The system would let the process write,
    // so the refusal comes from LOGNAME: quelquun is not the owner, and 0644 gives the others no
    // writing.
    if (geteuid() == 0) {
      MetsModeEtProprietaire(d + "/destination", 0644, 0, 0);
      EXPECT_FALSE(RoutinesFichier::CopieFichier(QString(d + "/f"), QString(d + "/destination")));
      EXPECT_EQ(LisFichier(d + "/destination"), "ancien");
    }
  }
  EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"destination", "dossier", "f"}));
}

// The copy takes the place of the name: the link disappears, and the file it pointed to keeps its
// content.
TEST_F(RoutinesFichierDossier, CopieSurUnLienRemplaceLeLien) {
  EcrisFichier(d + "/source", "copie");
  EcrisFichier(d + "/cible", "cible");
  QFile::link(d + "/cible", d + "/lien");
  EXPECT_TRUE(RoutinesFichier::CopieFichier(QString(d + "/source"), QString(d + "/lien")));
  EXPECT_FALSE(QFileInfo(d + "/lien").isSymLink());
  EXPECT_EQ(LisFichier(d + "/lien"), "copie");
  EXPECT_EQ(LisFichier(d + "/cible"), "cible");
}

TEST_F(RoutinesFichierDossier, ContenuDuDossier) {
  EcrisFichier(d + "/f.txt", "");
  EcrisFichier(d + "/g.doc", "");
  EcrisFichier(d + "/.cache", "");
  QDir().mkdir(d + "/sub");
  QDir().mkdir(d + "/.cachay");
  QFile::link(d + "/f.txt", d + "/lienFichier");
  QFile::link(d + "/sub", d + "/lienDossier");
  struct Cas {
    char const* filtres;
    // A sum of bits: 1 for folders, 2 for files, 4 for links. Without the 4, a link is left out
    // whatever it leads to.
    int genres;
    std::set<QString> attendu;
  };
  // The hidden .cache and .cachay appear in no result, though "*" with folders does give "." and
  // "..". Filters are separated by semicolons, and an empty one matches nothing: "*.txt;;s*" gives
  // only f.txt and sub, and an empty list of filters gives nothing.
  Cas const cas[] = {
      {"*", 1, {".", "..", "sub"}},
      {"*", 2, {"f.txt", "g.doc"}},
      {"*", 3, {".", "..", "sub", "f.txt", "g.doc"}},
      {"*", 7, {".", "..", "sub", "f.txt", "g.doc", "lienFichier", "lienDossier"}},
      {"*.txt;*.doc", 2, {"f.txt", "g.doc"}},
      {"*.txt;;s*", 3, {"f.txt", "sub"}},
      {"lien*", 7, {"lienFichier", "lienDossier"}},
      {"", 3, {}},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(std::string(c.filtres) + " " + std::to_string(c.genres));
    EXPECT_EQ(EnEnsemble(RoutinesFichier::DonneContenuDossier(d, QString(c.filtres), c.genres, false)), c.attendu);
  }
  // The last argument chooses between bare names (false, above) and names preceded by the folder's
  // path (true).
  EXPECT_EQ(EnEnsemble(RoutinesFichier::DonneContenuDossier(d, QString("*.txt"), 2, true)),
            (std::set<QString>{d + "/f.txt"}));
  EXPECT_TRUE(RoutinesFichier::DonneContenuDossier(d + "/manquant", QString("*"), 3, false).empty());
}

TEST(RoutinesFichier, CompareNomsRepertoires) {
  struct Cas {
    char const* premier;
    char const* second;
    bool egaux;
  };
  // The comparison works on the text, since none of these folders needs to exist: "/a//b/c/.."
  // reduces to "/a/b", and a final slash does not count. Case does count, and a relative path
  // never equals an absolute one.
  Cas const cas[] = {
      {"/a/./b", "/a/b/", true}, {"/a//b/c/..", "/a/b", true}, {"", "", true},
      {"", "/", false},          {"/A/b", "/a/b", false},      {"a/b", "/a/b", false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(std::string(c.premier) + " | " + c.second);
    EXPECT_EQ(CompareNomsRepertoires(QString(c.premier), QString(c.second)), c.egaux);
  }
}

TEST(RoutinesFichier, ContenuBinaireOuRTF) {
  QTemporaryDir dossier;
  QByteArray loinDansLeFichier(200000, 'a');
  // The only zero byte lies three quarters of the way in, so a search limited to the start of the
  // file would take it for text.
  loinDansLeFichier[150000] = '\0';
  struct Cas {
    char const* nom;
    QByteArray contenu;
    bool binaire, rtf;
  };
  // The explicit length 6 keeps the final zero, which would otherwise end the string at five
  // bytes. For RTF, the six bytes "{\rtf1" are enough on their own, five are too few, and case
  // matters.
  Cas const cas[] = {
      {"empty", "", false, false},
      {"text", "du texte\n", false, false},
      {"zero at the end", QByteArray("texte\0", 6), true, false},
      {"zero far in", loinDansLeFichier, true, false},
      {"rtf", "{\\rtf1\\ansi x}", false, true},
      {"rtf exactly", "{\\rtf1", false, true},
      {"five bytes", "{\\rtf", false, false},
      {"other case", "{\\RTF1 x", false, false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    QString const chemin = dossier.path() + "/" + c.nom;
    EcrisFichier(chemin, c.contenu);
    EXPECT_EQ(EstBinaire(chemin), c.binaire);
    EXPECT_EQ(EstRTF(chemin), c.rtf);
  }
  // A file that cannot be read is neither binary nor RTF, so false does not prove that it exists.
  EXPECT_FALSE(EstBinaire(dossier.path() + "/manquant"));
  EXPECT_FALSE(EstRTF(dossier.path() + "/manquant"));
}

// Pins down the answers callers get here: locking leaves the file reported as unlocked, any file
// such as this plain one is reported in use, and destroying by pattern leaves a matching file in
// place.
TEST(RoutinesFichier, FonctionsAbsentesDeLaPlateforme) {
  QTemporaryDir dossier;
  QString const chemin = dossier.path() + "/f.tmp";
  EcrisFichier(chemin, "x");
  VerrouilleFichier(chemin);
  EXPECT_FALSE(EstVerrouillayFichier(chemin));
  DeverrouilleFichier(chemin);
  EXPECT_TRUE(EstEnUtilisation(chemin));
  DetruisFichierJoker(dossier.path(), QString("*.tmp"));
  EXPECT_TRUE(QFileInfo::exists(chemin));
}

namespace {

class DelegueEnregistreur : public DAlerteDeleguay {
 public:
  int TraiteDAlerte(DAlerteInfo const& info) override {
    // Stores a copy, so the test can read the alert after the call that raised it has returned.
    alertes.push_back(info);
    return 0x4000;
  }
  // Both kinds of alert land in the same list, so the count covers them together.
  int TraiteDAlerteRappel(DAlerteInfo const& info, UniChaine const&) override { return TraiteDAlerte(info); }
  std::vector<DAlerteInfo> alertes;
};

}  // namespace

TEST(RoutinesFichier, PasDEditeurParDefaut) {
  EXPECT_FALSE(LancerFichierEditeurParDefautDuSysteme(QString("/doc/lettre.odt"), true)) << "no delegate";

  DelegueEnregistreur delegue;
  // The delegate is a local object registered by address. It is withdrawn before any check,
  // because a failing ASSERT would leave the test and destroy it while still registered.
  DAlerteDeleguay::MetsDAlerteDeleguay(&delegue);
  bool const avecAvertissement = LancerFichierEditeurParDefautDuSysteme(QString("/doc/lettre.v2.odt"), true);
  bool const sansExtension = LancerFichierEditeurParDefautDuSysteme(QString("notes"), true);
  bool const sansAvertissement = LancerFichierEditeurParDefautDuSysteme(QString("/doc/lettre.odt"), false);
  DAlerteDeleguay::MetsDAlerteDeleguay(nullptr);

  EXPECT_FALSE(avecAvertissement);
  EXPECT_FALSE(sansExtension);
  EXPECT_FALSE(sansAvertissement);
  // Two alerts for three calls: the one made with false stays silent. An ASSERT, because the lines
  // below index both elements.
  ASSERT_EQ(delegue.alertes.size(), 2u);
  EXPECT_EQ(delegue.alertes[0].DonneTypeDialogue(), DAlerteInfo::kDialogueAlerte);
  QString const debut = QString::fromUtf8(
      "Aucun éditeur par défaut n’est disponible sur votre système pour les "
      "fichiers de type ");
  // The type is what follows the last dot, in capitals: lettre.v2.odt gives ODT. Without a dot,
  // the whole name serves, so notes gives NOTES.
  EXPECT_EQ(QString(delegue.alertes[0].DonneMessage()), debut + "ODT.");
  EXPECT_EQ(QString(delegue.alertes[1].DonneMessage()), debut + "NOTES.");
}
