// Benchmark of the applying mode's worker on a product of a few thousand files and a few
// hundred MB with a share of changed files: the whole run (working copy, actions, menu
// entries, flush and swap) against "cp -a" followed by "sync -f" of the same product, the
// patch time alone, and the worker's peak memory. Runs as root in a private mount namespace,
// so that the menu entries it installs never reach the machine's own folders.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "ArbresBench.h"
#include "BsPatch.h"
#include "ControleurMiseAJour.h"
#include "FichierEntier.h"
#include "FormatMiseAJour.h"
#include "GenerateurMiseAJour.h"
#include "TraitementsCommun.h"

namespace {

struct Banc {
  QTemporaryDir dossier;
  QString ancien;
  QString nouveau;
  QString produit;
  qint64 octetsProduit = 0;
};

bool Execute(QString const& programme, QStringList const& arguments) {
  QProcess processus;
  processus.setProcessChannelMode(QProcess::ForwardedChannels);
  processus.start(programme, arguments);
  return processus.waitForFinished(-1) && processus.exitStatus() == QProcess::NormalExit && processus.exitCode() == 0;
}

double Depuis(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// The product folder back at the old version, written out to disk, so that the flush
// measured is the worker's own.
void RemetsProduit(Banc& banc) {
  QString const parent = QFileInfo(banc.produit).path();
  for (QString const& nom : {QStringLiteral("Calvoria8"), QStringLiteral("Calvoria8.MiseAJour_Temporaire"),
                             QStringLiteral("Calvoria8.MiseAJour_CopieDeSecurite")}) {
    QDir(parent + "/" + nom).removeRecursively();
  }
  if (!Execute("cp", {"-a", "--", banc.ancien, banc.produit}) || !Execute("sync", {"-f", banc.produit})) {
    std::fprintf(stderr, "cannot lay out the product\n");
    std::exit(1);
  }
}

// Generates the update between the two trees and reads it back as the applier's reader does.
void GenereEtCharge(Banc& banc) {
  QString const base = banc.dossier.path();
  QString const description = base + "/description.ini";
  {
    QSettings ecriture(description, QSettings::IniFormat);
    ecriture.setValue("Source/Repertoire", banc.ancien);
    ecriture.setValue("Destination/Repertoire", banc.nouveau);
    ecriture.setValue("Source/Version", "bench-application-8.0");
    ecriture.setValue("Destination/Version", "8.1");
    ecriture.setValue("MAJ/Donnees", base + "/maj.donnees");
    ecriture.setValue("MAJ/Controle", base + "/maj.controle");
  }
  int const statut = GenereEnSilence(description);
  if (statut != 0) {
    std::fprintf(stderr, "generation failed\n");
    std::exit(1);
  }
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  controleur->actions.clear();
  QFile controle(base + "/maj.controle");
  QFile donnees(base + "/maj.donnees");
  if (!controle.open(QIODevice::ReadOnly) || !donnees.open(QIODevice::ReadOnly)) {
    std::exit(1);
  }
  if (!controleur->LisBlocs(FormatMiseAJour::DonneCorpsControle(controle.readAll()), donnees.readAll())) {
    std::fprintf(stderr, "the update is refused\n");
    std::exit(1);
  }
}

Banc& DonneBanc() {
  static Banc* banc = [] {
    auto* b = new Banc;
    QString const base = QDir(b->dossier.path()).canonicalPath();
    b->ancien = base + "/ancien";
    b->nouveau = base + "/nouveau";
    b->produit = base + "/installation/Calvoria8";
    CreeArbresProduit(b->ancien, b->nouveau, 13,
                      [b](QString const&, qint64 ancien, qint64) { b->octetsProduit += std::max<qint64>(ancien, 0); });
    GenereEtCharge(*b);
    QDir().mkpath(base + "/installation");
    return b;
  }();
  return *banc;
}

// Peak resident memory since the last reset, in MiB.
double DonnePicMemoireMio() {
  std::ifstream etat("/proc/self/status");
  std::string ligne;
  while (std::getline(etat, ligne)) {
    if (ligne.rfind("VmHWM:", 0) == 0) {
      return std::stod(ligne.substr(6)) / 1024.0;
    }
  }
  return -1;
}

void RemetsPicMemoire() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Mean seconds of each measure over its iterations.
double gCopie = 0;
double gPatchs = 0;
double gApplication = 0;
double gSuppression = 0;

void BM_CopieEtSynchronisation(benchmark::State& etat) {
  Banc& banc = DonneBanc();
  RemetsProduit(banc);
  QString const copie = QFileInfo(banc.produit).path() + "/copie";
  for (auto _ : etat) {
    QDir(copie).removeRecursively();
    auto const debut = std::chrono::steady_clock::now();
    bool const fait = Execute("cp", {"-a", "--", banc.produit, copie}) && Execute("sync", {"-f", copie});
    double const secondes = Depuis(debut);
    if (!fait) {
      etat.SkipWithError("cp -a failed");
      break;
    }
    etat.SetIterationTime(secondes);
    gCopie += secondes / double(etat.max_iterations);
  }
  QDir(copie).removeRecursively();
  etat.SetBytesProcessed(etat.iterations() * banc.octetsProduit);
}

// The removal of an old product written out to disk, which the swap does last.
void BM_SuppressionAncienProduit(benchmark::State& etat) {
  Banc& banc = DonneBanc();
  RemetsProduit(banc);
  QString const copie = QFileInfo(banc.produit).path() + "/copie";
  for (auto _ : etat) {
    etat.PauseTiming();
    QDir(copie).removeRecursively();
    bool const copiee = Execute("cp", {"-a", "--", banc.produit, copie}) && Execute("sync", {"-f", copie});
    etat.ResumeTiming();
    auto const debut = std::chrono::steady_clock::now();
    bool const supprimee = copiee && Execute("rm", {"-r", "-f", "--", copie});
    double const secondes = Depuis(debut);
    if (!supprimee) {
      etat.SkipWithError("rm -rf failed");
      break;
    }
    etat.SetIterationTime(secondes);
    gSuppression += secondes / double(etat.max_iterations);
  }
}

// Every patch and creation of the update applied alone, each to a new file.
void BM_PatchsSeuls(benchmark::State& etat) {
  Banc& banc = DonneBanc();
  RemetsProduit(banc);
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  QTemporaryDir sorties;
  std::atomic<bool> const jamais = false;
  for (auto _ : etat) {
    double secondes = 0;
    int rang = 0;
    for (ControleurMiseAJour::Action const& action : controleur->actions) {
      if (action.type != ControleurMiseAJour::Action::kDifference &&
          action.type != ControleurMiseAJour::Action::kCreeFichier) {
        continue;
      }
      QString const patch = sorties.filePath(QStringLiteral("p%1").arg(rang));
      QString const nouveau = sorties.filePath(QStringLiteral("n%1").arg(rang++));
      QFile fichier(patch);
      if (!fichier.open(QIODevice::WriteOnly) || fichier.write(controleur->tamponDonnees.mid(
                                                     action.positionPatch, action.taillePatch)) != action.taillePatch) {
        etat.SkipWithError("patch not written");
        return;
      }
      fichier.close();
      QByteArray const ancien = action.type == ControleurMiseAJour::Action::kDifference
                                    ? (banc.produit + "/" + QString(action.nom)).toUtf8()
                                    : QByteArray(kCheminFichierVide);
      auto const debut = std::chrono::steady_clock::now();
      eResultatBsPatch const resultat = AppliqueBsPatch(ancien.constData(), nouveau.toUtf8().constData(),
                                                        patch.toUtf8().constData(), jamais, [](qint64) {});
      secondes += Depuis(debut);
      if (resultat != kBsPatchReussi) {
        etat.SkipWithError("patch failed");
        return;
      }
    }
    etat.SetIterationTime(secondes);
    gPatchs += secondes / double(etat.max_iterations);
  }
}

void BM_Application(benchmark::State& etat) {
  Banc& banc = DonneBanc();
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  double pic = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    RemetsProduit(banc);
    TraitementsCommun::Detruis();
    TraitementsCommun* const dossiers = TraitementsCommun::Instance();
    dossiers->repertoireCalvoria = UniChaine(banc.produit);
    dossiers->CalculeLesRepertoires();
    RemetsPicMemoire();
    etat.ResumeTiming();
    auto const debut = std::chrono::steady_clock::now();
    ApplicateurMiseAJourThreadTraitement travail(controleur, nullptr);
    travail.start();
    travail.wait();
    double const secondes = Depuis(debut);
    if (travail.DonneCodeResultat() != kResultatReussi) {
      etat.SkipWithError(qPrintable(QString(travail.DonneMessage())));
      break;
    }
    etat.SetIterationTime(secondes);
    gApplication += secondes / double(etat.max_iterations);
    pic = DonnePicMemoireMio();
  }
  etat.counters["actions"] = double(controleur->actions.size());
  etat.counters["pic_Mio"] = pic;
  etat.SetBytesProcessed(etat.iterations() * banc.octetsProduit);
}

BENCHMARK(BM_CopieEtSynchronisation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SuppressionAncienProduit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PatchsSeuls)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Application)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The folders that the menu installation writes to, each seen through an empty folder of
// the benchmark's own.
bool EntreDansEspacePrive(QString const& base) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return false;
  }
  int n = 0;
  for (char const* dossier : {"/usr/share/applications", "/usr/share/icons", "/usr/local/share/icons", "/etc/xdg"}) {
    if (!QFileInfo(dossier).isDir()) {
      continue;
    }
    QByteArray const vide = (base + QStringLiteral("/vide-%1").arg(n++)).toUtf8();
    if (!QDir().mkpath(vide) || ::mount(vide.constData(), dossier, nullptr, MS_BIND, nullptr) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir systeme;
  if (!systeme.isValid() || !EntreDansEspacePrive(systeme.path())) {
    std::fprintf(stderr, "this benchmark runs as root, in a private mount namespace it makes itself\n");
    return 1;
  }
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (gCopie > 0 && gApplication > 0) {
    double const but = 1.5 * gCopie + gPatchs;
    std::printf(
        "whole run %.2f s; cp -a + sync -f %.2f s; patches alone %.2f s; goal 1.5 x copy + patches = %.2f s, "
        "whole run at %.2f of it\n",
        gApplication, gCopie, gPatchs, but, gApplication / but);
    // The old product's removal, the swap's last step, has no part in the copy it is compared with.
    std::printf("removal of a copy of the old product alone %.2f s\n", gSuppression);
  }
  benchmark::Shutdown();
  return 0;
}
