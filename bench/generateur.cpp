// Benchmark of the generating mode on a generated pair of trees of a few thousand
// files and a few hundred MB: scan speed, whole generation with one thread and with
// every core, the speed-up between the two and the peak memory; the scan of one
// chain of folders at two depths, whose time per folder should not grow with the depth;
// and the whole program on two real trees named by TARNEL_BENCH_ARBRE_ANCIEN and
// TARNEL_BENCH_ARBRE_NOUVEAU (left out without them), on one core and on every core, side
// by side with another build of the program named by TARNEL_BENCH_REFERENCE when given.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArbresBench.h"
#include "ControleurMiseAJour.h"
#include "Descripteur.h"
#include "GenerateurMiseAJour.h"
#include "MedianeBench.h"
#include "RoutinesDescripteur.h"
#include "StructureDeFichiers.h"

namespace {

// Each folder of the deep chain and its one small file.
constexpr mode_t kModeDossier = 0755;
constexpr mode_t kModeFichier = 0644;
constexpr char kContenu[] = "contenu";
constexpr qint64 kTailleContenu = sizeof kContenu - 1;

// Measures how fast the update generator scans and compares a pair of product trees, and how much
// it gains from more threads. DonneArbres writes the trees once, with one description file for the
// whole product and one for its small files. Genere sets the size of the global thread pool, runs
// the generator inside this process and files the time under its description and thread count.
// main then sets the two thread counts against each other for each description.
struct Arbres {
  QTemporaryDir dossier;
  QString ancien;
  QString nouveau;
  QString description;
  // The same trees without their large files: only the small files' folder.
  QString descriptionPetits;
  // Sizes in the new tree only, the base of the throughput figures; deleted files add nothing.
  qint64 octetsNouveau = 0;
  qint64 octetsNouveauPetits = 0;
};

Arbres& DonneArbres() {
  static Arbres* arbres = [] {
    auto* a = new Arbres;
    QString const base = QDir(a->dossier.path()).canonicalPath();
    a->ancien = base + "/ancien";
    a->nouveau = base + "/nouveau";
    CreeArbresProduit(a->ancien, a->nouveau, 8, [a](QString const& relatif, qint64, qint64 nouveau) {
      if (nouveau < 0) {
        return;
      }
      a->octetsNouveau += nouveau;
      if (relatif.startsWith("Ressources/")) {
        a->octetsNouveauPetits += nouveau;
      }
    });
    auto const decris = [&](QString const& chemin, QString const& sousDossier) {
      // QSettings saves the file when it is destroyed at the end of the lambda, so each
      // description is complete before a generation reads it. Both name the same output files,
      // which is possible because the runs follow one another.
      QSettings description(chemin, QSettings::IniFormat);
      description.setValue("Source/Repertoire", a->ancien + sousDossier);
      description.setValue("Destination/Repertoire", a->nouveau + sousDossier);
      description.setValue("Source/Version", "bench-8.0");
      description.setValue("Destination/Version", "8.1");
      description.setValue("MAJ/Donnees", base + "/maj.donnees");
      description.setValue("MAJ/Controle", base + "/maj.controle");
    };
    a->description = base + "/description.ini";
    decris(a->description, {});
    a->descriptionPetits = base + "/description-petits.ini";
    decris(a->descriptionPetits, "/Ressources");
    return a;
  }();
  return *arbres;
}

// ru_maxrss is in KiB on Linux and is the highest value since the process started. It never falls,
// so a benchmark also reports the peak of those before it.
double DonnePicMemoireMio() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Seconds of each run, by tree and by thread count.
std::map<QString, std::map<int, double>> gSecondes;

void BM_Scan(benchmark::State& etat) {
  Arbres& arbres = DonneArbres();
  for (auto _ : etat) {
    // The caller owns the returned structure. Freeing it is part of the measured time.
    delete StructureDeFichiers::CreeStructure(arbres.nouveau);
  }
  etat.SetBytesProcessed(etat.iterations() * arbres.octetsNouveau);
}

// A chain of folders "d", one small file in each, made through descriptors so that no path
// handed to the system is longer than a name.
QString DonneChaine(int profondeur) {
  static std::map<int, std::unique_ptr<QTemporaryDir>> chaines;
  std::unique_ptr<QTemporaryDir>& dossier = chaines[profondeur];
  if (!dossier) {
    dossier = std::make_unique<QTemporaryDir>();
    Descripteur niveau = RoutinesDescripteur::OuvreDans(AT_FDCWD, QFile::encodeName(dossier->path()).constData(),
                                                        O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < profondeur && niveau.EstOuvert(); ++i) {
      Descripteur const fichier =
          RoutinesDescripteur::OuvreDans(niveau.Donne(), "f", O_WRONLY | O_CREAT | O_TRUNC, kModeFichier);
      bool const ecrit =
          fichier.EstOuvert() && RoutinesDescripteur::EcrisTout(fichier.Donne(), kContenu, kTailleContenu);
      niveau = ecrit && mkdirat(niveau.Donne(), "d", kModeDossier) == 0
                   ? RoutinesDescripteur::OuvreDans(niveau.Donne(), "d", O_RDONLY | O_DIRECTORY)
                   : Descripteur();
    }
    if (!niveau.EstOuvert()) {
      std::fprintf(stderr, "cannot make a chain of %d folders\n", profondeur);
      std::exit(1);
    }
  }
  return dossier->path();
}

// Seconds of the fastest scan, by depth.
std::map<int, double> gSecondesChaine;

void BM_ScanProfondeur(benchmark::State& etat) {
  int const profondeur = int(etat.range(0));
  QString const chaine = DonneChaine(profondeur);
  for (auto _ : etat) {
    auto const debut = std::chrono::steady_clock::now();
    delete StructureDeFichiers::CreeStructure(chaine);
    double const secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    auto const [meilleur, premier] = gSecondesChaine.try_emplace(profondeur, secondes);
    meilleur->second = std::min(meilleur->second, secondes);
  }
  etat.counters["us_par_dossier"] = gSecondesChaine[profondeur] * 1e6 / profondeur;
}

void Genere(benchmark::State& etat, QString const& description, qint64 octets) {
  // The global pool keeps this limit after the run, so each call sets it again. An argument of 0
  // becomes the number of threads Qt finds suitable for the machine.
  int const fils = etat.range(0) == 0 ? QThread::idealThreadCount() : int(etat.range(0));
  QThreadPool::globalInstance()->setMaxThreadCount(fils);
  for (auto _ : etat) {
    // The singleton outlives each run; without this, the actions of earlier generations would
    // still be in the list and in the count reported below.
    ControleurMiseAJour::Instance()->actions.clear();
    auto const debut = std::chrono::steady_clock::now();
    int const statut = GenereEnSilence(description);
    double const secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    if (statut != 0) {
      etat.SkipWithError("generation failed");
      break;
    }
    etat.SetIterationTime(secondes);
    // Keyed by the real thread count and not by the argument, so 0 and 1 share one entry on a
    // single-core machine.
    gSecondes[description][fils] = secondes;
  }
  etat.counters["fils"] = fils;
  etat.counters["actions"] = double(ControleurMiseAJour::Instance()->actions.size());
  etat.counters["pic_Mio"] = DonnePicMemoireMio();
  etat.SetBytesProcessed(etat.iterations() * octets);
}

void BM_Generation(benchmark::State& etat) {
  Genere(etat, DonneArbres().description, DonneArbres().octetsNouveau);
}

void BM_GenerationPetitsFichiers(benchmark::State& etat) {
  Genere(etat, DonneArbres().descriptionPetits, DonneArbres().octetsNouveauPetits);
}

// The description of the real trees, written once; empty without them.
QString const& DonneDescriptionArbresReels() {
  static QTemporaryDir dossier;
  static QString const description = [] {
    char const* const ancien = std::getenv("TARNEL_BENCH_ARBRE_ANCIEN");
    char const* const nouveau = std::getenv("TARNEL_BENCH_ARBRE_NOUVEAU");
    if (ancien == nullptr || nouveau == nullptr) {
      return QString();
    }
    QString const base = QDir(dossier.path()).canonicalPath();
    QDir(base).mkpath("tmp");
    QString const chemin = base + "/reels.ini";
    QSettings ecriture(chemin, QSettings::IniFormat);
    ecriture.setValue("Source/Repertoire", QString::fromLocal8Bit(ancien));
    ecriture.setValue("Destination/Repertoire", QString::fromLocal8Bit(nouveau));
    ecriture.setValue("Source/Version", "reel-ancien");
    ecriture.setValue("Destination/Version", "reel-nouveau");
    ecriture.setValue("MAJ/Donnees", base + "/reels.donnees");
    ecriture.setValue("MAJ/Controle", base + "/reels.controle");
    return chemin;
  }();
  return description;
}

struct MesureProgramme {
  double secondes = 0;
  double picMio = 0;
  bool reussi = false;
};

// "programme -g description" in a child on the first cores (all of them for 0), its report
// silenced, its work folder in a temporary folder of this benchmark: its wall time and its
// peak resident size.
MesureProgramme ExecuteGenerateur(char const* programme, QString const& description, int coeurs) {
  QByteArray const cheminDescription = QFile::encodeName(description);
  QByteArray const temporaire = QFile::encodeName(QFileInfo(description).absolutePath() + "/tmp");
  auto const debut = std::chrono::steady_clock::now();
  pid_t const enfant = fork();
  if (enfant == 0) {
    if (coeurs > 0) {
      cpu_set_t ensemble;
      CPU_ZERO(&ensemble);
      for (int coeur = 0; coeur < coeurs; ++coeur) {
        CPU_SET(coeur, &ensemble);
      }
      sched_setaffinity(0, sizeof ensemble, &ensemble);
    }
    setenv("TMPDIR", temporaire.constData(), 1);
    int const nul = ::open("/dev/null", O_WRONLY);
    dup2(nul, STDOUT_FILENO);
    dup2(nul, STDERR_FILENO);
    execl(programme, programme, "-g", cheminDescription.constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int statut = 0;
  rusage usage{};
  MesureProgramme mesure;
  if (enfant > 0 && wait4(enfant, &statut, 0, &usage) == enfant) {
    mesure.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    mesure.picMio = usage.ru_maxrss / 1024.0;
    mesure.reussi = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  }
  return mesure;
}

// The whole program on the real trees, then the reference build on them, in each repetition;
// the medians of both.
void BM_GenerationArbresReels(benchmark::State& etat) {
  QString const& description = DonneDescriptionArbresReels();
  if (description.isEmpty()) {
    etat.SkipWithError("TARNEL_BENCH_ARBRE_ANCIEN and TARNEL_BENCH_ARBRE_NOUVEAU name no trees");
    return;
  }
  int const coeurs = int(etat.range(0));
  char const* const reference = std::getenv("TARNEL_BENCH_REFERENCE");
  std::vector<double> secondes, pics, secondesReference, picsReference;
  for (auto _ : etat) {
    MesureProgramme const nous = ExecuteGenerateur(TARNEL_PROGRAMME, description, coeurs);
    if (!nous.reussi) {
      etat.SkipWithError("the generation failed");
      break;
    }
    etat.SetIterationTime(nous.secondes);
    secondes.push_back(nous.secondes);
    pics.push_back(nous.picMio);
    if (reference != nullptr) {
      MesureProgramme const autre = ExecuteGenerateur(reference, description, coeurs);
      if (!autre.reussi) {
        etat.SkipWithError("the reference generation failed");
        break;
      }
      secondesReference.push_back(autre.secondes);
      picsReference.push_back(autre.picMio);
    }
  }
  if (secondes.empty()) {
    return;
  }
  etat.counters["coeurs"] = coeurs == 0 ? QThread::idealThreadCount() : coeurs;
  etat.counters["mediane_s"] = DonneMediane(secondes);
  etat.counters["pic_Mio"] = DonneMediane(pics);
  if (!secondesReference.empty()) {
    etat.counters["reference_s"] = DonneMediane(secondesReference);
    etat.counters["reference_pic_Mio"] = DonneMediane(picsReference);
    etat.counters["nous/reference"] = DonneMediane(secondes) / DonneMediane(secondesReference);
  }
}

BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanProfondeur)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
// 0 stands for every core.
BENCHMARK(BM_Generation)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_GenerationPetitsFichiers)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_GenerationArbresReels)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // The trees and the generator's work folders go below a folder of this run, removed at its end.
  QTemporaryDir espace;
  if (!espace.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  qputenv("TMPDIR", QFile::encodeName(espace.path()));
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (auto const& [description, secondesParFils] : gSecondes) {
    if (secondesParFils.size() == 2) {
      auto const tous = std::prev(secondesParFils.end());
      std::printf("%s: speed-up with %d threads over 1: %.2f\n", qPrintable(QFileInfo(description).fileName()),
                  tous->first, secondesParFils.begin()->second / tous->second);
    }
  }
  if (gSecondesChaine.size() == 2) {
    auto const [court, secondesCourt] = *gSecondesChaine.begin();
    auto const [profond, secondesProfond] = *gSecondesChaine.rbegin();
    std::printf("scan of a chain: depth x%.2f, time x%.2f (linear growth keeps the two close)\n",
                double(profond) / court, secondesProfond / secondesCourt);
  }
  std::printf("peak memory: %.0f MiB\n", DonnePicMemoireMio());
  benchmark::Shutdown();
  return 0;
}
