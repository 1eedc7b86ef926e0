// GenerateurMiseAJour: the generating mode from the description to the report: the work
// folder, the trees, the steps on the pool and the update's files.
#include "GenerateurMiseAJour.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <utility>

#include "Descripteur.h"
#include "DescriptionGeneration.h"
#include "EtapesDifference.h"
#include "FormatMiseAJour.h"
#include "RapportGeneration.h"
#include "RoutinesDescripteur.h"

using StructureDeFichiers::PaireDeFichiers;

GenerateurMiseAJour* GenerateurMiseAJour::instance = nullptr;

namespace {

// The work folder is the user's alone: the patches must not be read or swapped there.
constexpr mode_t kModeDossierTravail = 0700;

}  // namespace

GenerateurMiseAJour* GenerateurMiseAJour::CreeGenerateurMiseAJour(QString const& fichierDescription, QObject* parent) {
  delete instance;
  instance = nullptr;
  instance = new GenerateurMiseAJour(fichierDescription, parent);
  return instance;
}

GenerateurMiseAJour* GenerateurMiseAJour::Instance() {
  return instance;
}

GenerateurMiseAJour::GenerateurMiseAJour(QString const& fichierDescription, QObject* parent) : QObject(parent) {
  DescriptionGeneration description;
  if (!description.Lis(fichierDescription)) {
    enEchec = true;
    return;
  }
  // Relative paths are cut from the entries' paths by the length of the root: taken
  // canonical, a root given relative or with a final "/" cuts them right, and the folder
  // scanned is the one just found ("x/lien/../y" cleaned as text would name another).
  repertoireSource = QFileInfo(description.repertoireSource).canonicalFilePath();
  repertoireDestination = QFileInfo(description.repertoireDestination).canonicalFilePath();

  ControleurMiseAJour* controleur = ControleurMiseAJour::Instance();
  controleur->versionSource = description.versionSource;
  controleur->versionDestination = description.versionDestination;
  controleur->description = description.description;
  controleur->cheminDonnees = description.cheminDonnees;
  controleur->cheminControle = description.cheminControle;
  controleur->scriptPre = description.scriptPre;
  controleur->scriptPost = description.scriptPost;

  paireRacine = StructureDeFichiers::CreePaireDeRepertoires(repertoireSource, repertoireDestination);
  paires = StructureDeFichiers::DonnePairesAplaties(*paireRacine);
  AppliqueExclusions(description.exclusionsSource, description.exclusionsDestination);
  QtConcurrent::blockingFilter(paires, FiltreFichiersNonModifies);
  enEchec = !ContientNomsTransportables() ||
            !PrepareDossierTravail(description.versionSource, description.versionDestination);
}

bool GenerateurMiseAJour::ContientNomsTransportables() const {
  // A name that comes back unchanged cannot collide with another once written: "ł" and
  // "ś" would both become one byte, a decomposed "é" another name on the user's machine.
  for (PaireDeFichiers const* paire : paires) {
    UniChaine const nom = DonneNomAction(*paire, repertoireSource, repertoireDestination);
    if (UniChaine(nom.PreteCString(UniChaine::kCodageWinLatin1), UniChaine::kCodageWinLatin1) != nom) {
      qCritical().nospace() << "Nom de fichier impossible en CP1252 : " << QString(nom);
      return false;
    }
  }
  return true;
}

GenerateurMiseAJour::~GenerateurMiseAJour() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool GenerateurMiseAJour::PrepareDossierTravail(QString const& versionSource, QString const& versionDestination) {
  // The versions must not lead the removal below out of the temporary folder.
  QString nom = QStringLiteral("Maj-%1-%2").arg(versionSource, versionDestination);
  nom.replace(QLatin1Char('/'), QLatin1Char('_'));
  QString const chemin = QDir(QDir::tempPath()).filePath(nom);
  QProcess::execute(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), chemin});
  // The temporary folder is shared: whatever another user left or planted under the name
  // (a link, a file) must neither receive the patches nor turn them elsewhere. The folder
  // is made anew, private, and checked through a descriptor that follows no link.
  QByteArray const cheminSysteme = QFile::encodeName(chemin);
  Descripteur const dossier =
      ::mkdir(cheminSysteme.constData(), kModeDossierTravail) == 0
          ? RoutinesDescripteur::OuvreDans(AT_FDCWD, cheminSysteme.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW)
          : Descripteur();
  struct stat etat {};
  bool const prive = dossier.EstOuvert() && ::fstat(dossier.Donne(), &etat) == 0 && S_ISDIR(etat.st_mode) &&
                     etat.st_uid == ::geteuid() && ::fchmod(dossier.Donne(), kModeDossierTravail) == 0;
  if (!prive) {
    qCritical().nospace() << "Echec de creation du dossier : " << chemin;
    return false;
  }
  ControleurMiseAJour::Instance()->dossierTravail = QFileInfo(chemin).canonicalFilePath();
  return true;
}

void GenerateurMiseAJour::AppliqueExclusions(QStringList const& exclusionsSource,
                                             QStringList const& exclusionsDestination) {
  for (PaireDeFichiers const*& paire : paires) {
    PaireDeFichiers* remplacement = nullptr;
    if (paire->source != nullptr &&
        exclusionsSource.contains(QString(StructureDeFichiers::DonneCheminRelatif(*paire->source, repertoireSource)))) {
      remplacement = new PaireDeFichiers(nullptr, paire->destination);
    }
    if (paire->destination != nullptr && exclusionsDestination.contains(QString(StructureDeFichiers::DonneCheminRelatif(
                                             *paire->destination, repertoireDestination)))) {
      if (remplacement == nullptr) {
        remplacement = new PaireDeFichiers(paire->source, nullptr);
      } else {
        remplacement->destination = nullptr;
      }
    }
    if (remplacement != nullptr) {
      remplacements.append(remplacement);
      paire = remplacement;
    }
  }
}

void GenerateurMiseAJour::LanceGeneration() {
  if (enEchec) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return;
  }
  // The longest patches first, so that the pool's last threads at work are not all waiting on
  // one long patch begun late.
  QList<qsizetype> ordre(paires.size());
  std::iota(ordre.begin(), ordre.end(), 0);
  QList<qint64> couts(paires.size());
  std::transform(paires.cbegin(), paires.cend(), couts.begin(),
                 [](PaireDeFichiers const* paire) { return DonneCoutDifference(*paire); });
  std::stable_sort(ordre.begin(), ordre.end(), [&](qsizetype a, qsizetype b) { return couts[a] > couts[b]; });
  future = QtConcurrent::mappedReduced<ActionsParRang>(
      std::move(ordre), [this](qsizetype rang) { return std::make_pair(rang, GenereDifference(paires.at(rang))); },
      [](ActionsParRang& actions, std::pair<qsizetype, ControleurMiseAJour::Action> const& action) {
        actions.insert(action.first, action.second);
      },
      QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
  connect(&observateur, &QFutureWatcherBase::progressValueChanged, this, &GenerateurMiseAJour::PriseProgression);
  connect(&observateur, &QFutureWatcherBase::finished, this, &GenerateurMiseAJour::PriseTermine);
  observateur.setFuture(future);
}

QString const& GenerateurMiseAJour::DonneRepertoireSource() const {
  return repertoireSource;
}

QString const& GenerateurMiseAJour::DonneRepertoireDestination() const {
  return repertoireDestination;
}

void GenerateurMiseAJour::PriseProgression(int valeur) {
  std::cerr << RapportGeneration::DonneLigneProgression(valeur, observateur.progressMaximum()).toLocal8Bit().constData()
            << std::endl;
}

void GenerateurMiseAJour::PriseTermine() {
  ControleurMiseAJour* controleur = ControleurMiseAJour::Instance();
  // In the order of the list, as one thread would have computed them: equal kinds and patch
  // lengths keep that order in the update.
  for (ControleurMiseAJour::Action const& action : future.result()) {
    AjouteAction(action);
  }
  // Patch offsets and lengths are 32-bit signed in the control block.
  qint64 tailleDonnees = 0;
  for (ControleurMiseAJour::Action const& action : controleur->actions) {
    tailleDonnees += action.taillePatch;
  }
  if (tailleDonnees > FormatMiseAJour::kTailleMax) {
    qCritical().nospace() << "Donnees de mise a jour trop volumineuses (moins de 2 Gio) : " << tailleDonnees
                          << " octets";
    QCoreApplication::exit(1);
    return;
  }
  // An update is only announced once both files stand whole on disk.
  UniChaine nonEcrit;
  if (!controleur->CreeMiseAJour(&nonEcrit)) {
    qCritical().nospace() << "Echec d'ecriture du fichier : " << QString(nonEcrit);
    QCoreApplication::exit(1);
    return;
  }
  QList<ControleurMiseAJour::Action> const actions(controleur->actions.begin(), controleur->actions.end());
  for (QString const& ligne : RapportGeneration::DonneLignes(actions)) {
    std::cout << ligne.toLocal8Bit().constData() << std::endl;
  }
  QCoreApplication::exit(0);
}
