// The patch writer and the patch applier on generated pairs: speed in MB/s of new file and
// the peak memory that one call adds to the process. Beside them, the writer on one pair, with
// one thread and with eight, against a peer writer of BSDIFF40 patches run as a program: the
// pair's files are named by TARNEL_BENCH_ANCIEN and TARNEL_BENCH_NOUVEAU (a generated pair
// like a program's two releases otherwise), the peer's program by TARNEL_BENCH_HDIFFZ (the
// peer is left out without it).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsPatch.h"
#include "Descripteur.h"
#include "RoutinesDescripteur.h"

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

constexpr int kKio = 1 << 10;
constexpr int kMio = 1 << 20;

struct Genre {
  char const* nom;
  // The old and the new contents.
  std::function<std::pair<QByteArray, QByteArray>(GenerateurContenus&)> contenus;
};

// The repetitive shapes each come with a random pair of the same size, the yardstick they
// are held to.
Genre const kGenres[] = {
    {"binaire",
     [](GenerateurContenus& g) {
       QByteArray ancien = g.Binaire(32 * kMio);
       QByteArray nouveau =
           g.InsereBlocs(g.ModifieCaParLa(ancien, 4096), 20, [&g] { return g.Aleatoire(g.Entre(1 << 10, 16 << 10)); });
       return std::pair{ancien, nouveau};
     }},
    {"periodes",
     [](GenerateurContenus& g) {
       QByteArray ancien = g.Periodes(16 * kMio);
       QByteArray nouveau = g.InsereBlocs(g.ModifieCaParLa(ancien, 65536), 20, [&g] { return g.Segment(); });
       return std::pair{ancien, nouveau};
     }},
    {"un_octet_2Mio",
     [](GenerateurContenus&) {
       return std::pair{QByteArray(2 * kMio, '\0'), QByteArray(2 * kMio + 1, '\0')};
     }},
    {"aleatoire_2Mio",
     [](GenerateurContenus& g) {
       return std::pair{g.Aleatoire(2 * kMio), g.Aleatoire(2 * kMio + 1)};
     }},
    {"deux_runs_256Kio",
     [](GenerateurContenus&) {
       QByteArray const ancien = GenerateurContenus::DeuxRuns(128 * kKio);
       return std::pair{ancien, ancien.mid(5000) + ancien.left(5000) + 'D'};
     }},
    {"aleatoire_256Kio",
     [](GenerateurContenus& g) {
       return std::pair{g.Aleatoire(256 * kKio), g.Aleatoire(256 * kKio + 1)};
     }},
    {"deux_runs_2Mio",
     [](GenerateurContenus&) {
       QByteArray const ancien = GenerateurContenus::DeuxRuns(kMio);
       return std::pair{ancien, ancien.mid(5000) + ancien.left(5000) + 'D'};
     }},
    {"ab_1Mio",
     [](GenerateurContenus&) {
       return std::pair{QByteArray("ab").repeated(kMio / 2), QByteArray("ba").repeated(kMio / 2) + 'a'};
     }},
    {"aleatoire_1Mio",
     [](GenerateurContenus& g) {
       return std::pair{g.Aleatoire(kMio), g.Aleatoire(kMio + 1)};
     }},
};
constexpr int kNombreGenres = int(std::size(kGenres));

// Writes both files once, so that no generated buffer stays in memory while measuring.
Paire const& DonnePaire(int genre) {
  static Paire paires[kNombreGenres];
  Paire& paire = paires[genre];
  if (paire.ancien.isEmpty()) {
    QString const nom = kGenres[genre].nom;
    paire = {Dossier().filePath(nom + ".ancien"), Dossier().filePath(nom + ".nouveau"),
             Dossier().filePath(nom + ".patch"), 0, 0};
    GenerateurContenus g(genre == 1 ? 16 : 32);
    auto const [ancien, nouveau] = kGenres[genre].contenus(g);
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
  etat.counters["pic/(12a+3n)"] = double(pic) / double(12 * paire.tailleAncien + 3 * paire.tailleNouveau);
}

void Ecriture(benchmark::State& etat) {
  Paire const& paire = DonnePaire(int(etat.range(0)));
  etat.SetLabel(kGenres[etat.range(0)].nom);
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

// The pair of the comparison with the peer: the environment's, or a generated one.
Paire const& DonnePaireComparee() {
  static Paire paire = [] {
    char const* ancien = std::getenv("TARNEL_BENCH_ANCIEN");
    char const* nouveau = std::getenv("TARNEL_BENCH_NOUVEAU");
    if (ancien == nullptr || nouveau == nullptr) {
      return DonnePaire(0);
    }
    return Paire{QString::fromLocal8Bit(ancien), QString::fromLocal8Bit(nouveau), Dossier().filePath("compare.patch"),
                 QFile(QString::fromLocal8Bit(ancien)).size(), QFile(QString::fromLocal8Bit(nouveau)).size()};
  }();
  return paire;
}

struct MesureProgramme {
  double secondes = 0;
  qint64 pic = 0;
  bool reussi = false;
};

// The child's wall time since debut and its peak resident size over partage, once it ends.
MesureProgramme AttendsEnfant(pid_t enfant, std::chrono::steady_clock::time_point debut, qint64 partage) {
  int statut = 0;
  rusage usage{};
  MesureProgramme mesure;
  if (enfant > 0 && wait4(enfant, &statut, 0, &usage) == enfant) {
    mesure.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    mesure.pic = qint64(usage.ru_maxrss) * 1024 - partage;
    mesure.reussi = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  }
  return mesure;
}

// The peer on the pair, with that many threads: its wall time and its peak resident size.
MesureProgramme ExecutePair(char const* programme, Paire const& paire, QString const& patch, int fils) {
  QByteArray const ancien = paire.ancien.toLocal8Bit(), nouveau = paire.nouveau.toLocal8Bit(),
                   sortie = patch.toLocal8Bit(), threads = "-p-" + QByteArray::number(fils);
  auto const debut = std::chrono::steady_clock::now();
  pid_t const enfant = fork();
  if (enfant == 0) {
    Descripteur const nul = RoutinesDescripteur::OuvreDans(AT_FDCWD, "/dev/null", O_WRONLY);
    dup2(nul.Donne(), STDOUT_FILENO);
    execl(programme, programme, "-m-6", "-BSD", threads.constData(), "-f", ancien.constData(), nouveau.constData(),
          sortie.constData(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return AttendsEnfant(enfant, debut, 0);
}

// Our writer in a child of its own, so that its peak is its own: the child's peak resident size
// over what it shared with this process when it began.
MesureProgramme ExecuteNous(Paire const& paire, int fils) {
  qint64 const avant = LisChampStatut("VmRSS:");
  auto const debut = std::chrono::steady_clock::now();
  pid_t const enfant = fork();
  if (enfant == 0) {
    // Threads do not survive a fork: the helpers' pool is the child's own.
    QThreadPool auxiliaires;
    auxiliaires.setMaxThreadCount(std::max(fils - 1, 1));
    QByteArray ancien = paire.ancien.toLocal8Bit(), nouveau = paire.nouveau.toLocal8Bit(),
               patch = paire.patch.toLocal8Bit();
    char* arguments[] = {const_cast<char*>("bsdiff"), ancien.data(), nouveau.data(), patch.data(), nullptr};
    bsdiff_main(4, arguments, fils > 1 ? &auxiliaires : nullptr);
    _exit(0);
  }
  return AttendsEnfant(enfant, debut, avant);
}

// One writer call with one thread (no helper) or eight (seven idle helpers), then the peer
// with as many, side by side in each repetition.
void ComparaisonPair(benchmark::State& etat) {
  Paire const& paire = DonnePaireComparee();
  int const fils = int(etat.range(0));
  char const* const pair = std::getenv("TARNEL_BENCH_HDIFFZ");
  MesureProgramme nous;
  MesureProgramme mesurePair;
  for (auto _ : etat) {
    nous = ExecuteNous(paire, fils);
    if (!nous.reussi) {
      etat.SkipWithError("the writer failed");
    }
    etat.SetIterationTime(nous.secondes);
    if (pair != nullptr) {
      mesurePair = ExecutePair(pair, paire, Dossier().filePath("pair.patch"), fils);
      if (!mesurePair.reussi) {
        etat.SkipWithError("the peer failed");
      }
    }
  }
  Rapporte(etat, paire, nous.pic);
  etat.counters["pic/(5a+2n)"] = double(nous.pic) / double(5 * paire.tailleAncien + 2 * paire.tailleNouveau);
  etat.counters["estime_MB"] =
      double(DonneMemoireEstimeeBsdiff(paire.tailleAncien, paire.tailleNouveau, fils - 1)) / 1e6;
  etat.counters["patch_kB"] = double(QFile(paire.patch).size()) / 1e3;
  if (pair != nullptr) {
    etat.counters["pair_s"] = mesurePair.secondes;
    etat.counters["nous/pair"] = nous.secondes / mesurePair.secondes;
    etat.counters["pair_pic_MB"] = double(mesurePair.pic) / 1e6;
    etat.counters["pair_patch_kB"] = double(QFile(Dossier().filePath("pair.patch")).size()) / 1e3;
  }
}

// The suffix sort of 64 MiB of one byte (0) or of a short period (1) on a thread with the
// pool's default stack of 8 MiB, where the generator sorts: a recursion without bound ends
// the run here (the tests sort 4 MiB on 512 KiB, the same ratio).
void TriRepetitionsLongues(benchmark::State& etat) {
  constexpr qint32 kTaille = 64 * kMio;
  constexpr uint kPileFil = 8 * kMio;
  QByteArray const motif = etat.range(0) == 0 ? QByteArray(1, '\0') : QByteArray("abcab");
  QByteArray const octets = motif.repeated(kTaille / motif.size() + 1).left(kTaille);
  std::vector<qint32> I(size_t(kTaille) + 1);
  for (auto _ : etat) {
    bool trie = false;
    std::unique_ptr<QThread> fil(QThread::create(
        [&] { trie = qsufsort(I.data(), reinterpret_cast<unsigned char const*>(octets.constData()), kTaille); }));
    fil->setStackSize(kPileFil);
    fil->start();
    fil->wait();
    if (!trie) {
      etat.SkipWithError("the sort failed");
    }
  }
  etat.SetBytesProcessed(etat.iterations() * kTaille);
}

}  // namespace

// 0: 32 MiB like an executable, with scattered edits and inserted blocks; 1: 16 MiB of
// short periods repeated, with edits and inserted segments; then each repetitive shape
// against a rotation of itself, or itself plus one byte, beside a random pair of its size.
BENCHMARK(Ecriture)->DenseRange(0, kNombreGenres - 1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Application)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(TriRepetitionsLongues)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(ComparaisonPair)->Arg(1)->Arg(8)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
