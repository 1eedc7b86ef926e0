// Benchmark of the generating mode on a generated pair of trees of a few thousand
// files and a few hundred MB: scan speed, whole generation with one thread and with
// every core, the speed-up between the two and the peak memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "ControleurMiseAJour.h"
#include "GenerateurMiseAJour.h"
#include "StructureDeFichiers.h"

namespace {

constexpr int kPetitsFichiers = 3000;
constexpr int kTaillesGrands[] = {8, 12, 16, 24, 32, 40};  // MiB

struct Arbres {
  QTemporaryDir dossier;
  QString ancien;
  QString nouveau;
  QString description;
  // The same trees without their large files: only the small files' folder.
  QString descriptionPetits;
  qint64 octetsNouveau = 0;
  qint64 octetsNouveauPetits = 0;
};

// Binary-like contents: runs of a few recurring records mixed with noise, so that
// the data compresses and differs like program files do.
QByteArray CreeContenu(qint64 taille, QRandomGenerator& alea) {
  QByteArray contenu(taille, Qt::Uninitialized);
  QByteArray enregistrements[8];
  for (QByteArray& e : enregistrements) {
    e.resize(16 + alea.bounded(240));
    for (char& c : e) {
      c = static_cast<char>(alea.bounded(256));
    }
  }
  qint64 position = 0;
  while (position < taille) {
    QByteArray const& e = enregistrements[alea.bounded(8)];
    qint64 const n = std::min<qint64>(e.size(), taille - position);
    std::memcpy(contenu.data() + position, e.constData(), n);
    if (n > 4) {
      contenu[position + alea.bounded(int(n))] = static_cast<char>(alea.bounded(256));
    }
    position += n;
  }
  return contenu;
}

// Scattered edits and an inserted block.
QByteArray Modifie(QByteArray contenu, QRandomGenerator& alea) {
  for (int i = 0; i < 1 + contenu.size() / 65536; ++i) {
    contenu[alea.bounded(int(contenu.size()))] = static_cast<char>(alea.bounded(256));
  }
  contenu.insert(alea.bounded(int(contenu.size())), CreeContenu(1 + contenu.size() / 50, alea));
  return contenu;
}

void Ecris(QString const& chemin, QByteArray const& contenu) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
    std::exit(1);
  }
}

Arbres& DonneArbres() {
  static Arbres* arbres = [] {
    auto* a = new Arbres;
    QString const base = QDir(a->dossier.path()).canonicalPath();
    a->ancien = base + "/ancien";
    a->nouveau = base + "/nouveau";
    QRandomGenerator alea(8);
    auto const ajoute = [&](QString const& relatif, QByteArray const& vieux, int sort) {
      // sort: 0 same, 1 changed, 2 deleted, 3 new
      if (sort != 3) {
        Ecris(a->ancien + "/" + relatif, vieux);
      }
      if (sort == 2) {
        return;
      }
      QByteArray const neuf = sort == 1 ? Modifie(vieux, alea) : vieux;
      Ecris(a->nouveau + "/" + relatif, neuf);
      a->octetsNouveau += neuf.size();
      if (relatif.startsWith("Ressources/")) {
        a->octetsNouveauPetits += neuf.size();
      }
    };
    for (int i = 0; i < kPetitsFichiers; ++i) {
      QString const relatif = QStringLiteral("Ressources/d%1/s%2/f%3.dat").arg(i % 12).arg(i % 7).arg(i);
      int const tirage = alea.bounded(100);
      int const sort = tirage < 70 ? 0 : tirage < 90 ? 1 : tirage < 95 ? 2 : 3;
      ajoute(relatif, CreeContenu(1024 + alea.bounded(63 * 1024), alea), sort);
    }
    int rang = 0;
    for (int mio : kTaillesGrands) {
      ajoute(QStringLiteral("Programmes64/bibliotheque%1.so").arg(rang), CreeContenu(qint64(mio) << 20, alea),
             rang % 3 == 2 ? 0 : 1);
      ++rang;
    }
    auto const decris = [&](QString const& chemin, QString const& sousDossier) {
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
    delete StructureDeFichiers::CreeStructure(arbres.nouveau);
  }
  etat.SetBytesProcessed(etat.iterations() * arbres.octetsNouveau);
}

void Genere(benchmark::State& etat, QString const& description, qint64 octets) {
  int const fils = etat.range(0) == 0 ? QThread::idealThreadCount() : int(etat.range(0));
  QThreadPool::globalInstance()->setMaxThreadCount(fils);
  for (auto _ : etat) {
    ControleurMiseAJour::Instance()->actions.clear();
    // The report and the progress lines are not what is measured.
    std::fflush(stdout);
    int const sortie = dup(1);
    int const erreurs = dup(2);
    int const nul = open("/dev/null", O_WRONLY);
    dup2(nul, 1);
    dup2(nul, 2);
    auto const debut = std::chrono::steady_clock::now();
    GenerateurMiseAJour::CreeGenerateurMiseAJour(description, nullptr)->LanceGeneration();
    int const statut = QCoreApplication::exec();
    double const secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    std::fflush(stdout);
    dup2(sortie, 1);
    dup2(erreurs, 2);
    close(nul);
    close(sortie);
    close(erreurs);
    if (statut != 0) {
      etat.SkipWithError("generation failed");
      break;
    }
    etat.SetIterationTime(secondes);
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

BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(3);
// 0 stands for every core.
BENCHMARK(BM_Generation)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_GenerationPetitsFichiers)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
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
  std::printf("peak memory: %.0f MiB\n", DonnePicMemoireMio());
  benchmark::Shutdown();
  return 0;
}
