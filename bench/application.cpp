// Benchmark of the applying mode's worker against "cp -a" followed by "sync -f" of the same
// product, measured side by side in one run: the worker's run until its result can be shown
// (the update in place, while the old version's removal goes on) and its whole run, on two
// products: a package of the size that updates have (about 6.6 K files of every size and
// 108 MB, about 300 actions) and a product of large libraries (about 2.9 K files, 230 MB,
// some 900 actions). Beside the whole run: where
// its time goes, phase by phase, seen from outside the worker; its copy and its removal alone
// against cp and rm; the patches alone; the worker's peak memory. Runs as root in a private
// mount namespace, so that the menu entries it installs never reach the machine's own folders.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "ArbresBench.h"
#include "BsPatch.h"
#include "ControleurMiseAJour.h"
#include "CopieArborescence.h"
#include "Descripteur.h"
#include "EffacementArborescence.h"
#include "FichierEntier.h"
#include "FormatMiseAJour.h"
#include "GenerateurMiseAJour.h"
#include "MedianeBench.h"
#include "RoutinesDescripteur.h"
#include "TraitementsCommun.h"

namespace {

using Horloge = std::chrono::steady_clock;

enum eForme { kFormePaquet = 0, kFormeGrandsFichiers = 1 };
char const* const kNomsFormes[] = {"package", "large files"};
constexpr int kNombreFormes = 2;

// The goal: the worker's run within this many times the copy and its flush.
constexpr double kBut = 1.3;

// The package: small files from 128 B to 64 KiB (log-uniform, so most are small) in 40 x 6
// folders and five libraries; of the small files 96 % stay and the rest change, go or come,
// one folder goes whole and one comes.
constexpr int kPetitsPaquet = 6680;
constexpr int kDossiersPaquet = 40;
constexpr int kSousDossiersPaquet = 6;
constexpr double kPetitMin = 128;
constexpr double kDoublementsPetit = 9;  // up to 128 << 9 = 64 KiB
constexpr int kNouveauxDossierNeuf = 24;
constexpr int kBibliothequesPaquet[] = {2, 4, 6, 9, 14};  // MiB, all changed but the first
constexpr char kDossierEnleve[] = "share/d39/s5/";

void CreeArbresPaquet(QString const& ancien, QString const& nouveau, quint32 graine, CompteFichier const& compte) {
  QRandomGenerator alea(graine);
  auto const ajoute = [&](QString const& relatif, QByteArray const& vieux, eSort sort) {
    AjouteFichier(ancien, nouveau, relatif, vieux, sort, alea, compte);
  };
  for (int i = 0; i < kPetitsPaquet; ++i) {
    QString const relatif = QStringLiteral("share/d%1/s%2/f%3.dat")
                                .arg(i % kDossiersPaquet)
                                .arg(i / kDossiersPaquet % kSousDossiersPaquet)
                                .arg(i);
    int const tirage = alea.bounded(1000);
    eSort sort = tirage < 960 ? kSortGarde : tirage < 985 ? kSortModifie : tirage < 993 ? kSortEnleve : kSortAjoute;
    if (relatif.startsWith(kDossierEnleve)) {
      sort = kSortEnleve;
    }
    auto const taille = qint64(kPetitMin * std::exp2(kDoublementsPetit * alea.generateDouble()));
    ajoute(relatif, CreeContenu(taille, alea), sort);
  }
  for (int i = 0; i < kNouveauxDossierNeuf; ++i) {
    auto const taille = qint64(kPetitMin * std::exp2(kDoublementsPetit * alea.generateDouble()));
    ajoute(QStringLiteral("share/nouveau/n%1.dat").arg(i), CreeContenu(taille, alea), kSortAjoute);
  }
  int rang = 0;
  for (int mio : kBibliothequesPaquet) {
    ajoute(QStringLiteral("lib/libcalvoria%1.so").arg(rang), CreeContenu(qint64(mio) << 20, alea),
           rang == 0 ? kSortGarde : kSortModifie);
    ++rang;
  }
}

struct Banc {
  QTemporaryDir dossier;
  QString ancien;
  QString nouveau;
  QString produit;
  qint64 octetsProduit = 0;
  int fichiersProduit = 0;
  QByteArray controle;
  QByteArray donnees;
};

// True only if the program started, ended by itself and returned 0. The wait has no time limit,
// since copying and syncing a few hundred MB may outlast the default one.
bool Execute(QString const& programme, QStringList const& arguments) {
  QProcess processus;
  processus.setProcessChannelMode(QProcess::ForwardedChannels);
  processus.start(programme, arguments);
  return processus.waitForFinished(-1) && processus.exitStatus() == QProcess::NormalExit && processus.exitCode() == 0;
}

double Entre(Horloge::time_point debut, Horloge::time_point fin) {
  return std::chrono::duration<double>(fin - debut).count();
}

double Depuis(Horloge::time_point debut) {
  return Entre(debut, Horloge::now());
}

void Arrete(char const* raison) {
  std::fprintf(stderr, "%s\n", raison);
  std::exit(1);
}

QString DonneParent(Banc const& banc) {
  return QFileInfo(banc.produit).path();
}

// Removes a tree and writes the removal out, so that the next measure starts on a quiet disk.
void Enleve(QString const& chemin) {
  if (QFileInfo::exists(chemin) &&
      (!Execute("rm", {"-r", "-f", "--", chemin}) || !Execute("sync", {"-f", QFileInfo(chemin).path()}))) {
    Arrete("cannot remove a tree");
  }
}

// The product folder back at the old version, written out to disk, so that the flush
// measured is the worker's own.
void RemetsProduit(Banc const& banc) {
  for (QString const& nom : {QStringLiteral("Calvoria8"), QStringLiteral("Calvoria8.MiseAJour_Temporaire"),
                             QStringLiteral("Calvoria8.MiseAJour_CopieDeSecurite")}) {
    Enleve(DonneParent(banc) + "/" + nom);
  }
  if (!Execute("cp", {"-a", "--", banc.ancien, banc.produit}) || !Execute("sync", {"-f", banc.produit})) {
    Arrete("cannot lay out the product");
  }
}

// The shape whose update the controller holds.
int gFormeChargee = -1;

// Generates the update between the two trees into the bench's folder; its work folder goes.
void Genere(Banc& banc) {
  QString const base = banc.dossier.path();
  QString const description = base + "/description.ini";
  QString const versionSource = QStringLiteral("bench-application-8.0");
  QString const versionDestination = QStringLiteral("8.1");
  {
    QSettings ecriture(description, QSettings::IniFormat);
    ecriture.setValue("Source/Repertoire", banc.ancien);
    ecriture.setValue("Destination/Repertoire", banc.nouveau);
    ecriture.setValue("Source/Version", versionSource);
    ecriture.setValue("Destination/Version", versionDestination);
    ecriture.setValue("MAJ/Donnees", base + "/maj.donnees");
    ecriture.setValue("MAJ/Controle", base + "/maj.controle");
  }
  // The generator adds its actions to the controller's, which holds another shape's update.
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  controleur->actions.clear();
  controleur->tamponControle.clear();
  controleur->tamponDonnees.clear();
  gFormeChargee = -1;
  if (GenereEnSilence(description) != 0) {
    Arrete("generation failed");
  }
  QDir(QDir(QDir::tempPath()).filePath(QStringLiteral("Maj-%1-%2").arg(versionSource, versionDestination)))
      .removeRecursively();
  QFile controle(base + "/maj.controle");
  QFile donnees(base + "/maj.donnees");
  if (!controle.open(QIODevice::ReadOnly) || !donnees.open(QIODevice::ReadOnly)) {
    Arrete("the update's files cannot be read");
  }
  banc.controle = FormatMiseAJour::DonneCorpsControle(controle.readAll());
  banc.donnees = donnees.readAll();
}

std::unique_ptr<Banc> gBancs[kNombreFormes];

// The product of that shape, its update read into the controller as the applier's reader does.
Banc& DonneBanc(int forme) {
  if (!gBancs[forme]) {
    auto banc = std::make_unique<Banc>();
    QString const base = QDir(banc->dossier.path()).canonicalPath();
    banc->ancien = base + "/ancien";
    banc->nouveau = base + "/nouveau";
    banc->produit = base + "/installation/Calvoria8";
    auto const compte = [b = banc.get()](QString const&, qint64 ancien, qint64) {
      if (ancien >= 0) {
        b->octetsProduit += ancien;
        b->fichiersProduit++;
      }
    };
    if (forme == kFormePaquet) {
      CreeArbresPaquet(banc->ancien, banc->nouveau, 30, compte);
    } else {
      CreeArbresProduit(banc->ancien, banc->nouveau, 13, compte);
    }
    Genere(*banc);
    QDir().mkpath(base + "/installation");
    gBancs[forme] = std::move(banc);
  }
  Banc& banc = *gBancs[forme];
  if (gFormeChargee != forme) {
    ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
    controleur->actions.clear();
    if (!controleur->LisBlocs(banc.controle, banc.donnees)) {
      Arrete("the update is refused");
    }
    gFormeChargee = forme;
  }
  return banc;
}

// Peak resident memory since the last reset, in MiB.
double DonnePicMemoireMio() {
  std::ifstream etat("/proc/self/status");
  std::string ligne;
  while (std::getline(etat, ligne)) {
    if (ligne.rfind("VmHWM:", 0) == 0) {
      // The kernel gives this value in kB after the six characters of the label; stod skips the
      // blanks and stops at the unit. For example, 204800 kB gives 200 MiB. Without such a line
      // the function returns -1.
      return std::stod(ligne.substr(6)) / 1024.0;
    }
  }
  return -1;
}

// Writing 5 to clear_refs lowers the kernel's high-water mark to the current resident size. Memory
// already held, such as the loaded update, therefore still counts in the next peak.
void RemetsPicMemoire() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The measures of each shape, by name, one value per iteration; their medians are printed last.
std::map<std::string, std::vector<double>> gMesures[kNombreFormes];

void Retiens(int forme, std::string const& nom, double valeur) {
  gMesures[forme][nom].push_back(valeur);
}

double DonneMediane(int forme, std::string const& nom) {
  auto const trouve = gMesures[forme].find(nom);
  return trouve == gMesures[forme].end() ? 0 : ::DonneMediane(trouve->second);
}

// "cp -a" of the product and "sync -f" of the copy; the copy then goes, untimed.
double MesureCopieEtSynchronisation(Banc const& banc) {
  QString const copie = DonneParent(banc) + "/copie";
  Enleve(copie);
  auto const debut = Horloge::now();
  bool const fait = Execute("cp", {"-a", "--", banc.produit, copie}) && Execute("sync", {"-f", copie});
  double const secondes = Depuis(debut);
  if (!fait) {
    Arrete("cp -a failed");
  }
  Enleve(copie);
  return secondes;
}

// The moments of one worker run, seen from outside it: its signals, and through inotify the
// working copy's creation in the parent folder (the size scan is done), the exchange of the
// two folders, the first removal inside the old product and the old product's own removal.
class Chronologie {
 public:
  enum eMoment {
    kDebut,
    kCopieCreee,
    kActions,
    kDerniereProgression,
    kEchange,
    kEnPlace,
    kEffacement,
    kEffacee,
    kFin,
    kMoments
  };

  explicit Chronologie(Banc const& banc) : notification(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    arret = Descripteur(::eventfd(0, EFD_CLOEXEC));
    QByteArray const parent = QFile::encodeName(DonneParent(banc));
    surveilleParent = ::inotify_add_watch(notification.Donne(), parent.constData(),
                                          IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR);
    bool surveille =
        surveilleParent >= 0 && ::inotify_add_watch(notification.Donne(), QFile::encodeName(banc.produit).constData(),
                                                    IN_DELETE | IN_ONLYDIR) >= 0;
    QDirIterator dossiers(banc.produit, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (surveille && dossiers.hasNext()) {
      surveille = ::inotify_add_watch(notification.Donne(), QFile::encodeName(dossiers.next()).constData(),
                                      IN_DELETE | IN_ONLYDIR) >= 0;
    }
    if (!surveille || !arret.EstOuvert()) {
      Arrete("inotify cannot watch the product");
    }
    lecteur = std::thread([this] { Lis(); });
  }

  ~Chronologie() { Termine(); }

  void Note(eMoment moment) { Note(moment, Horloge::now()); }
  void Note(eMoment moment, Horloge::time_point quand) {
    if (moments[moment] == Horloge::time_point()) {
      moments[moment] = quand;
    }
  }
  void NoteProgression() { moments[kDerniereProgression] = Horloge::now(); }

  // Once the worker has ended: stops the watch.
  void Termine() {
    if (lecteur.joinable()) {
      quint64 const un = 1;
      if (::write(arret.Donne(), &un, sizeof un) != sizeof un) {
        Arrete("the watch cannot be stopped");
      }
      lecteur.join();
    }
  }

  // The seconds between two moments, or -1 when one was not seen.
  double Duree(eMoment debut, eMoment fin) const {
    if (moments[debut] == Horloge::time_point() || moments[fin] == Horloge::time_point()) {
      return -1;
    }
    return Entre(moments[debut], moments[fin]);
  }

 private:
  void Lis() {
    alignas(inotify_event) char tampon[64 * 1024];
    pollfd attentes[2] = {{notification.Donne(), POLLIN, 0}, {arret.Donne(), POLLIN, 0}};
    for (;;) {
      if (::poll(attentes, 2, -1) < 0) {
        continue;
      }
      // What is pending is read first, so that no event is lost to the stop.
      ssize_t const lus = ::read(notification.Donne(), tampon, sizeof tampon);
      auto const quand = Horloge::now();
      if (lus <= 0 && (attentes[1].revents & POLLIN)) {
        return;
      }
      for (ssize_t position = 0; position < lus;) {
        auto const* const evenement = reinterpret_cast<inotify_event const*>(tampon + position);
        position += ssize_t(sizeof(inotify_event) + evenement->len);
        bool const temporaire = evenement->len > 0 && QByteArray(evenement->name) == TraitementsCommun::kNomTemporaire;
        if (evenement->wd != surveilleParent) {
          Note(kEffacement, quand);
        } else if (evenement->mask & (IN_MOVED_FROM | IN_MOVED_TO)) {
          Note(kEchange, quand);
        } else if (temporaire && (evenement->mask & IN_CREATE)) {
          Note(kCopieCreee, quand);
        } else if (temporaire && (evenement->mask & IN_DELETE)) {
          Note(kEffacee, quand);
        }
      }
    }
  }

  Descripteur notification;
  Descripteur arret;
  int surveilleParent = -1;
  std::thread lecteur;
  Horloge::time_point moments[kMoments] = {};
};

// The seconds of one worker run.
struct Durees {
  // Until its result can be shown: the update in place, the old version's removal beginning.
  double enPlace = 0;
  // To its end, once that removal has ended.
  double tout = 0;
};

// One run of the worker on a fresh product, its moments noted when a chronology is given.
Durees ExecuteTravail(Banc const& banc, Chronologie* chronologie, double& picMio) {
  TraitementsCommun::Detruis();
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  dossiers->repertoireCalvoria = UniChaine(banc.produit);
  dossiers->CalculeLesRepertoires();
  ApplicateurMiseAJourThreadTraitement travail(ControleurMiseAJour::Instance(), nullptr);
  if (chronologie) {
    QObject::connect(
        &travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementMiseAJour, &travail,
        [chronologie](int) { chronologie->Note(Chronologie::kActions); }, Qt::DirectConnection);
    QObject::connect(
        &travail, &ApplicateurMiseAJourThreadTraitement::SignalEnvoieProgression, &travail,
        [chronologie](int, int) { chronologie->NoteProgression(); }, Qt::DirectConnection);
    chronologie->Note(Chronologie::kDebut);
  }
  // Written on the worker's thread, read once it has ended.
  Horloge::time_point enPlace;
  QObject::connect(
      &travail, &ApplicateurMiseAJourThreadTraitement::SignalMiseAJourEnPlace, &travail,
      [chronologie, &enPlace] {
        enPlace = Horloge::now();
        if (chronologie) {
          chronologie->Note(Chronologie::kEnPlace, enPlace);
        }
      },
      Qt::DirectConnection);
  RemetsPicMemoire();
  auto const debut = Horloge::now();
  travail.start();
  travail.wait();
  Durees const durees{Entre(debut, enPlace), Depuis(debut)};
  picMio = DonnePicMemoireMio();
  if (chronologie) {
    chronologie->Note(Chronologie::kFin);
    chronologie->Termine();
  }
  if (travail.DonneCodeResultat() != kResultatReussi) {
    Arrete(qPrintable(QString(travail.DonneMessage())));
  }
  return durees;
}

// The goal's measure: cp -a + sync -f and the worker's run, one after the other on the same
// disk in every iteration, their order alternating; the goal is on the worker's run until its
// result can be shown, its whole run beside it.
void BM_CoteACote(benchmark::State& etat) {
  int const forme = int(etat.range(0));
  Banc& banc = DonneBanc(forme);
  double pic = 0;
  int rang = 0;
  for (auto _ : etat) {
    RemetsProduit(banc);
    double copie = 0;
    if (rang % 2 == 0) {
      copie = MesureCopieEtSynchronisation(banc);
    }
    Durees const travail = ExecuteTravail(banc, nullptr, pic);
    if (rang++ % 2 == 1) {
      RemetsProduit(banc);
      copie = MesureCopieEtSynchronisation(banc);
    }
    etat.SetIterationTime(travail.enPlace);
    Retiens(forme, "copy", copie);
    Retiens(forme, "shown", travail.enPlace);
    Retiens(forme, "run", travail.tout);
    Retiens(forme, "ratio", travail.enPlace / copie);
    Retiens(forme, "ratio whole", travail.tout / copie);
    Retiens(forme, "peak", pic);
  }
  etat.counters["actions"] = double(ControleurMiseAJour::Instance()->actions.size());
  etat.counters["files"] = banc.fichiersProduit;
  etat.counters["MB"] = double(banc.octetsProduit) / 1e6;
  etat.counters["peak_MiB"] = DonneMediane(forme, "peak");
  etat.counters["cp_a_sync_ms"] = 1000 * DonneMediane(forme, "copy");
  etat.counters["ratio"] = DonneMediane(forme, "ratio");
  etat.counters["ratio_whole"] = DonneMediane(forme, "ratio whole");
}

// Where the worker's time goes.
void BM_Phases(benchmark::State& etat) {
  int const forme = int(etat.range(0));
  Banc& banc = DonneBanc(forme);
  for (auto _ : etat) {
    RemetsProduit(banc);
    Chronologie chronologie(banc);
    double pic = 0;
    double const secondes = ExecuteTravail(banc, &chronologie, pic).tout;
    etat.SetIterationTime(secondes);
    using C = Chronologie;
    struct {
      char const* nom;
      C::eMoment debut;
      C::eMoment fin;
    } const phases[] = {
        {"phase 1 until the working copy is made", C::kDebut, C::kCopieCreee},
        {"phase 2 copy", C::kCopieCreee, C::kActions},
        {"phase 3 actions", C::kActions, C::kDerniereProgression},
        {"phase 4 last check, flush, exchange", C::kDerniereProgression, C::kEchange},
        {"phase 5 menus", C::kEchange, C::kEnPlace},
        {"phase 6 removal", C::kEnPlace, C::kEffacee},
        {"phase 7 end", C::kEffacee, C::kFin},
        {"until the result can be shown", C::kDebut, C::kEnPlace},
    };
    for (auto const& phase : phases) {
      Retiens(forme, phase.nom, chronologie.Duree(phase.debut, phase.fin));
    }
    Retiens(forme, "phase run", secondes);
  }
}

// The worker's copy alone, flushed as the swap flushes it, against cp -a + sync -f.
void BM_Copie(benchmark::State& etat) {
  int const forme = int(etat.range(0));
  Banc& banc = DonneBanc(forme);
  RemetsProduit(banc);
  QString const copie = DonneParent(banc) + "/copie";
  for (auto _ : etat) {
    Retiens(forme, "copy alone cp -a + sync -f", MesureCopieEtSynchronisation(banc));
    auto const debut = Horloge::now();
    Descripteur const source =
        RoutinesDescripteur::OuvreDans(AT_FDCWD, QFile::encodeName(banc.produit).constData(), O_PATH | O_DIRECTORY);
    bool fait = ::mkdir(QFile::encodeName(copie).constData(), 0700) == 0;
    Descripteur const destination =
        RoutinesDescripteur::OuvreDans(AT_FDCWD, QFile::encodeName(copie).constData(), O_RDONLY | O_DIRECTORY);
    RoutinesDescripteur::ResultatCopie const resultat =
        RoutinesDescripteur::CopieArborescence(source.Donne(), destination.Donne());
    fait = fait && resultat.EstReussie() &&
           RoutinesDescripteur::CopieAttributsDossier(source.Donne(), destination.Donne()) == 0 &&
           ::syncfs(destination.Donne()) == 0;
    double const secondes = Depuis(debut);
    if (!fait) {
      Arrete(qPrintable(resultat.DonneDetails()));
    }
    etat.SetIterationTime(secondes);
    Retiens(forme, "copy alone ours + syncfs", secondes);
    Enleve(copie);
  }
}

// The removal of an old product written out to disk, which the swap does last: ours against
// rm -rf, each on a copy of its own.
void BM_Suppression(benchmark::State& etat) {
  int const forme = int(etat.range(0));
  Banc& banc = DonneBanc(forme);
  RemetsProduit(banc);
  QString const copie = DonneParent(banc) + "/copie";
  auto const prepare = [&] {
    Enleve(copie);
    if (!Execute("cp", {"-a", "--", banc.produit, copie}) || !Execute("sync", {"-f", copie})) {
      Arrete("cp -a failed");
    }
  };
  Descripteur const parent = RoutinesDescripteur::OuvreDans(AT_FDCWD, QFile::encodeName(DonneParent(banc)).constData(),
                                                            O_RDONLY | O_DIRECTORY);
  for (auto _ : etat) {
    prepare();
    auto debut = Horloge::now();
    if (!Execute("rm", {"-r", "-f", "--", copie})) {
      Arrete("rm -rf failed");
    }
    Retiens(forme, "removal alone rm -rf", Depuis(debut));
    prepare();
    debut = Horloge::now();
    int const erreur = RoutinesDescripteur::EffaceArborescence(parent.Donne(), "copie");
    double const secondes = Depuis(debut);
    if (erreur != 0) {
      Arrete("the removal failed");
    }
    etat.SetIterationTime(secondes);
    Retiens(forme, "removal alone ours", secondes);
  }
}

// Every patch and creation of the update applied alone, each to a new file.
void BM_PatchsSeuls(benchmark::State& etat) {
  int const forme = int(etat.range(0));
  Banc& banc = DonneBanc(forme);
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
      auto const debut = Horloge::now();
      eResultatBsPatch const resultat = AppliqueBsPatch(ancien.constData(), nouveau.toUtf8().constData(),
                                                        patch.toUtf8().constData(), jamais, [](qint64) {});
      secondes += Depuis(debut);
      if (resultat != kBsPatchReussi) {
        etat.SkipWithError("patch failed");
        return;
      }
    }
    etat.SetIterationTime(secondes);
    Retiens(forme, "patches alone", secondes);
  }
}

constexpr int kTours = 7;

void ParForme(benchmark::internal::Benchmark* banc) {
  banc->ArgName("shape")->DenseRange(0, kNombreFormes - 1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_CoteACote)->Apply(ParForme)->Iterations(kTours);
BENCHMARK(BM_Phases)->Apply(ParForme)->Iterations(5);
BENCHMARK(BM_Copie)->Apply(ParForme)->Iterations(5);
BENCHMARK(BM_Suppression)->Apply(ParForme)->Iterations(5);
BENCHMARK(BM_PatchsSeuls)->Apply(ParForme)->Iterations(3);

void ImprimeMedianes() {
  for (int forme = 0; forme < kNombreFormes; ++forme) {
    if (gMesures[forme].empty() || !gBancs[forme]) {
      continue;
    }
    Banc const& banc = *gBancs[forme];
    std::printf("\n%s: %d files, %.1f MB; medians in seconds\n", kNomsFormes[forme], banc.fichiersProduit,
                double(banc.octetsProduit) / 1e6);
    double const copie = DonneMediane(forme, "copy");
    if (copie > 0) {
      double const ratio = DonneMediane(forme, "ratio");
      std::printf("  until the result can be shown %.3f; cp -a + sync -f %.3f; shown / copy %.2f (goal %.1f: %s)\n",
                  DonneMediane(forme, "shown"), copie, ratio, kBut, ratio <= kBut ? "met" : "not met");
      std::printf("  whole run %.3f; whole / copy %.2f; peak %.0f MiB\n", DonneMediane(forme, "run"),
                  DonneMediane(forme, "ratio whole"), DonneMediane(forme, "peak"));
    }
    for (auto const& [nom, valeurs] : gMesures[forme]) {
      if (nom != "copy" && nom != "shown" && nom != "run" && nom != "ratio" && nom != "ratio whole" && nom != "peak") {
        std::printf("  %-40s %.3f\n", nom.c_str(), ::DonneMediane(valeurs));
      }
    }
  }
}

// The folders that the menu installation writes to, each seen through an empty folder of
// the benchmark's own.
bool EntreDansEspacePrive(QString const& base) {
  // Mounts are often shared between namespaces, so the whole tree is made private first; otherwise
  // the bind mounts below could spread back to the machine.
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
  ImprimeMedianes();
  benchmark::Shutdown();
  TraitementsCommun::Detruis();
  for (auto& banc : gBancs) {
    banc.reset();
  }
  return 0;
}
