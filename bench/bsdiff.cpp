// The patch writer and the patch applier on generated pairs: speed in MB/s of new file and
// the peak memory that one call adds to the process.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <string>

#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsPatch.h"

namespace {

struct Paire {
  QString ancien;
  QString nouveau;
  QString patch;
  qint64 tailleAncien;
  qint64 tailleNouveau;
};

QTemporaryDir& Dossier() {
  static QTemporaryDir dossier;
  return dossier;
}

void Ecris(QString const& chemin, QByteArray const& contenu) {
  QFile fichier(chemin);
  if (fichier.open(QIODevice::WriteOnly)) {
    fichier.write(contenu);
  }
}

// Writes both files once, so that no generated buffer stays in memory while measuring.
Paire const& DonnePaire(int genre) {
  static Paire paires[2];
  Paire& paire = paires[genre];
  if (paire.ancien.isEmpty()) {
    QString const nom = genre == 0 ? "binaire" : "periodes";
    paire = {Dossier().filePath(nom + ".ancien"), Dossier().filePath(nom + ".nouveau"),
             Dossier().filePath(nom + ".patch"), 0, 0};
    GenerateurContenus g(genre == 0 ? 32 : 16);
    QByteArray const ancien = genre == 0 ? g.Binaire(32 << 20) : g.Periodes(16 << 20);
    QByteArray const nouveau = genre == 0
                                   ? g.InsereBlocs(g.ModifieCaParLa(ancien, 4096), 20,
                                                   [&g] { return g.Aleatoire(g.Entre(1 << 10, 16 << 10)); })
                                   : g.InsereBlocs(g.ModifieCaParLa(ancien, 65536), 20, [&g] { return g.Segment(); });
    paire.tailleAncien = ancien.size();
    paire.tailleNouveau = nouveau.size();
    Ecris(paire.ancien, ancien);
    Ecris(paire.nouveau, nouveau);
  }
  return paire;
}

qint64 LisChampStatut(char const* cle) {
  std::ifstream statut("/proc/self/status");
  std::string ligne;
  while (std::getline(statut, ligne)) {
    if (ligne.rfind(cle, 0) == 0) {
      return std::stoll(ligne.substr(std::string(cle).size())) * 1024;
    }
  }
  return 0;
}

// Memory that a call adds at its peak: the high-water mark, reset just before, over the
// resident size before.
class MesurePic {
 public:
  MesurePic() {
    std::ofstream("/proc/self/clear_refs") << "5";
    avant = LisChampStatut("VmRSS:");
  }
  qint64 DonnePic() const { return LisChampStatut("VmHWM:") - avant; }

 private:
  qint64 avant;
};

void Rapporte(benchmark::State& etat, Paire const& paire, qint64 pic) {
  etat.counters["MB/s"] =
      benchmark::Counter(double(paire.tailleNouveau) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  etat.counters["pic_MB"] = double(pic) / 1e6;
  etat.counters["pic/(9a+3n)"] = double(pic) / double(9 * paire.tailleAncien + 3 * paire.tailleNouveau);
}

void Ecriture(benchmark::State& etat) {
  Paire const& paire = DonnePaire(int(etat.range(0)));
  qint64 pic = 0;
  for (auto _ : etat) {
    QByteArray ancien = paire.ancien.toUtf8(), nouveau = paire.nouveau.toUtf8(), patch = paire.patch.toUtf8();
    char* arguments[] = {const_cast<char*>("bsdiff"), ancien.data(), nouveau.data(), patch.data(), nullptr};
    MesurePic const mesure;
    bsdiff_main(4, arguments);
    pic = std::max(pic, mesure.DonnePic());
  }
  Rapporte(etat, paire, pic);
  etat.counters["estime_MB"] = double(DonneMemoireEstimeeBsdiff(paire.tailleAncien, paire.tailleNouveau)) / 1e6;
  etat.counters["patch_kB"] = double(QFile(paire.patch).size()) / 1e3;
}

void Application(benchmark::State& etat) {
  Paire const& paire = DonnePaire(int(etat.range(0)));
  if (!QFile::exists(paire.patch)) {
    etat.SkipWithError("run Ecriture first");
    return;
  }
  QString const reconstruit = Dossier().filePath("reconstruit");
  std::atomic<bool> const sansAnnulation = false;
  qint64 pic = 0;
  for (auto _ : etat) {
    QByteArray ancien = paire.ancien.toUtf8(), nouveau = reconstruit.toUtf8(), patch = paire.patch.toUtf8();
    MesurePic const mesure;
    if (AppliqueBsPatch(ancien.constData(), nouveau.constData(), patch.constData(), sansAnnulation, [](qint64) {}) !=
        kBsPatchReussi) {
      etat.SkipWithError("the patch does not apply");
    }
    pic = std::max(pic, mesure.DonnePic());
  }
  Rapporte(etat, paire, pic);
  QFile attendu(paire.nouveau), obtenu(reconstruit);
  if (!attendu.open(QIODevice::ReadOnly) || !obtenu.open(QIODevice::ReadOnly) ||
      attendu.readAll() != obtenu.readAll()) {
    etat.SkipWithError("the rebuilt file differs");
  }
}

}  // namespace

// 0: 32 MiB like an executable, with scattered edits and inserted blocks; 1: 16 MiB of
// short periods repeated, with edits and inserted segments.
BENCHMARK(Ecriture)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Application)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
