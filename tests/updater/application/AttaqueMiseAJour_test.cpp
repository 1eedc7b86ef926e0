// The worker against an ordinary user who owns the product's parent folder: while an update
// runs, a child dropped to that user swaps the working copy's name for a link to a mirror of
// the product whose folders link to root-owned folders. Whenever the swap comes (as the copy
// starts, once it is complete, or over and over), nothing outside the product and the
// working copy changes, and the product is exactly the old or the new tree.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "OutilsApplicationTest.h"

namespace {

using namespace outils_application;

QString const kBase = QStringLiteral("/tmp/attaque");
QString const kAncien = kBase + "/ancien";
QString const kNouveau = kBase + "/nouveau";
QString const kSortie = kBase + "/sortie";
QString const kSentinelles = kBase + "/sentinelles";
// The user's folder, which holds the product, the mirror and the link.
QString const kParent = kBase + "/maison";
QString const kProduit = kParent + "/Calvoria8";
QString const kMiroir = kParent + "/miroir";
constexpr char kNomTemporaire[] = "Calvoria8.MiseAJour_Temporaire";
constexpr char kNomCopieDeSecurite[] = "Calvoria8.MiseAJour_CopieDeSecurite";
constexpr char kNomLien[] = "lien";

constexpr uid_t kUtilisateur = 65534;
constexpr int kDossiers = 12;
constexpr int kFichiersParDossier = 40;
// Bounds of one run and of the user's child, which ends by itself past them.
constexpr int kDureeRunMs = 60000;
constexpr unsigned kDureeAttaquantS = 600;
constexpr long kAttenteApparitionUs = 5'000'000;
constexpr long kPauseContinueNs = 50'000;

// What the user's child is told to do in one run.
enum class eMode : int { kApparition, kFinCopie, kContinu };

struct Ordre {
  eMode mode;
  int delaiUs;
};

void Dors(long nanosecondes) {
  timespec duree{nanosecondes / 1'000'000'000, nanosecondes % 1'000'000'000};
  while (::nanosleep(&duree, &duree) != 0 && errno == EINTR) {
  }
}

// Swaps what the working copy's name holds with the link; either may be missing.
void Echange(int parent) {
  ::renameat2(parent, kNomTemporaire, parent, kNomLien, RENAME_EXCHANGE);
}

// The user's child: only system calls, as it comes from a fork of a process with threads.
[[noreturn]] void Attaquant(int ordres, int faits, int parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::alarm(kDureeAttaquantS);
  if (::setgroups(0, nullptr) != 0 || ::setresgid(kUtilisateur, kUtilisateur, kUtilisateur) != 0 ||
      ::setresuid(kUtilisateur, kUtilisateur, kUtilisateur) != 0) {
    ::_exit(1);
  }
  Ordre ordre;
  while (::read(ordres, &ordre, sizeof ordre) == ssize_t(sizeof ordre)) {
    char octet = 0;
    switch (ordre.mode) {
      case eMode::kApparition: {
        struct stat etat;
        for (long attendu = 0;
             attendu < kAttenteApparitionUs && ::fstatat(parent, kNomTemporaire, &etat, AT_SYMLINK_NOFOLLOW) != 0;
             attendu += 20) {
          Dors(20'000);
        }
        Dors(long(ordre.delaiUs) * 1000);
        Echange(parent);
        break;
      }
      case eMode::kFinCopie:
        if (::read(ordres, &octet, 1) == 1) {
          Dors(long(ordre.delaiUs) * 1000);
          Echange(parent);
        }
        break;
      case eMode::kContinu: {
        pollfd attente{ordres, POLLIN, 0};
        while (::poll(&attente, 1, 0) == 0) {
          Echange(parent);
          Dors(kPauseContinueNs);
        }
        static_cast<void>(::read(ordres, &octet, 1));
        break;
      }
    }
    static_cast<void>(::write(faits, &octet, 1));
  }
  ::_exit(0);
}

QString DossierNumero(int d) {
  return QStringLiteral("d%1").arg(d, 2, 10, QChar('0'));
}

QByteArray Contenu(int dossier, int fichier, int version) {
  QByteArray const ligne =
      QStringLiteral("dossier %1 fichier %2 version %3\n").arg(dossier).arg(fichier).arg(version).toUtf8();
  return ligne.repeated(40 + 13 * ((dossier * 7 + fichier) % 23));
}

// The two trees: the new one changes one file in five, deletes one in eleven and adds one
// per folder.
void CreeArbres() {
  for (int d = 0; d < kDossiers; d++) {
    for (int f = 0; f < kFichiersParDossier; f++) {
      QString const nom = "/" + DossierNumero(d) + QStringLiteral("/f%1.txt").arg(f, 2, 10, QChar('0'));
      int const rang = d * kFichiersParDossier + f;
      EcrisFichier(kAncien + nom, Contenu(d, f, 0));
      if (rang % 11 != 0) {
        EcrisFichier(kNouveau + nom, Contenu(d, f, rang % 5 == 0 ? 1 : 0));
      }
    }
    EcrisFichier(kNouveau + "/" + DossierNumero(d) + "/nouveau.txt", Contenu(d, 99, 1));
  }
}

// Root's folders that the mirror's links reach, with files at the product's names.
void CreeSentinelles() {
  for (int d = 0; d < kDossiers; d++) {
    QString const dossier = kSentinelles + "/" + DossierNumero(d);
    for (int f = 0; f < kFichiersParDossier; f += 3) {
      EcrisFichier(dossier + QStringLiteral("/f%1.txt").arg(f, 2, 10, QChar('0')), "sentinelle de root\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dossier).constData(), d % 2 == 0 ? 0700 : 0755), 0);
  }
}

struct Point {
  eMode mode;
  int delaiUs;
};

class Attaque : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
    AssureApplication();
    ::umask(022);
    QDir(kBase).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(kSortie));
    ASSERT_TRUE(QDir().mkpath(kParent));
  }

  void TearDown() override {
    if (attaquant > 0) {
      ::close(ordres);
      ::kill(attaquant, SIGKILL);
      ::waitpid(attaquant, nullptr, 0);
    }
  }

  // The product, owned by the user as in a home folder, the sentinels, and the user's mirror
  // and link; nothing left of the run before.
  void Remets() {
    for (QString const& nom :
         {QString(kNomTemporaire), QString(kNomCopieDeSecurite), QString(kNomLien), kMiroir, kProduit, kSentinelles}) {
      QString const chemin = nom.startsWith('/') ? nom : kParent + "/" + nom;
      Execute("rm", {"-rf", "--", chemin});
    }
    CopieArbre(kAncien, kProduit);
    ASSERT_EQ(Execute("chown", {"-R", QString::number(kUtilisateur), kProduit}), 0);
    ASSERT_NO_FATAL_FAILURE(CreeSentinelles());
    ASSERT_TRUE(QDir().mkpath(kMiroir));
    for (int d = 0; d < kDossiers; d++) {
      CreeLien(kSentinelles + "/" + DossierNumero(d), kMiroir + "/" + DossierNumero(d));
    }
    CreeLien(kMiroir, kParent + "/" + kNomLien);
    ASSERT_EQ(Execute("chown", {"-R", "-h", QString::number(kUtilisateur), kParent}), 0);
  }

  void DemarreAttaquant() {
    int versAttaquant[2];
    int versTest[2];
    ASSERT_EQ(::pipe2(versAttaquant, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(versTest, O_CLOEXEC), 0);
    int const parent = ::open(QFile::encodeName(kParent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    attaquant = ::fork();
    ASSERT_GE(attaquant, 0);
    if (attaquant == 0) {
      Attaquant(versAttaquant[0], versTest[1], parent);
    }
    ::close(parent);
    ::close(versAttaquant[0]);
    ::close(versTest[1]);
    ordres = versAttaquant[1];
    faits = versTest[0];
  }

  // Runs the worker in a process of its own while the user's child swaps as told; answers
  // the worker's last step.
  std::string Lance(Point point, bool sansEchange) {
    Ordre const ordre{point.mode, point.delaiUs};
    EXPECT_EQ(::write(ordres, &ordre, sizeof ordre), ssize_t(sizeof ordre));
    QProcess processus;
    QStringList const travailleur{TARNEL_AIDE_TRAVAILLEUR, kSortie + "/maj.controle", kSortie + "/maj.donnees",
                                  kProduit};
    if (sansEchange) {
      processus.start(TARNEL_AIDE_REFUS_APPEL, QStringList{"echange"} + travailleur);
    } else {
      processus.start(travailleur.first(), travailleur.mid(1));
    }
    EXPECT_TRUE(processus.waitForStarted(-1));
    QElapsedTimer chrono;
    chrono.start();
    std::string derniere;
    char const go = 1;
    bool envoye = false;
    while (processus.state() != QProcess::NotRunning && chrono.elapsed() < kDureeRunMs) {
      processus.waitForReadyRead(1);
      while (processus.canReadLine()) {
        derniere = processus.readLine().trimmed().toStdString();
        if (derniere == "actions" && point.mode == eMode::kFinCopie && !envoye) {
          envoye = ::write(ordres, &go, 1) == 1;
        }
      }
    }
    if (processus.state() != QProcess::NotRunning) {
      ADD_FAILURE() << "the worker did not end";
      processus.kill();
    }
    processus.waitForFinished(-1);
    derniere += processus.readAll().trimmed().toStdString();
    // The child's swap is done, or given up.
    if (point.mode != eMode::kApparition && !envoye) {
      EXPECT_EQ(::write(ordres, &go, 1), 1);
    }
    char fait = 0;
    EXPECT_EQ(::read(faits, &fait, 1), 1);
    return derniere;
  }

  pid_t attaquant = 0;
  int ordres = -1;
  int faits = -1;
};

TEST_F(Attaque, SwapsOfTheWorkingCopyNeverReachOutside) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  FichiersMiseAJour fichiers;
  ASSERT_NO_FATAL_FAILURE(GenereMiseAJour(kAncien, kNouveau, kSortie, {}, {}, fichiers));
  std::vector<std::string> const ancien = DecritArbre(kAncien);
  std::vector<std::string> const nouveau = DecritArbre(kNouveau);
  ASSERT_NO_FATAL_FAILURE(DemarreAttaquant());

  std::vector<Point> points;
  for (int delai : {0, 100, 300, 1000, 3000, 10000, 30000}) {
    points.push_back({eMode::kApparition, delai});
  }
  for (int delai : {0, 200, 1000, 5000, 20000}) {
    points.push_back({eMode::kFinCopie, delai});
  }
  points.push_back({eMode::kContinu, 0});
  points.push_back({eMode::kContinu, 0});
  char const* const noms[] = {"as the copy starts", "once the copy is complete", "continuously"};

  // The swap by an exchange of names, then by the two renames of a file system without it.
  int casses = 0;
  int runs = 0;
  for (bool const sansEchange : {false, true}) {
    for (Point const& point : points) {
      runs++;
      ASSERT_NO_FATAL_FAILURE(Remets());
      std::vector<std::string> const dehors = DecritArbreComplet(kBase, {"maison", "sortie", "ancien", "nouveau"});
      // The user's folder itself changes as names come and go in it.
      std::vector<std::string> const maison =
          DecritArbreComplet(kParent, {".", "Calvoria8", kNomTemporaire, kNomCopieDeSecurite, kNomLien});
      std::string const derniere = Lance(point, sansEchange);
      // Whatever the names hold now, the product's name must hold one of the two trees.
      std::vector<std::string> const produit = DecritArbre(kProduit);
      bool const sentinellesIntactes = DecritArbreComplet(kBase, {"maison", "sortie", "ancien", "nouveau"}) == dehors;
      bool const maisonIntacte =
          DecritArbreComplet(kParent, {".", "Calvoria8", kNomTemporaire, kNomCopieDeSecurite, kNomLien}) == maison;
      bool const produitEntier =
          QFileInfo(kProduit).isDir() && !QFileInfo(kProduit).isSymLink() && (produit == ancien || produit == nouveau);
      casses += !(sentinellesIntactes && maisonIntacte && produitEntier);
      std::string const quand = std::string(noms[int(point.mode)]) + " +" + std::to_string(point.delaiUs) + " us" +
                                (sansEchange ? ", two renames" : "");
      EXPECT_TRUE(sentinellesIntactes) << quand;
      EXPECT_TRUE(maisonIntacte) << quand;
      EXPECT_TRUE(produitEntier) << quand;
      std::cout << (sansEchange ? "two renames, " : "exchange, ") << "swap " << noms[int(point.mode)] << " +"
                << point.delaiUs << " us: last step \"" << derniere << "\", product "
                << (produit == ancien    ? "old"
                    : produit == nouveau ? "new"
                                         : "BROKEN")
                << (sentinellesIntactes ? "" : ", ROOT'S FOLDERS CHANGED")
                << (maisonIntacte ? "" : ", THE USER'S FOLDER CHANGED") << "\n";
    }
  }
  std::cout << casses << " of " << runs << " runs reached outside or broke the product\n";
}

}  // namespace
