// DescriptionGeneration: the description file's keys read and each refusal said on standard
// error.
#include "DescriptionGeneration.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Descripteur.h"
#include "RoutinesDescripteur.h"

namespace {

constexpr char kCleRepertoireSource[] = "Source/Repertoire";
constexpr char kCleRepertoireDestination[] = "Destination/Repertoire";
constexpr char kCleExclusionSource[] = "Source/Exclusion";
constexpr char kCleExclusionDestination[] = "Destination/Exclusion";
constexpr char kCleDossierSource[] = "Source/Dossier";
constexpr char kCleDossierDestination[] = "Destination/Dossier";
constexpr char kCleVersionSource[] = "Source/Version";
constexpr char kCleVersionDestination[] = "Destination/Version";
constexpr char kCleDescription[] = "MAJ/Description";
constexpr char kCleDonnees[] = "MAJ/Donnees";
constexpr char kCleControle[] = "MAJ/Controle";
constexpr char kCleScriptPre[] = "Scripts/Pre";
constexpr char kCleScriptPost[] = "Scripts/Post";
constexpr char const* kCles[] = {
    kCleRepertoireSource, kCleRepertoireDestination,
    kCleExclusionSource,  kCleExclusionDestination,
    kCleDossierSource,    kCleDossierDestination,
    kCleVersionSource,    kCleVersionDestination,
    kCleDescription,      kCleDonnees,
    kCleControle,         kCleScriptPre,
    kCleScriptPost,
};

// True when the path names nothing: the system's answer to a missing entry, or to a file
// standing where a folder of the path should be.
bool EstAbsent(int erreur) {
  return erreur == ENOENT || erreur == ENOTDIR;
}

// A description that cannot be read reads as empty, which would end at the source root with
// a message about a missing folder.
bool EstDescriptionLisible(QString const& fichier) {
  QByteArray const chemin = QFile::encodeName(fichier);
  struct stat etat {};
  if (::stat(chemin.constData(), &etat) != 0 && EstAbsent(errno)) {
    qCritical().nospace() << "Fichier de description introuvable : " << fichier;
    return false;
  }
  // Opened without waiting, so that a pipe without a writer does not hang the check.
  Descripteur const descripteur =
      S_ISDIR(etat.st_mode) ? Descripteur()
                            : RoutinesDescripteur::OuvreDans(AT_FDCWD, chemin.constData(), O_RDONLY | O_NONBLOCK);
  if (!descripteur.EstOuvert()) {
    qCritical().nospace() << "Fichier de description illisible : " << fichier;
    return false;
  }
  return true;
}

QString LisTexte(QSettings const& description, char const* cle) {
  return description.value(cle, QString()).toString();
}

// A root must be a folder; one that cannot even be looked at, or whose canonical path the
// system cannot give, is not reported as missing.
bool EstRacine(QString const& racine, char const* introuvable) {
  struct stat etat {};
  bool const vue = ::stat(QFile::encodeName(racine).constData(), &etat) == 0;
  bool const dossier = vue && S_ISDIR(etat.st_mode);
  if ((!vue && !EstAbsent(errno)) || (dossier && QFileInfo(racine).canonicalFilePath().isEmpty())) {
    qCritical().nospace() << "Dossier illisible : " << racine;
    return false;
  }
  if (!dossier) {
    qCritical().nospace() << introuvable << racine;
    return false;
  }
  return true;
}

// The output's folder, links resolved, and its name: two outputs with the same one would
// overwrite each other.
QString DonneSortieCanonique(QString const& chemin) {
  QFileInfo const info(chemin);
  QString const dossier = QFileInfo(info.absolutePath()).canonicalFilePath();
  return dossier.isEmpty() ? QString() : QDir(dossier).filePath(info.fileName());
}

// The output is written beside its path and renamed over it: its folder must take a new file.
bool EstSortieInscriptible(QString const& chemin) {
  QFileInfo const info(chemin);
  QString const dossier = info.absolutePath();
  return !info.fileName().isEmpty() && !info.isDir() && QFileInfo(dossier).isDir() &&
         ::access(QFile::encodeName(dossier).constData(), W_OK | X_OK) == 0;
}

bool SontSortiesUtilisables(QString const& controle, QString const& donnees) {
  for (auto const& [cle, chemin] : {std::pair{kCleControle, controle}, std::pair{kCleDonnees, donnees}}) {
    if (chemin.isEmpty()) {
      qCritical().nospace() << "Clé absente de la description : " << cle;
      return false;
    }
  }
  for (QString const& chemin : {controle, donnees}) {
    if (!EstSortieInscriptible(chemin)) {
      qCritical().nospace() << "Echec d'ecriture du fichier : " << chemin;
      return false;
    }
  }
  if (DonneSortieCanonique(controle) == DonneSortieCanonique(donnees)) {
    qCritical().nospace() << "Echec d'ecriture du fichier : " << controle;
    return false;
  }
  return true;
}

// A script is named by a regular file, looked at without opening it (a FIFO would hang the
// reading), then read whole: the control block carries its bytes up to a NUL.
bool EstScriptUtilisable(char const* cle, QString const& chemin) {
  if (chemin.isEmpty()) {
    return true;
  }
  struct stat etat {};
  if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0 || !S_ISREG(etat.st_mode)) {
    qCritical().nospace() << "Script introuvable (" << cle << ") : " << chemin;
    return false;
  }
  QFile script(chemin);
  QByteArray const octets = script.open(QIODevice::ReadOnly) ? script.readAll() : QByteArray();
  if (script.error() != QFileDevice::NoError) {
    qCritical().nospace() << "Script illisible (" << cle << ") : " << chemin;
    return false;
  }
  if (octets.contains('\0')) {
    qCritical().nospace() << "Script contenant un octet nul : " << chemin;
    return false;
  }
  return true;
}

}  // namespace

bool DescriptionGeneration::Lis(QString const& fichier) {
  if (!EstDescriptionLisible(fichier)) {
    return false;
  }
  QSettings const lue(fichier, QSettings::IniFormat);
  // Qt reads a value holding an unquoted comma as a list, whose text is empty.
  for (char const* cle : kCles) {
    if (lue.value(cle).typeId() == QMetaType::QStringList) {
      qCritical().nospace() << "Valeur lue comme une liste (" << cle << ") : mettez-la entre guillemets doubles";
      return false;
    }
  }
  repertoireSource = LisTexte(lue, kCleRepertoireSource);
  repertoireDestination = LisTexte(lue, kCleRepertoireDestination);
  exclusionsSource = LisTexte(lue, kCleExclusionSource).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  exclusionsDestination = LisTexte(lue, kCleExclusionDestination).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  versionSource = LisTexte(lue, kCleVersionSource);
  versionDestination = LisTexte(lue, kCleVersionDestination);
  description = LisTexte(lue, kCleDescription);
  cheminDonnees = LisTexte(lue, kCleDonnees);
  cheminControle = LisTexte(lue, kCleControle);
  scriptPre = LisTexte(lue, kCleScriptPre);
  scriptPost = LisTexte(lue, kCleScriptPost);
  return EstRacine(repertoireSource, "Dossier source introuvable : ") &&
         EstRacine(repertoireDestination, "Dossier destination introuvable : ") &&
         SontSortiesUtilisables(cheminControle, cheminDonnees) && EstScriptUtilisable(kCleScriptPre, scriptPre) &&
         EstScriptUtilisable(kCleScriptPost, scriptPost);
}
