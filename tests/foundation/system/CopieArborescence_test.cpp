// The tree copy through descriptors against "cp -a" on a tree with every kind of entry, the
// system's reason and the entry's path on a full file system, and a tree deeper than the
// descriptors allow.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "CopieArborescence.h"
#include "Descripteur.h"
#include "OutilsDescripteursTest.h"
#include "OutilsFichiersTest.h"
#include "PileDossiers.h"
#include "RoutinesDescripteur.h"
#include "RoutinesRepertoire.h"
#include "TachesDossiers.h"

namespace {

using namespace RoutinesDescripteur;
using outils_descripteurs::OuvreDossier;
using outils_descripteurs::Tmpfs;

// Serves as user and group alike, so a copy that leaves its entries to whoever runs it shows up in
// the manifest. Giving files away with chown needs privilege, as do the device nodes and the
// trusted attribute below.
constexpr uid_t kAutre = 65534;
constexpr qint64 kMio = 1 << 20;
// Reading must not change the source's times behind the copies' backs.
constexpr unsigned long kSansAcces = MS_NOATIME;

// The empty name stands for the tree's top and gives the folder itself, with no trailing slash: a
// final slash would make lstat follow a link or refuse a plain file.
QByteArray Chemin(QByteArray const& dossier, QByteArray const& nom) {
  return nom.isEmpty() ? dossier : dossier + '/' + nom;
}

// The extended attributes of an entry, links not followed, as "name=value" in name order.
QByteArrayList Attributs(QByteArray const& chemin) {
  QByteArray noms(4096, '\0');
  ssize_t const taille = ::llistxattr(chemin.constData(), noms.data(), size_t(noms.size()));
  QByteArrayList lignes;
  // The system returns names each ended by a zero byte, so "a\0b\0" splits into "a", "b" and an
  // empty piece, which the loop skips. A failed call returns -1, clamped to 0, and the entry then
  // reads as having no attributes.
  for (QByteArray const& nom : noms.left(std::max<ssize_t>(taille, 0)).split('\0')) {
    if (nom.isEmpty()) {
      continue;
    }
    QByteArray valeur(4096, '\0');
    ssize_t const lue = ::lgetxattr(chemin.constData(), nom.constData(), valeur.data(), size_t(valeur.size()));
    // Hexadecimal keeps binary values, such as access lists and capabilities, on one printable
    // line.
    lignes << nom + '=' + valeur.left(std::max<ssize_t>(lue, 0)).toHex();
  }
  // The system promises no order for the names, so two equal sets could otherwise compare as
  // different.
  std::sort(lignes.begin(), lignes.end());
  return lignes;
}

char Genre(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return 'f';
    case S_IFDIR:
      return 'd';
    case S_IFLNK:
      return 'l';
    case S_IFIFO:
      return 'p';
    case S_IFCHR:
      return 'c';
    case S_IFBLK:
      return 'b';
    case S_IFSOCK:
      return 's';
  }
  return '?';
}

// One line per entry of the tree, its top included, in name order: name, kind, mode, owners,
// times in nanoseconds, the device of a node, the target of a link, a file's size, allocated
// blocks and digest, its extended attributes, and the first name of its hard-link group.
QStringList Manifeste(QByteArray const& racine) {
  // The state is kept from the first pass and the lines are built from it in a second one, so the
  // times shown are those from before any file was read for its digest.
  struct Entree {
    QByteArray relatif;
    struct stat etat;
  };
  std::vector<Entree> entrees;
  // Names are held relative to the top, starting with the empty one, so manifests of trees in
  // different places can be compared line by line.
  std::vector<QByteArray> aVoir = {QByteArray()};
  while (!aVoir.empty()) {
    QByteArray const relatif = aVoir.back();
    aVoir.pop_back();
    Entree entree{relatif, {}};
    EXPECT_EQ(::lstat(Chemin(racine, relatif).constData(), &entree.etat), 0) << relatif.constData();
    entrees.push_back(entree);
    if (!S_ISDIR(entree.etat.st_mode)) {
      continue;
    }
    DIR* const dossier = ::opendir(Chemin(racine, relatif).constData());
    // A folder that cannot be opened gives a null stream: the loop ends at once and the folder
    // keeps its own line without children.
    while (struct dirent const* e = dossier ? ::readdir(dossier) : nullptr) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        aVoir.push_back(relatif.isEmpty() ? QByteArray(e->d_name) : relatif + '/' + e->d_name);
      }
    }
    if (dossier) {
      ::closedir(dossier);
    }
  }
  // The walk takes entries in stack and listing order, which differs from one file system to the
  // next. Sorting removes that difference and also settles which name comes first in each
  // hard-link group.
  std::sort(entrees.begin(), entrees.end(), [](Entree const& a, Entree const& b) { return a.relatif < b.relatif; });
  // The inode number alone is the key, which holds as long as the tree lies on a single file
  // system.
  std::map<ino_t, QByteArray> groupes;
  QStringList lignes;
  for (Entree const& entree : entrees) {
    struct stat const& e = entree.etat;
    QByteArray const chemin = Chemin(racine, entree.relatif);
    // The mask 07777 keeps the setuid, setgid and sticky bits beside the permissions. The change
    // time is left out because no copy can set it.
    QByteArray ligne = (entree.relatif.isEmpty() ? QByteArray(".") : entree.relatif) + ' ' + Genre(e.st_mode) + ' ' +
                       QByteArray::number(e.st_mode & 07777, 8) + ' ' + QByteArray::number(e.st_uid) + ':' +
                       QByteArray::number(e.st_gid) + " a" + QByteArray::number(qint64(e.st_atim.tv_sec)) + '.' +
                       QByteArray::number(qint64(e.st_atim.tv_nsec)) + " m" +
                       QByteArray::number(qint64(e.st_mtim.tv_sec)) + '.' +
                       QByteArray::number(qint64(e.st_mtim.tv_nsec));
    if (S_ISCHR(e.st_mode) || S_ISBLK(e.st_mode)) {
      ligne += " dev" + QByteArray::number(major(e.st_rdev)) + ',' + QByteArray::number(minor(e.st_rdev));
    }
    if (S_ISLNK(e.st_mode)) {
      QByteArray cible(4096, '\0');
      ssize_t const lue = ::readlink(chemin.constData(), cible.data(), size_t(cible.size()));
      // readlink adds no final zero byte, so the buffer is cut at the length it returned.
      ligne += " -> " + cible.left(std::max<ssize_t>(lue, 0));
    }
    if (S_ISREG(e.st_mode)) {
      QFile fichier(QFile::decodeName(chemin));
      EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << chemin.constData();
      // The digest cannot tell a hole from written zeros, but the block count can: a copy that
      // filled the holes would have equal size and digest and more blocks.
      ligne += " taille" + QByteArray::number(qint64(e.st_size)) + " blocs" + QByteArray::number(qint64(e.st_blocks)) +
               ' ' + QCryptographicHash::hash(fichier.readAll(), QCryptographicHash::Sha1).toHex();
    }
    for (QByteArray const& attribut : Attributs(chemin)) {
      ligne += ' ' + attribut;
    }
    // Folders are left out because their link count may rise with their subfolders and says
    // nothing about hard links.
    if (!S_ISDIR(e.st_mode) && e.st_nlink > 1) {
      // try_emplace keeps the first name stored for an inode: "dur-aussi", "fichier" and
      // "sous/dur" are one file, and all three lines end in "groupe:dur-aussi". The name is
      // written rather than the inode number, which changes from one copy to another.
      ligne += " groupe:" + groupes.try_emplace(e.st_ino, entree.relatif).first->second;
    }
    lignes << QString::fromUtf8(ligne);
  }
  return lignes;
}

void Horodate(QByteArray const& chemin, int rang) {
  // The first time is the access time, the second the modification time. Rank 2 gives
  // 1600000002.123456791 and 1500000002.987654319, so two entries never share a time, and a copy
  // that rounds to seconds or swaps the two is caught.
  struct timespec const temps[2] = {{1'600'000'000 + rang, 123'456'789 + rang},
                                    {1'500'000'000 + rang, 987'654'321 - rang}};
  // Without following links, the time goes to the link itself; following would fail on the
  // dangling one and change files outside the tree through others.
  ASSERT_EQ(::utimensat(AT_FDCWD, chemin.constData(), temps, AT_SYMLINK_NOFOLLOW), 0) << chemin.constData();
}

void Execute(QString const& programme, QStringList const& arguments) {
  QProcess processus;
  processus.start(programme, arguments);
  // False as well when the program could not be started, so the two checks below concern a process
  // that did end.
  ASSERT_TRUE(processus.waitForFinished(60000)) << programme.toStdString();
  ASSERT_EQ(processus.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(processus.exitCode(), 0) << programme.toStdString() << ": " << processus.readAllStandardError().constData();
}

// A tree with every kind of entry that a product folder may hold.
void CreeArbreComplet(QString const& racine) {
  QByteArray const r = QFile::encodeName(racine);
  EcrisFichier(racine + "/fichier", "contenu");
  EcrisFichier(racine + "/vide", "");
  EcrisFichier(racine + "/.cache", "caché");
  EcrisFichier(racine + "/nom avec espace", "espace");
  EcrisFichier(racine + "/sous/fichier2", "deux");
  EcrisFichier(racine + "/sous/profond/encore/bas", "bas");
  // Holes at the start, in the middle and at the end.
  {
    Descripteur const creux(::open(r + "/creux", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    ASSERT_TRUE(creux.EstOuvert());
    // With 8192 bytes at 1 MiB and again at 2 MiB, the first MiB and the rest of the second are
    // never written. ftruncate then extends the file to 3 MiB without writing, which leaves the
    // hole at the end.
    QByteArray const donnees(8192, 'd');
    ASSERT_TRUE(EcrisToutA(creux.Donne(), donnees.constData(), donnees.size(), kMio));
    ASSERT_TRUE(EcrisToutA(creux.Donne(), donnees.constData(), donnees.size(), 2 * kMio));
    ASSERT_EQ(::ftruncate(creux.Donne(), 3 * kMio), 0);
  }
  ASSERT_EQ(::symlink("sous/fichier2", r + "/lien-dedans"), 0);
  ASSERT_EQ(::symlink("absent", r + "/pendant"), 0);
  ASSERT_EQ(::symlink("/etc/passwd", r + "/absolu"), 0);
  // Leads to the folder that the test creates beside the source. A walk that followed this link
  // would bring "pas-copie" into the copy.
  ASSERT_EQ(::symlink("../dehors", r + "/vers-dehors"), 0);
  ASSERT_EQ(::link(r + "/fichier", r + "/sous/dur"), 0);
  ASSERT_EQ(::link(r + "/fichier", r + "/dur-aussi"), 0);
  ASSERT_EQ(::mkfifo(r + "/fifo", 0640), 0);
  // Hard links must also be kept for entries that have no contents to copy.
  ASSERT_EQ(::link(r + "/fifo", r + "/sous/fifo-dur"), 0);
  ASSERT_EQ(::mknod(r + "/nul", S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(r + "/bloc", S_IFBLK | 0660, makedev(7, 0)), 0);
  ASSERT_EQ(::mknod(r + "/socket", S_IFSOCK | 0755, 0), 0);
  EcrisFichier(racine + "/setuid", "#!/bin/sh\n");
  // The owner is set before the mode, here and for the setgid file, because chown clears the
  // setuid and setgid bits of an executable file.
  ASSERT_EQ(::chown(r + "/setuid", kAutre, kAutre), 0);
  ASSERT_EQ(::chmod(r + "/setuid", 04755), 0);
  EcrisFichier(racine + "/setgid", "#!/bin/sh\n");
  ASSERT_EQ(::chown(r + "/setgid", 0, kAutre), 0);
  ASSERT_EQ(::chmod(r + "/setgid", 02750), 0);
  ASSERT_TRUE(QDir().mkpath(racine + "/collant"));
  ASSERT_EQ(::chmod(r + "/collant", 01777), 0);
  ASSERT_EQ(::chown(r + "/sous/profond", kAutre, kAutre), 0);
  ASSERT_EQ(::chmod(r + "/sous/profond", 0750), 0);
  // The file is put in before its folder loses the write bits.
  EcrisFichier(racine + "/lecture-seule/dedans", "x");
  ASSERT_EQ(::chmod(r + "/lecture-seule", 0555), 0);
  EcrisFichier(racine + "/attribut", "a");
  // The size counts the value's bytes without the final zero: 6 for "valeur", 3 for "oui".
  ASSERT_EQ(::setxattr(r + "/attribut", "user.quenor", "valeur", 6, 0), 0) << std::strerror(errno);
  ASSERT_EQ(::setxattr(r + "/sous", "user.dossier", "oui", 3, 0), 0) << std::strerror(errno);
  // Linux refuses user attributes on symbolic links, hence the trusted namespace, and lsetxattr
  // sets it on the link rather than on its target.
  ASSERT_EQ(::lsetxattr(r + "/lien-dedans", "trusted.lien", "l", 1, 0), 0) << std::strerror(errno);
  EcrisFichier(racine + "/acl", "acl");
  // The literal is in two pieces because the E would otherwise be read as one more digit of the
  // hexadecimal escape.
  EcrisFichier(racine + "/capable",
               "\x7f"
               "ELF");
  ASSERT_EQ(::chmod(r + "/capable", 0755), 0);
  QString const setfacl = QStandardPaths::findExecutable("setfacl");
  QString const setcap = QStandardPaths::findExecutable("setcap", {"/usr/sbin", "/sbin", "/usr/bin"});
  // A missing tool fails the test rather than leaving access lists and capabilities unchecked.
  ASSERT_FALSE(setfacl.isEmpty()) << "setfacl (the acl package)";
  ASSERT_FALSE(setcap.isEmpty()) << "setcap (the libcap2-bin package)";
  Execute(setfacl, {"-m", "u:65534:rw", racine + "/acl"});
  Execute(setfacl, {"-m", "u:65534:r", racine + "/fifo"});
  // The default list is set once the folder has its contents, since entries created later would
  // inherit it. A copy faces the same question: setting it before filling the folder would pass it
  // on to the new entries.
  Execute(setfacl, {"-d", "-m", "u:65534:rx", racine + "/sous"});
  // Done after the contents are written, because a write to the file drops its capabilities.
  Execute(setcap, {"cap_net_raw+ep", racine + "/capable"});

  // Times last, each entry's own, a folder's after its contents.
  std::vector<QByteArray> chemins;
  std::vector<QByteArray> aVoir = {r};
  while (!aVoir.empty()) {
    QByteArray const dossier = aVoir.back();
    aVoir.pop_back();
    chemins.push_back(dossier);
    // The System filter is what makes Qt list the pipe, the socket, the device nodes and the
    // dangling link; without it they would keep their creation times.
    for (QString const& nom : QDir(QFile::decodeName(dossier))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
      QByteArray const chemin = dossier + '/' + QFile::encodeName(nom);
      struct stat etat;
      ASSERT_EQ(::lstat(chemin.constData(), &etat), 0);
      if (S_ISDIR(etat.st_mode)) {
        aVoir.push_back(chemin);
      } else {
        chemins.push_back(chemin);
      }
    }
  }
  // A child's path is its folder's path plus a slash and a name, so it is longer, and going from
  // longest to shortest reaches a folder after all it holds.
  std::sort(chemins.begin(), chemins.end(),
            [](QByteArray const& a, QByteArray const& b) { return a.size() > b.size(); });
  for (size_t i = 0; i < chemins.size(); ++i) {
    Horodate(chemins[i], int(i));
  }
}

// Our copy of the tree at source into a new folder at destination, its top's attributes last.
ResultatCopie Copie(QString const& source, QString const& destination) {
  // The destination must not exist yet. Its mode 0700 is provisional, replaced by the source's in
  // the last step.
  EXPECT_EQ(::mkdir(QFile::encodeName(destination).constData(), 0700), 0);
  // An O_PATH descriptor cannot be read or listed, so the copy must manage with a source that only
  // serves as a starting point for lookups.
  Descripteur const depart = OuvreDossier(source, O_PATH);
  Descripteur const arrivee = OuvreDossier(destination);
  ResultatCopie const resultat = CopieArborescence(depart.Donne(), arrivee.Donne());
  // CopieArborescence leaves the top's own attributes to its caller. They come after the contents
  // because each entry created in the folder changes its modification time.
  if (resultat.EstReussie()) {
    EXPECT_EQ(CopieAttributsDossier(depart.Donne(), arrivee.Donne()), 0);
  }
  return resultat;
}

TEST(CopieArborescence, KeepsWhatCpAKeeps) {
  Tmpfs const arbres("mode=0755", kSansAcces);
  Tmpfs const autre("mode=0755", kSansAcces);
  QString const source = arbres.Chemin("source");
  EcrisFichier(arbres.Chemin("dehors/pas-copie"), "hors de l'arbre");
  CreeArbreComplet(source);
  // Taken once, before any copy, so a copy that altered its source would not alter the expected
  // lines with it.
  QStringList const attendu = Manifeste(QFile::encodeName(source));
  Execute("cp", {"-a", "--", source, arbres.Chemin("par-cp")});
  // Checks the reference first: when "cp -a" reproduces the whole manifest, each field in it is
  // one that a copy can be asked to keep.
  ASSERT_EQ(Manifeste(arbres.Octets("par-cp")), attendu);

  // On the same file system and onto another one, where copy_file_range gives way.
  for (QString const& destination : {arbres.Chemin("par-nous"), autre.Chemin("par-nous")}) {
    SCOPED_TRACE(destination.toStdString());
    ResultatCopie const resultat = Copie(source, destination);
    ASSERT_TRUE(resultat.EstReussie()) << resultat.DonneDetails().toStdString();
    EXPECT_EQ(Manifeste(QFile::encodeName(destination)), attendu);
    EXPECT_EQ(resultat.taille, RoutinesRepertoire::DonneTailleRepertoire(source));
  }
}

TEST(CopieArborescence, AFullFileSystemGivesTheSystemsReasonAndTheEntry) {
  Tmpfs const arbres;
  // The 5 bytes of "petit" fit in 64 KiB and the 1 MiB file cannot, so whichever is met first, the
  // failure belongs to "gros/fichier".
  Tmpfs const petit("size=64k");
  EcrisFichier(arbres.Chemin("source/petit"), "petit");
  EcrisFichier(arbres.Chemin("source/gros/fichier"), QByteArray(kMio, 'g'));
  ResultatCopie const resultat = Copie(arbres.Chemin("source"), petit.Chemin("copie"));
  EXPECT_EQ(resultat.erreur, ENOSPC);
  // The path is relative to the top of the source, without the mount point or the source folder's
  // name.
  EXPECT_EQ(resultat.chemin, "gros/fichier");
  EXPECT_EQ(resultat.DonneDetails(), QStringLiteral("gros/fichier : No space left on device"));
}

// The names of a folder as a listing gives them, which is the order the walk meets them in.
QByteArrayList Liste(QString const& dossier) {
  QByteArrayList noms;
  DIR* const flux = ::opendir(QFile::encodeName(dossier).constData());
  while (struct dirent const* e = flux ? ::readdir(flux) : nullptr) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      noms << QByteArray(e->d_name);
    }
  }
  if (flux) {
    ::closedir(flux);
  }
  return noms;
}

TEST(CopieArborescence, CountsWhatItReadAndWhatItsCopiesHold) {
  Tmpfs const arbres;
  QString const source = arbres.Chemin("source");
  EcrisFichier(source + "/a", QByteArray(3000, 'a'));
  EcrisFichier(source + "/sous/b", QByteArray(70000, 'b'));
  ASSERT_EQ(::link(arbres.Octets("source/a").constData(), arbres.Octets("source/sous/a-aussi").constData()), 0);
  ResultatCopie const resultat = Copie(source, arbres.Chemin("copie"));
  ASSERT_TRUE(resultat.EstReussie()) << resultat.DonneDetails().toStdString();
  // The hard-linked file counts once per name, giving 76000 bytes although its 3000 bytes are
  // stored once. The written size follows the same rule.
  EXPECT_EQ(resultat.taille, 3000 + 70000 + 3000);
  EXPECT_EQ(resultat.tailleEcrite, resultat.taille);
}

// Files are copied on several threads at once: of failures met out of order, the one that comes
// first in the walk is answered, as a copy one entry after another would answer it.
TEST(CopieArborescence, OfSeveralFailuresAnswersTheFirstInTheWalksOrder) {
  // Four whole batches, so that several threads have work and a later batch can fail before the
  // first one does.
  constexpr int kFichiers = 4 * TachesDossiers::kEntreesParLot;
  constexpr int kEssais = 20;
  Tmpfs const arbres;
  for (int i = 0; i < kFichiers; ++i) {
    EcrisFichier(arbres.Chemin(QStringLiteral("source/f%1").arg(i)), QByteArray(100 + i, 'f'));
  }
  // The walk's order is whatever the system lists, not f0, f1, f2, so the names to block are
  // chosen by their place in this listing.
  QByteArrayList const ordre = Liste(arbres.Chemin("source"));
  ASSERT_EQ(ordre.size(), kFichiers);
  // Names taken in the copy already: the last of the first batch, and the first of later ones,
  // which other threads reach first.
  QByteArrayList const pris = {ordre[2 * TachesDossiers::kEntreesParLot], ordre[TachesDossiers::kEntreesParLot],
                               ordre[TachesDossiers::kEntreesParLot - 1]};
  Descripteur const source = OuvreDossier(arbres.Chemin("source"), O_PATH);
  // How the threads interleave changes from run to run, so one success would prove little. Each
  // attempt gets a folder of its own, holding just the three names already taken.
  for (int essai = 0; essai < kEssais; ++essai) {
    QString const copie = arbres.Chemin(QStringLiteral("copie%1").arg(essai));
    for (QByteArray const& nom : pris) {
      EcrisFichier(copie + "/" + QString::fromUtf8(nom), "déjà là");
    }
    Descripteur const destination = OuvreDossier(copie);
    ResultatCopie const resultat = CopieArborescence(source.Donne(), destination.Donne());
    EXPECT_EQ(resultat.erreur, EEXIST) << essai;
    // The last name in the list has the lowest position in the walk, one before the second batch
    // starts.
    EXPECT_EQ(resultat.chemin, pris.last()) << essai;
  }
}

// The path to the bottom takes two bytes a level, about 5000 in all, beyond Linux's limit of 4096
// for one path. The test therefore builds and checks the tree one level at a time, from a
// descriptor.
constexpr int kNiveaux = 2500;
// Room for the two sides' open levels and the test program's own, far below the levels.
constexpr rlim_t kDescripteursPermis = 2 * PileDossiers::kNiveauxOuverts + 32;

TEST(CopieArborescence, ATreeDeeperThanTheDescriptorsAllowIsCopiedWhole) {
  Tmpfs const arbres;
  ASSERT_EQ(::mkdir(arbres.Octets("source").constData(), 0755), 0);
  {
    Descripteur niveau = OuvreDossier(arbres.Chemin("source"));
    for (int i = 0; i < kNiveaux; ++i) {
      // close fails on the -1 of a failed openat, so one check covers both calls.
      ASSERT_EQ(::close(::openat(niveau.Donne(), "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)), 0);
      // Modes alternate between 0700 at even levels and 0750 at odd ones, so a mode given to the
      // wrong level is seen.
      ASSERT_EQ(::mkdirat(niveau.Donne(), "n", 0700 + i % 2 * 050), 0);
      niveau = OuvreDans(niveau.Donne(), "n", O_PATH | O_DIRECTORY);
    }
  }
  ASSERT_EQ(::mkdir(arbres.Octets("copie").constData(), 0700), 0);
  Descripteur const source = OuvreDossier(arbres.Chemin("source"), O_PATH);
  Descripteur const copie = OuvreDossier(arbres.Chemin("copie"));
  int const issue = outils_descripteurs::DansEnfant([&] {
    // Both the soft and the hard limit are lowered, and an unprivileged process cannot raise the
    // latter again; run through DansEnfant, this stays out of the later tests.
    struct rlimit const limite = {kDescripteursPermis, kDescripteursPermis};
    if (::setrlimit(RLIMIT_NOFILE, &limite) != 0) {
      // Any value but 0 fails the check below, so a limit that could not be set is not taken for a
      // successful copy.
      return 100;
    }
    return CopieArborescence(source.Donne(), copie.Donne()).erreur;
  });
  ASSERT_EQ(issue, 0) << std::strerror(issue);
  Descripteur niveau = OuvreDossier(arbres.Chemin("copie"));
  for (int i = 0; i < kNiveaux; ++i) {
    struct stat etat;
    ASSERT_EQ(::fstatat(niveau.Donne(), "f", &etat, AT_SYMLINK_NOFOLLOW), 0) << i;
    ASSERT_EQ(::fstatat(niveau.Donne(), "n", &etat, AT_SYMLINK_NOFOLLOW), 0) << i;
    ASSERT_EQ(etat.st_mode & 07777, mode_t(0700 + i % 2 * 050)) << i;
    niveau = OuvreDans(niveau.Donne(), "n", O_PATH | O_DIRECTORY);
  }
}

}  // namespace
