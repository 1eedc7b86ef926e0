// Tests of the folder routines: path editing, folders made and removed, the standard folders,
// listings, sizes and the recursive copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>

#include "OutilsTestsNoyau.h"
#include "RoutinesRepertoire.h"

using OutilsTestsNoyau::VariableTemporaire;

namespace {

// Keeps the order of the list, so the listing tests below check the order of the entries as well
// as their names.
QStringList EnTextes(QList<UniChaine> const& liste) {
  QStringList textes;
  for (UniChaine const& element : liste) {
    textes << QString(element);
  }
  return textes;
}

// A program that writes its arguments, one a line, beside itself, then ends as asked.
QString CreeProgrammeTemoin(QString const& dossier, QString const& fin, QString const& nom = "temoin") {
  QString const chemin = dossier + "/" + nom;
  // In the script `$0` is the path it was started with, so the record lands at `chemin` +
  // ".arguments" and its presence shows that the program ran. printf reuses its format for each
  // argument, which gives one line apiece. `fin` comes last, so a program that then fails has
  // still left its record.
  EcrisFichier(chemin, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n" + fin + "\n").toUtf8());
  // The execute right is added to those the file already has; without it the system would refuse
  // to start the script.
  QFile::setPermissions(chemin, QFile::permissions(chemin) | QFileDevice::ExeOwner);
  return chemin;
}

QStringList ArgumentsDuTemoin(QString const& temoin) {
  QString const texte = QString::fromUtf8(LisFichier(temoin + ".arguments"));
  // The text ends with a line break, and splitting there would add an empty last entry.
  // SkipEmptyParts drops it, but it would drop an empty argument too.
  return texte.isEmpty() ? QStringList() : texte.split('\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST(RoutinesRepertoire, EditionDesChemins) {
  struct Cas {
    char const* avant;
    char const* ajoute;
    char const* enleve;
    char const* nettoye;
    char const* dernierEnleve;
  };
  // An empty text gets no final "/", so nothing turns into the root. Removing the last folder
  // ignores a final "/": "/a/b/c/" gives "/a/b". Only NettoieRepertoire resolves the path: in
  // "/a/./b//c/../" the "." goes, "//" becomes "/" and ".." cancels "c", which leaves "/a/b/". The
  // other routines edit the text as it stands.
  Cas const cas[] = {
      {"", "/", "", "", ""},
      {"/", "/", "", "/", ""},
      {"/a", "/a/", "/a", "/a/", ""},
      {"abc", "abc/", "abc", "abc/", ""},
      {"/a/b", "/a/b/", "/a/b", "/a/b/", "/a"},
      {"/a/b/c/", "/a/b/c/", "/a/b/c", "/a/b/c/", "/a/b"},
      {"/a/./b//c/../", "/a/./b//c/../", "/a/./b//c/..", "/a/b/", "/a/./b//c"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.avant);
    UniChaine texte = QString(c.avant);
    RoutinesRepertoire::AjouteBackslashFinRepertoire(texte);
    EXPECT_EQ(QString(texte), c.ajoute);
    // Each routine edits its argument in place, so the text is set again before the next one.
    texte = QString(c.avant);
    RoutinesRepertoire::EnleveBackslashFinRepertoire(texte);
    EXPECT_EQ(QString(texte), c.enleve);
    texte = QString(c.avant);
    RoutinesRepertoire::NettoieRepertoire(texte);
    EXPECT_EQ(QString(texte), c.nettoye);
    texte = QString(c.avant);
    // The result is true only when something is left of the path: "/a" and "abc" both end empty
    // and give false.
    EXPECT_EQ(RoutinesRepertoire::EnleveDernierDossierRepertoire(texte), std::strlen(c.dernierEnleve) > 0);
    EXPECT_EQ(QString(texte), c.dernierEnleve);
  }
}

TEST(RoutinesRepertoire, EditionDesChainesC) {
  char tampon[64] = "";
  AjouteBackslashFinRepertoire(tampon);
  EXPECT_STREQ(tampon, "");
  std::strcpy(tampon, "/a");
  AjouteBackslashFinRepertoire(tampon);
  // The second call must change nothing: "/a/" does not become "/a//".
  AjouteBackslashFinRepertoire(tampon);
  EXPECT_STREQ(tampon, "/a/");
  EXPECT_TRUE(EnleveBackslashFinRepertoire(tampon));
  EXPECT_STREQ(tampon, "/a");
  std::strcpy(tampon, "/");
  // The slash is taken off even though the result is false; false says that the path is now empty.
  EXPECT_FALSE(RoutinesRepertoire::EnleveBackslashFinRepertoire(tampon));
  EXPECT_STREQ(tampon, "");

  wchar_t large[16] = L"";
  AjouteBackslashFinRepertoire(large);
  EXPECT_STREQ(large, L"");
  std::wcscpy(large, L"/é");
  AjouteBackslashFinRepertoire(large);
  EXPECT_STREQ(large, L"/é/");

  // UTF-8 text stays whole through the round trip.
  std::strcpy(tampon, "/dossier/été/ü/");
  // The final "/" does not count as a folder of its own, so "ü" is what goes. Its two UTF-8 bytes
  // must go together, and those of "été" must stay as they were.
  EnleveDernierDossierRepertoire(tampon);
  EXPECT_STREQ(tampon, "/dossier/été");

  std::strcpy(tampon, "/var/lib/fichier.txt");
  EnleveNomFichierDuRepertoire(tampon);
  EXPECT_STREQ(tampon, "/var/lib");
  std::wcscpy(large, L"/opt/x.bin");
  EnleveNomFichierDuRepertoire(large);
  EXPECT_STREQ(large, L"/opt");

  std::strcpy(tampon, "/a/b/nom.txt");
  char nom[16];
  // No size is passed, so the caller must provide enough room: "nom.txt" takes 8 of the 16 bytes,
  // terminator included.
  DonneNomDuFichier(tampon, nom);
  EXPECT_STREQ(nom, "nom.txt");
}

TEST(RoutinesRepertoire, NomDuFichierEtDossierParent) {
  UniChaine nom;
  EXPECT_TRUE(RoutinesRepertoire::DonneNomDuFichier(QString("/a/b/c.txt"), nom));
  EXPECT_EQ(QString(nom), "c.txt");
  // A path that ends in "/" names no file, and the result says so.
  EXPECT_FALSE(RoutinesRepertoire::DonneNomDuFichier(QString("/a/b/"), nom));

  UniChaine chemin = QString("/a/b/c.txt");
  RoutinesRepertoire::EnleveNomFichierDuRepertoire(chemin);
  EXPECT_EQ(QString(chemin), "/a/b");
  chemin = QString("c.txt");
  RoutinesRepertoire::EnleveNomFichierDuRepertoire(chemin);
  // A bare file name has no folder part to keep, so the answer is the current folder rather than
  // an empty text.
  EXPECT_EQ(QString(chemin), QDir::currentPath());
}

TEST(RoutinesRepertoire, ExistenceEtLisibilite) {
  QTemporaryDir dossier;
  QString const fichier = dossier.path() + "/f";
  EcrisFichier(fichier, "x");
  QString const manquant = dossier.path() + "/manquant";

  EXPECT_TRUE(RoutinesRepertoire::RepertoireExiste(dossier.path()));
  // Despite its name the routine answers true for a plain file as well: it tells whether the path
  // exists, not what it is. RepertoireLisible, below, is the one that refuses a file.
  EXPECT_TRUE(RoutinesRepertoire::RepertoireExiste(fichier));
  EXPECT_FALSE(RoutinesRepertoire::RepertoireExiste(manquant));
  EXPECT_TRUE(RepertoireExiste(QFile::encodeName(fichier).constData()));

  EXPECT_TRUE(RoutinesRepertoire::RepertoireLisible(dossier.path()));
  EXPECT_FALSE(RoutinesRepertoire::RepertoireLisible(fichier));
  EXPECT_FALSE(RoutinesRepertoire::RepertoireLisible(manquant));
}

TEST(RoutinesRepertoire, CreationEtDestruction) {
  QTemporaryDir dossier;
  QString const profond = dossier.path() + "/a/b/c";
  // None of "a", "a/b" and "a/b/c" exists yet; one call makes the missing parents too.
  EXPECT_TRUE(RoutinesRepertoire::CreeRepertoire(profond));
  EXPECT_TRUE(QFileInfo(profond).isDir());

  EcrisFichier(profond + "/f", "x");
  EXPECT_FALSE(RoutinesRepertoire::DetruisRepertoire(profond)) << "a folder that is not empty stays";
  QFile::remove(profond + "/f");
  // Only the last folder is removed; its parents "a" and "a/b" are not part of the request.
  EXPECT_TRUE(RoutinesRepertoire::DetruisRepertoire(profond));
  EXPECT_FALSE(QFileInfo::exists(profond));
  EXPECT_TRUE(RoutinesRepertoire::DetruisRepertoire(profond)) << "already gone";

  // The C forms read UTF-8: the folder made is the one named, not a double encoding.
  QByteArray const accentue = QFile::encodeName(dossier.path() + "/Été");
  EXPECT_TRUE(CreeRepertoire(accentue.constData()));
  EXPECT_TRUE(QFileInfo(dossier.path() + "/Été").isDir());
  // The C form takes a pointer to non-const characters, hence the cast on the constant array.
  EXPECT_TRUE(DetruisRepertoire(const_cast<char*>(accentue.constData())));
  EXPECT_FALSE(QFileInfo::exists(dossier.path() + "/Été"));
}

TEST(RoutinesRepertoire, CreationRelativeEstPriseDepuisLaRacine) {
  // A relative path names a folder under "/": the answer is about that folder, not about
  // one of the same name in the current folder.
  QTemporaryDir courant;
  // The current folder belongs to the whole process. It is put back before the results are checked
  // and before the temporary folder is destroyed, so both answers are kept in variables until
  // then.
  QString const ancien = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(courant.path()));
  // "tmp" is taken as "/tmp", which already exists: the call succeeds and makes nothing in the
  // current folder.
  bool const cree = RoutinesRepertoire::CreeRepertoire(QString("tmp"));
  // This empty decoy could be removed without trouble. If the path were read from the current
  // folder, the next call would succeed, so a false answer shows that "/usr" was tried instead.
  QDir().mkdir("usr");
  bool const detruit = RoutinesRepertoire::DetruisRepertoire(QString("usr"));
  QDir::setCurrent(ancien);
  EXPECT_TRUE(cree);
  EXPECT_FALSE(detruit) << "/usr is not empty and stays";
  EXPECT_FALSE(QFileInfo::exists(courant.path() + "/tmp"));
}

TEST(RoutinesRepertoire, DossiersDeLUtilisateur) {
  QTemporaryDir maison;
  // The folders of the user are worked out from HOME, so the expected paths stay inside the
  // temporary folder and the real home is left alone.
  VariableTemporaire home("HOME", QFile::encodeName(maison.path()));
  QString const m = maison.path();

  EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierMesDocuments()), m);
  UniChaine texte;
  RoutinesRepertoire::DonneDossierUserAppData(texte);
  // This folder comes with a final "/", unlike the documents folder just above; callers that
  // append a name must know which form they hold.
  EXPECT_EQ(QString(texte), m + "/");
  EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierUserAppDataQuenorique()), m + "/.calvoria/8.0");
  char tampon[512];
  DonneDossierUserAppData(tampon);
  EXPECT_EQ(QString::fromLocal8Bit(tampon), m + "/");

  // The choice depends on what exists. With neither folder present the accented name is the
  // default; "Downloads" is taken when it stands alone; once both exist the accented one wins
  // again.
  EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierTelechargement()), m + "/Téléchargements");
  QDir(m).mkdir("Downloads");
  EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierTelechargement()), m + "/Downloads");
  QDir(m).mkdir("Téléchargements");
  EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierTelechargement()), m + "/Téléchargements");
}

TEST(RoutinesRepertoire, DossierDuBureau) {
  QTemporaryDir maison;
  VariableTemporaire home("HOME", QFile::encodeName(maison.path()));
  QString const m = maison.path();
  struct Cas {
    char const* contenu;
    QString attendu;
  };
  // A null `contenu` means no configuration file, which gives the default "Desktop", as does a
  // file without the desktop key. `$HOME` is replaced, the quotes around a value are removed and
  // blanks inside it are kept. When the key appears twice the last line wins: "/a" then "/srv/b"
  // gives "/srv/b".
  Cas const cas[] = {
      {nullptr, m + "/Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", m + "/Bureau"},
      {"XDG_DESKTOP_DIR=\"\"\n", "\"\""},
      {"# commentaire\nXDG_DOWNLOAD_DIR=\"$HOME/T\"\nXDG_DESKTOP_DIR=/a\nXDG_DESKTOP_DIR=/srv/b\n", "/srv/b"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", m + "/Desktop"},
      {"XDG_DESKTOP_DIR=\"/Poste de travail\"\n", "/Poste de travail"},
  };
  for (bool configurationAilleurs : {false, true}) {
    QTemporaryDir ailleurs;
    QString const configuration = configurationAilleurs ? ailleurs.path() : m + "/.config";
    // With the variable empty, the file is looked for in ".config" under HOME. In the second pass
    // that folder still holds the file of the last case, "/Poste de travail", so reading the wrong
    // place would show at once.
    VariableTemporaire xdg("XDG_CONFIG_HOME", configurationAilleurs ? QFile::encodeName(configuration) : "");
    QDir().mkpath(configuration);
    for (Cas const& c : cas) {
      SCOPED_TRACE(std::string(c.contenu ? c.contenu : "(no file)") + (configurationAilleurs ? " elsewhere" : ""));
      // The file of the previous case must go first, or the case without a file would read it.
      QFile::remove(configuration + "/user-dirs.dirs");
      if (c.contenu) {
        EcrisFichier(configuration + "/user-dirs.dirs", c.contenu);
      }
      EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierBureauUtilisateur()), c.attendu);
    }
  }
}

TEST(RoutinesRepertoire, DossiersDuSysteme) {
  EXPECT_EQ(QString(RoutinesRepertoire::DonneDossierInstallationOS()), "/usr/bin/");
  // The earlier content must be replaced, not extended.
  UniChaine texte = QString("ancien");
  RoutinesRepertoire::DonneDossierInstallationOS(texte);
  EXPECT_EQ(QString(texte), "/usr/bin/");
  EXPECT_TRUE(RoutinesRepertoire::DonneDossierProgrammes(true).EstVide());

  QTemporaryDir temporaire;
  // The temporary folder follows TMPDIR, so the expected path is known whatever the machine.
  VariableTemporaire tmpdir("TMPDIR", QFile::encodeName(temporaire.path()));
  RoutinesRepertoire::DonneDossierTemporaire(texte);
  EXPECT_EQ(QString(texte), temporaire.path() + "/");

  // The C forms never write past the size they are given.
  struct Cas {
    int taille;
    char const* systeme;
  };
  // `taille` counts the terminator, so the 9 characters of "/usr/bin/" need 10. Shorter sizes
  // match keeping `taille` - 2 characters and then closing them with "/" if it is missing. For 9:
  // "/usr/bi" plus "/". For 3: "/" alone, already closed. For 2 nothing is kept, and an empty text
  // gets no slash.
  Cas const cas[] = {{64, "/usr/bin/"}, {10, "/usr/bin/"}, {9, "/usr/bi/"}, {3, "/"}, {2, ""}, {1, ""}};
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.taille);
    char tampon[80];
    // The buffer is filled with a mark so that a write at index `taille`, the first place beyond
    // the limit, can be seen. The largest size, 64, keeps that index inside the 80 bytes.
    std::memset(tampon, '#', sizeof tampon);
    DonneDossierSysteme(tampon, c.taille);
    EXPECT_STREQ(tampon, c.systeme);
    EXPECT_EQ(tampon[c.taille], '#');

    std::memset(tampon, '#', sizeof tampon);
    DonneDossierTemporaire(tampon, c.taille);
    // Here the text is simply cut to `taille` - 1 characters; no final "/" is forced onto a
    // shortened path, unlike the system folder above.
    EXPECT_EQ(QString::fromUtf8(tampon), (temporaire.path() + "/").left(c.taille - 1));
    EXPECT_EQ(tampon[c.taille], '#');
  }
}

TEST(RoutinesRepertoire, NomsTemporaires) {
  UniChaine premier;
  UniChaine second;
  RoutinesRepertoire::DonneNomFichierTemporaire(premier, QString("pre-"), QString(".suf"));
  RoutinesRepertoire::DonneNomFichierTemporaire(second, QString("pre-"), QString(".suf"));
  // The folder and the prefix are escaped because a path may hold characters that mean something
  // in an expression, such as ".". Between prefix and suffix come 32 hexadecimal digits.
  QRegularExpression const forme("^" + QRegularExpression::escape(QDir::tempPath() + "/pre-") + "[0-9a-f]{32}\\.suf$");
  EXPECT_TRUE(forme.match(premier).hasMatch()) << QString(premier).toStdString();
  EXPECT_TRUE(forme.match(second).hasMatch()) << QString(second).toStdString();
  EXPECT_NE(QString(premier), QString(second));
  // Only a name is given: the caller has to create the file.
  EXPECT_FALSE(QFileInfo::exists(premier));

  // The digits are added straight after the given text, with no "/" between: the result is a
  // sibling of "/tmp/base", not a folder inside it.
  UniChaine aleatoire = QString("/tmp/base");
  RoutinesRepertoire::DonneDossierAvecNomAleatoire(aleatoire);
  EXPECT_TRUE(QRegularExpression("^/tmp/base[0-9]+$").match(aleatoire).hasMatch()) << QString(aleatoire).toStdString();
}

class RoutinesRepertoireEffacement : public testing::Test {
 protected:
  // Must stay declared before `cible`: members are initialised in the order of declaration, and
  // `cible` is built from this folder's path.
  QTemporaryDir dossier;
  QString const garde = "Calvoria8.MiseAJour_Temporaire";
  QString const cible = dossier.path() + "/Calvoria8.MiseAJour_Temporaire";
  QString temoin;

  void SetUp() override {
    QDir().mkpath(cible + "/sous");
    EcrisFichier(cible + "/sous/f", "x");
    // The program sits beside `cible` and not inside it, so erasing the target leaves the program
    // and its record in place.
    temoin = CreeProgrammeTemoin(dossier.path(), "exit 0");
  }
};

TEST_F(RoutinesRepertoireEffacement, GardeRefuseSansLancerLeProgramme) {
  QString const autre = dossier.path() + "/autre";
  QDir().mkdir(autre);
  QDir().mkdir(dossier.path() + "/calvoria8.miseajour_temporaire");
  EcrisFichier(dossier.path() + "/x" + garde + "f", "");
  QFile::link("/", dossier.path() + "/racine." + garde);
  struct Cas {
    QString chemin;
    QString garde;
  };
  // The first cases fail on the guard: empty, reduced to nothing once its "/" is taken off, absent
  // from the path, a whole path instead of a name, or different in case on either side. In the
  // others the name does end with the guard, yet the path is a plain file, the root under four
  // spellings, or a link that leads to the root.
  Cas const cas[] = {
      {cible, ""},
      {cible, "/"},
      {autre, garde},
      {cible, cible},
      {dossier.path() + "/calvoria8.miseajour_temporaire", garde},
      {cible, "calvoria8.miseajour_temporaire"},
      {dossier.path() + "/x" + garde + "f", garde + "f"},
      {"/", "/"},
      {"//", "/"},
      {"/.", "."},
      {"/tmp/..", ".."},
      {dossier.path() + "/racine." + garde, garde},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE((c.chemin + " | " + c.garde).toStdString());
    EXPECT_FALSE(RoutinesRepertoire::EffaceRecursivementAvecProgramme(temoin, c.chemin, c.garde));
    // The program succeeds whenever it runs, so the false result alone already excludes a normal
    // run; the missing record shows that the refusal came before any launch.
    EXPECT_FALSE(QFileInfo::exists(temoin + ".arguments")) << "the program must not run";
  }
  EXPECT_TRUE(QFileInfo::exists(cible + "/sous/f"));
}

TEST_F(RoutinesRepertoireEffacement, CheminManquantNeLancePasLeProgramme) {
  // A path that does not exist counts as already erased, so the answer is true with nothing
  // started.
  EXPECT_TRUE(
      RoutinesRepertoire::EffaceRecursivementAvecProgramme(temoin, dossier.path() + "/manquant" + garde, garde));
  EXPECT_FALSE(QFileInfo::exists(temoin + ".arguments"));
}

TEST_F(RoutinesRepertoireEffacement, ArgumentsDuProgramme) {
  // One final "/" is taken off both texts; the path is one argument after "--".
  EXPECT_TRUE(RoutinesRepertoire::EffaceRecursivementAvecProgramme(temoin, cible + "/", garde + "/"));
  // "--" ends the options, so a path that begins with "-" could not be taken for one.
  EXPECT_EQ(ArgumentsDuTemoin(temoin), (QStringList{"-r", "-f", "--", cible}));
}

TEST_F(RoutinesRepertoireEffacement, EchecsDuProgramme) {
  QString const echoue = CreeProgrammeTemoin(dossier.path(), "exit 1", "echoue");
  QString const plante = CreeProgrammeTemoin(dossier.path(), "kill -SEGV $$", "plante");
  // Three ways to fail must all give false: an exit code other than 0, an end by signal, where
  // there is no ordinary exit code, and a program that cannot be started.
  for (QString const& programme : {echoue, plante, dossier.path() + "/introuvable"}) {
    SCOPED_TRACE(programme.toStdString());
    EXPECT_FALSE(RoutinesRepertoire::EffaceRecursivementAvecProgramme(programme, cible, garde));
  }
}

TEST_F(RoutinesRepertoireEffacement, EffaceLArborescence) {
  QDir().mkpath(cible + "/lecture/seule");
  EcrisFichier(cible + "/.cache", "x");
  // Removing "seule" needs the write right on "lecture", which is taken away here. For an ordinary
  // user, success therefore requires more than a plain removal of each entry. The root account is
  // not stopped by these rights, so under it this step tests little.
  QFile::setPermissions(cible + "/lecture", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_TRUE(RoutinesRepertoire::EffaceRecursivement(cible, garde));
  EXPECT_FALSE(QFileInfo::exists(cible));
  EXPECT_TRUE(QFileInfo::exists(dossier.path() + "/temoin"));
}

TEST_F(RoutinesRepertoireEffacement, LienVersUnDossierEnleveLeLienSeul) {
  QString const lien = dossier.path() + "/lien." + garde;
  ASSERT_TRUE(QFile::link(cible, lien));
  // With a final "/" the system would resolve the link and reach the folder behind it. The slash
  // has to come off first for the link itself to be what is removed.
  EXPECT_TRUE(RoutinesRepertoire::EffaceRecursivement(lien + "/", garde));
  EXPECT_FALSE(QFileInfo(lien).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(cible + "/sous/f"));
}

TEST(RoutinesRepertoire, CopieRecursiveGardeLesAttributs) {
  QTemporaryDir dossier;
  QString const source = dossier.path() + "/produit";
  QDir().mkpath(source + "/Programmes64/lib");
  EcrisFichier(source + "/Programmes64/Calvoria8", QByteArray(5000, 'c'));
  EcrisFichier(source + "/Programmes64/lib/.cache", "cache");
  EcrisFichier(source + "/nobody.txt", "n");
  ASSERT_TRUE(QFile::link("Programmes64/Calvoria8", source + "/lanceur"));
  // The modes 0751 and 0705 are unlike the usual defaults, so finding them on the copy means they
  // were carried over.
  ASSERT_EQ(chmod(QFile::encodeName(source + "/Programmes64/Calvoria8").constData(), 0751), 0);
  ASSERT_EQ(chmod(QFile::encodeName(source + "/Programmes64/lib").constData(), 0705), 0);
  // Only the root account may give a file to another owner, so the ownership part is skipped for
  // ordinary users, here and in the check on the copy.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(QFile::encodeName(source + "/nobody.txt").constData(), 65534, 65534), 0);
  }
  QDateTime const autrefois = QDateTime::fromSecsSinceEpoch(1000000000);
  {
    // A file must be open for its time to be set. ReadWrite keeps the one byte of content, which
    // counts in the sizes below, and the end of the block closes the file before the copy.
    QFile fichier(source + "/nobody.txt");
    ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
    ASSERT_TRUE(fichier.setFileTime(autrefois, QFileDevice::FileModificationTime));
  }

  // This mask strips the rights of group and others from whatever is created: 0751 and 0705 would
  // both come out as 0700 unless the copy sets the modes itself. The mask holds for the whole
  // process, so it is put back before the first ASSERT, which could leave the test.
  mode_t const ancienMasque = umask(077);
  UniChaine details = QString("intact");
  QString const copie = dossier.path() + "/copie";
  bool const copiay = RoutinesRepertoire::CopieRecursivement(source, copie, details);
  umask(ancienMasque);
  ASSERT_TRUE(copiay);
  // A successful copy leaves the caller's details text untouched.
  EXPECT_EQ(QString(details), "intact");

  struct stat etat {};
  ASSERT_EQ(stat(QFile::encodeName(copie + "/Programmes64/Calvoria8").constData(), &etat), 0);
  // The mask 07777 drops the bits of the file type, which `st_mode` holds as well.
  EXPECT_EQ(etat.st_mode & 07777, 0751u);
  ASSERT_EQ(stat(QFile::encodeName(copie + "/Programmes64/lib").constData(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 07777, 0705u);
  QFileInfo const copieNobody(copie + "/nobody.txt");
  EXPECT_EQ(copieNobody.lastModified(), autrefois);
  if (geteuid() == 0) {
    EXPECT_EQ(copieNobody.ownerId(), 65534u);
  }
  EXPECT_TRUE(QFileInfo(copie + "/lanceur").isSymLink());
  // The link was made with a relative target, so in the copy it must lead to the copied program.
  // Had the target been made absolute, it would still point into the source.
  EXPECT_EQ(QFileInfo(copie + "/lanceur").symLinkTarget(), copie + "/Programmes64/Calvoria8");
  EXPECT_EQ(LisFichier(copie + "/Programmes64/lib/.cache"), "cache");

  // The working copy of the updater is checked against the product by total size.
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(copie), RoutinesRepertoire::DonneTailleRepertoire(source));
  // 5000 bytes of program, 5 of ".cache" and 1 of "nobody.txt"; the link adds nothing.
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(copie), 5000 + 5 + 1);

  // An existing destination folder receives the copy inside it.
  ASSERT_TRUE(RoutinesRepertoire::CopieRecursivement(source, copie, details));
  EXPECT_TRUE(QFileInfo(copie + "/produit/Programmes64/Calvoria8").isFile());

  EXPECT_FALSE(RoutinesRepertoire::CopieRecursivement(dossier.path() + "/manquant", dossier.path() + "/c2", details));
}

TEST(RoutinesRepertoire, CopieRecursiveArguments) {
  QTemporaryDir dossier;
  QString const temoin = CreeProgrammeTemoin(dossier.path(), "exit 0");
  UniChaine details;
  EXPECT_TRUE(
      RoutinesRepertoire::CopieRecursivementAvecProgramme(temoin, QString("-src dir"), QString("-dst"), details));
  // Both names begin with "-" and one holds a blank: they must follow "--" and each arrive as a
  // single argument.
  EXPECT_EQ(ArgumentsDuTemoin(temoin), (QStringList{"-a", "--", "-src dir", "-dst"}));
  QString const echoue = CreeProgrammeTemoin(dossier.path(), "exit 3", "echoue");
  EXPECT_FALSE(RoutinesRepertoire::CopieRecursivementAvecProgramme(echoue, QString("a"), QString("b"), details));
  EXPECT_FALSE(RoutinesRepertoire::CopieRecursivementAvecProgramme(dossier.path() + "/introuvable", QString("a"),
                                                                   QString("b"), details));
}

// A small tree with hidden entries, mixed case and links. Each of the seven files has its own
// size, from 1 to 7 bytes, 28 in all, so a total that is off by one file points to the file
// concerned.
class RoutinesRepertoireListes : public testing::Test {
 protected:
  QTemporaryDir dossier;
  QString racine;

  void SetUp() override {
    racine = dossier.path() + "/arbre";
    QDir().mkpath(racine + "/Sub/deep");
    QDir().mkpath(racine + "/sub2");
    QDir().mkpath(racine + "/.cachay");
    EcrisFichier(racine + "/a.txt", "aaa");
    EcrisFichier(racine + "/B.txt", "bb");
    EcrisFichier(racine + "/.cache", "c");
    EcrisFichier(racine + "/Sub/x.txt", "xxxx");
    EcrisFichier(racine + "/Sub/deep/y.txt", "yyyyy");
    EcrisFichier(racine + "/sub2/z.dat", "zzzzzz");
    EcrisFichier(racine + "/.cachay/h", "hhhhhhh");
    QFile::link(racine + "/a.txt", racine + "/lien");
    QFile::link(racine + "/Sub", racine + "/lienDossier");
    // This link leads back to the top, so a walk that follows links without keeping track of where
    // it has been would never end through "Sub/boucle/Sub/boucle".
    QFile::link(racine, racine + "/Sub/boucle");
  }
};

TEST_F(RoutinesRepertoireListes, ListeAvecLimites) {
  struct Cas {
    char const* nom;
    bool avecDossiers;
    // Counts the levels below the starting folder: 0 lists its own entries only, 1 also those of
    // its direct subfolders, and a negative depth lists nothing.
    int profondeur;
    // Folders use up this allowance like files when they are listed: with 7, the six entries of
    // the top and ".cachay/h" fill it.
    int maximum;
    // A file has to match only one of the patterns. Folders are entered whether or not they match:
    // "*.txt" still finds "Sub/deep/y.txt".
    QStringList filtres;
    QStringList attendu;
  };
  QStringList const tout{"*"};
  // The entries of a folder come first, files before folders and "a.txt" before "B.txt" whatever
  // the case; only then is each subfolder opened in turn. Hidden entries are included. The three
  // links of the tree never appear in this form of the listing.
  Cas const cas[] = {
      {"everything",
       true,
       10,
       100,
       tout,
       {".cache", "a.txt", "B.txt", ".cachay", "Sub", "sub2", ".cachay/h", "Sub/x.txt", "Sub/deep", "Sub/deep/y.txt",
        "sub2/z.dat"}},
      {"files only",
       false,
       10,
       100,
       tout,
       {".cache", "a.txt", "B.txt", ".cachay/h", "Sub/x.txt", "Sub/deep/y.txt", "sub2/z.dat"}},
      {"depth 0", true, 0, 100, tout, {".cache", "a.txt", "B.txt", ".cachay", "Sub", "sub2"}},
      {"depth 1", false, 1, 100, tout, {".cache", "a.txt", "B.txt", ".cachay/h", "Sub/x.txt", "sub2/z.dat"}},
      {"negative depth", true, -1, 100, tout, {}},
      {"maximum 0", true, 10, 0, tout, {}},
      {"maximum 7", true, 10, 7, tout, {".cache", "a.txt", "B.txt", ".cachay", "Sub", "sub2", ".cachay/h"}},
      {"filter", false, 10, 100, {"*.txt"}, {"a.txt", "B.txt", "Sub/x.txt", "Sub/deep/y.txt"}},
      {"two filters", false, 10, 100, {"*.dat", "h"}, {".cachay/h", "sub2/z.dat"}},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(EnTextes(RoutinesRepertoire::ListeTousLesFichiers(racine, c.avecDossiers, c.profondeur, c.maximum, false,
                                                                c.filtres)),
              c.attendu);
  }
  EXPECT_EQ(
      EnTextes(RoutinesRepertoire::ListeTousLesFichiers(racine, false, 0, 100, false, UniChaine(QString("*.txt")))),
      (QStringList{"a.txt", "B.txt"}));
}

TEST_F(RoutinesRepertoireListes, ListeAvecLimitesRefuseLaRacine) {
  EXPECT_TRUE(RoutinesRepertoire::ListeTousLesFichiers(QString("/"), true, 0, 100, false, QStringList{"*"}).isEmpty());
  // The fifth argument is what allows a listing of "/"; without it the answer is empty. Depth 0
  // keeps this call to the top level.
  EXPECT_FALSE(RoutinesRepertoire::ListeTousLesFichiers(QString("/"), true, 0, 100, true, QStringList{"*"}).isEmpty());
  EXPECT_TRUE(
      RoutinesRepertoire::ListeTousLesFichiers(racine + "/manquant", true, 3, 100, false, QStringList{"*"}).isEmpty());
}

TEST_F(RoutinesRepertoireListes, ListeSansLimites) {
  // In this form the three flags ask in turn for folders in the result, for links to be followed
  // and for subfolders to be entered. There is no limit of depth or number.
  EXPECT_EQ(EnTextes(RoutinesRepertoire::ListeTousLesFichiers(racine, true, false, true, UniChaine(QString("*")))),
            (QStringList{".cache", "a.txt", "B.txt", ".cachay", "Sub", "sub2", ".cachay/h", "Sub/x.txt", "Sub/deep",
                         "Sub/deep/y.txt", "sub2/z.dat"}));
  EXPECT_EQ(
      EnTextes(RoutinesRepertoire::ListeTousLesFichiers(racine, false, false, false, UniChaine(QString("*.txt")))),
      (QStringList{"a.txt", "B.txt"}));

  // With links followed, the link back to the top is listed but not entered again.
  QStringList const avecLiens =
      EnTextes(RoutinesRepertoire::ListeTousLesFichiers(racine, false, true, true, UniChaine(QString("*"))));
  // Files behind "lienDossier" appear a second time under that name, since the link leads to
  // "Sub". Folders are entered with capitals first, "Sub" then "lienDossier" then "sub2", whereas
  // files are sorted without regard to case.
  EXPECT_EQ(avecLiens, (QStringList{".cache", "a.txt", "B.txt", "lien", ".cachay/h", "Sub/x.txt", "Sub/deep/y.txt",
                                    "lienDossier/x.txt", "lienDossier/deep/y.txt", "sub2/z.dat"}));
  QStringList const dossiers =
      EnTextes(RoutinesRepertoire::ListeTousLesFichiers(racine, true, true, true, UniChaine(QString("*"))));
  EXPECT_TRUE(dossiers.contains("Sub/boucle"));
  EXPECT_TRUE(dossiers.contains("lienDossier/boucle"));
  EXPECT_FALSE(dossiers.contains("Sub/boucle/a.txt"));
}

TEST_F(RoutinesRepertoireListes, TailleCompteLesCachesEtIgnoreLesLiens) {
  QString const gros = dossier.path() + "/gros";
  {
    QFile fichier(gros);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    // Sets the length without writing 4 GiB of data. The size is exactly 2^32, whose low 32 bits
    // are zero, so a 32-bit total would miss the file entirely.
    ASSERT_TRUE(fichier.resize(qint64(1) << 32));
  }
  QFile::link(gros, racine + "/Sub/lienGros");
  // The sum is 28, of which 8 bytes are in ".cache" and ".cachay/h". Following "lienGros" would
  // add 2^32, and following the other links would count some files twice.
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(racine), 3 + 2 + 1 + 4 + 5 + 6 + 7);
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(racine + "/"), 3 + 2 + 1 + 4 + 5 + 6 + 7);
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(racine + "/Sub/deep"), 5);
  // A missing folder gives 0, the same answer as an empty one; a caller that needs the difference
  // must test for existence.
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(racine + "/manquant"), 0);
  // A file above 4 GiB is counted whole.
  QFile::rename(gros, racine + "/gros");
  EXPECT_EQ(RoutinesRepertoire::DonneTailleRepertoire(racine), (qint64(1) << 32) + 3 + 2 + 1 + 4 + 5 + 6 + 7);
}
