// Runs of the worker on a product of a few thousand files, ended by SIGKILL at points spread
// over the run: the product folder is always exactly the old or exactly the new tree, and
// once the leftovers are cleared a new run applies the update.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <iostream>
#include <thread>

#include "OutilsApplicationTest.h"

namespace {

using namespace outils_application;

QString const kBase = QStringLiteral("/tmp/interruption");
QString const kAncien = kBase + "/ancien";
QString const kNouveau = kBase + "/nouveau";
QString const kSortie = kBase + "/sortie";
QString const kProduit = kBase + "/installation/Calvoria8";
QString const kTemporaire = kBase + "/installation/Calvoria8.MiseAJour_Temporaire";
QString const kCopieDeSecurite = kBase + "/installation/Calvoria8.MiseAJour_CopieDeSecurite";

constexpr int kDossiers = 60;
constexpr int kFichiersParDossier = 50;

QByteArray Contenu(int dossier, int fichier, int version) {
  QByteArray ligne =
      QStringLiteral("dossier %1 fichier %2 version %3 ").arg(dossier).arg(fichier).arg(version).toUtf8();
  QByteArray contenu;
  for (int i = 0; contenu.size() < 2000 + 97 * ((dossier * 31 + fichier) % 41); i++) {
    contenu += ligne + QByteArray::number(i * 7919 % 10007) + '\n';
  }
  return contenu;
}

// 3000 files in 60 folders; the new tree changes one file in ten, deletes one in 37 and the
// last folder, and adds a folder and a file in every folder.
void CreeArbres() {
  for (int d = 0; d < kDossiers; d++) {
    for (int f = 0; f < kFichiersParDossier; f++) {
      QString const nom = QStringLiteral("/d%1/f%2.txt").arg(d, 2, 10, QChar('0')).arg(f, 2, 10, QChar('0'));
      int const rang = d * kFichiersParDossier + f;
      EcrisFichier(kAncien + nom, Contenu(d, f, 0));
      if (d == kDossiers - 1 || rang % 37 == 0) {
        continue;
      }
      EcrisFichier(kNouveau + nom, Contenu(d, f, rang % 10 == 0 ? 1 : 0));
    }
    if (d < kDossiers - 1) {
      EcrisFichier(kNouveau + QStringLiteral("/d%1/nouveau.txt").arg(d, 2, 10, QChar('0')), Contenu(d, 99, 1));
    }
  }
  for (int f = 0; f < 100; f++) {
    EcrisFichier(kNouveau + QStringLiteral("/n00/f%1.txt").arg(f), Contenu(100, f, 1));
  }
}

// Where a run is ended.
enum class eMoment { kJamais, kCopie, kFichier, kEchange, kEnPlace, kDelai };

struct Point {
  eMoment moment;
  int valeur;  // the file signal after which, or the delay in tenths of a whole run
};

struct Issue {
  int statut = -1;                // exit status of a run that was not ended
  std::string derniereEtape;      // the last step the run told
  std::vector<std::string> etat;  // the product folder afterwards
};

class Interruption : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
    AssureApplication();
    ::umask(022);
    QDir(kBase).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(kSortie));
  }

  void Remets() {
    for (QString const& dossier : {kProduit, kTemporaire, kCopieDeSecurite}) {
      QDir(dossier).removeRecursively();
    }
    QDir().mkpath(kBase + "/installation");
    CopieArbre(kAncien, kProduit);
  }

  // Runs the worker in a process of its own, ended with its children at the point given.
  Issue Lance(Point point, qint64 dureeRun) {
    Issue issue;
    QProcess processus;
    processus.setChildProcessModifier([] { ::setpgid(0, 0); });
    processus.start(TARNEL_AIDE_TRAVAILLEUR, {kSortie + "/maj.controle", kSortie + "/maj.donnees", kProduit});
    EXPECT_TRUE(processus.waitForStarted(-1));
    // Its own process group, named by its number while that is known.
    qint64 const groupe = processus.processId();
    if (groupe <= 0) {
      ADD_FAILURE() << "no process";
      return issue;
    }
    struct stat etat;
    ::stat(QFile::encodeName(kProduit).constData(), &etat);
    ino_t const produitAvant = etat.st_ino;
    QElapsedTimer chrono;
    chrono.start();
    int fichiers = 0;
    bool arrete = false;
    auto arrete_si = [&](bool condition) {
      if (condition && !arrete) {
        ::kill(pid_t(-groupe), SIGKILL);
        arrete = true;
      }
    };
    while (processus.state() != QProcess::NotRunning) {
      processus.waitForReadyRead(1);
      while (processus.canReadLine()) {
        issue.derniereEtape = processus.readLine().trimmed().toStdString();
        fichiers += issue.derniereEtape == "fichier";
        arrete_si(point.moment == eMoment::kFichier && fichiers == point.valeur);
        // The old version's removal has begun: the process is ended during it.
        arrete_si(point.moment == eMoment::kEnPlace && issue.derniereEtape == "en place");
      }
      arrete_si(point.moment == eMoment::kCopie && QFileInfo::exists(kTemporaire));
      arrete_si(point.moment == eMoment::kEchange && ::stat(QFile::encodeName(kProduit).constData(), &etat) == 0 &&
                etat.st_ino != produitAvant);
      arrete_si(point.moment == eMoment::kDelai && chrono.elapsed() * 10 >= dureeRun * point.valeur);
    }
    processus.waitForFinished(-1);
    // The children of the group go with it.
    ::kill(pid_t(-groupe), SIGKILL);
    if (!arrete && processus.exitStatus() == QProcess::NormalExit) {
      issue.statut = processus.exitCode();
    }
    issue.etat = DecritArbre(kProduit);
    return issue;
  }
};

TEST_F(Interruption, KilledAtAnyPointLeavesTheOldOrTheNewProduct) {
  ASSERT_NO_FATAL_FAILURE(CreeArbres());
  FichiersMiseAJour fichiers;
  ASSERT_NO_FATAL_FAILURE(GenereMiseAJour(kAncien, kNouveau, kSortie, {}, {}, fichiers));
  ASSERT_TRUE(ChargeBlocs(fichiers));
  int fichiersSignales = 0;
  for (ControleurMiseAJour::Action const& action : ControleurMiseAJour::Instance()->actions) {
    fichiersSignales += action.tailleFinale > 0;
  }
  std::vector<std::string> const ancien = DecritArbre(kAncien);
  std::vector<std::string> const nouveau = DecritArbre(kNouveau);
  ASSERT_GT(ancien.size(), 3000u);

  // One whole run gives the length over which the delays are spread.
  Remets();
  QElapsedTimer chrono;
  chrono.start();
  Issue const complete = Lance({eMoment::kJamais, 0}, 0);
  qint64 const duree = chrono.elapsed();
  ASSERT_EQ(complete.statut, 0);
  ASSERT_EQ(complete.etat, nouveau);

  std::vector<Point> points = {{eMoment::kCopie, 0},
                               {eMoment::kFichier, 1},
                               {eMoment::kFichier, fichiersSignales / 2},
                               {eMoment::kFichier, fichiersSignales},
                               {eMoment::kEchange, 0},
                               {eMoment::kEnPlace, 0}};
  for (int dixiemes = 1; dixiemes <= 9; dixiemes++) {
    points.push_back({eMoment::kDelai, dixiemes});
  }
  char const* const noms[] = {"never", "copy", "file", "exchange", "in place", "delay"};
  std::cout << "whole run: " << duree << " ms, " << ancien.size() << " entries, " << fichiersSignales
            << " file signals\n";
  for (Point const& point : points) {
    Remets();
    Issue const issue = Lance(point, duree);
    bool const resteAncien = issue.etat == ancien;
    EXPECT_TRUE(resteAncien || issue.etat == nouveau)
        << noms[int(point.moment)] << " " << point.valeur << " after " << issue.derniereEtape;
    std::cout << "point " << noms[int(point.moment)] << " " << point.valeur << ": last step \"" << issue.derniereEtape
              << "\", product "
              << (resteAncien             ? "old"
                  : issue.etat == nouveau ? "new"
                                          : "BROKEN")
              << (QFileInfo::exists(kTemporaire) ? ", working copy left" : "")
              << (QFileInfo::exists(kCopieDeSecurite) ? ", backup left" : "") << "\n";
    if (resteAncien) {
      // What the preparation removes before the next run.
      for (QString const& dossier : {kTemporaire, kCopieDeSecurite}) {
        QDir(dossier).removeRecursively();
      }
      Issue const suite = Lance({eMoment::kJamais, 0}, 0);
      EXPECT_EQ(suite.statut, 0) << noms[int(point.moment)] << " " << point.valeur;
      EXPECT_EQ(suite.etat, nouveau) << noms[int(point.moment)] << " " << point.valeur;
    }
  }
}

}  // namespace
