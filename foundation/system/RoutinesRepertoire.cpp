// RoutinesRepertoire: folder paths and folders, the standard folders, listings, sizes, and
// the recursive copy and removal.
#include "RoutinesRepertoire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUuid>

#include <cstring>
#include <cwchar>

#include "RoutinesTemps.h"
#include "UniChemin.h"

namespace {

QString Separateur() {
  return UniChemin::DonneUniChaineSeparationChemin();
}

char SeparateurOctet() {
  return QDir::separator().toLatin1();
}

// An empty path becomes the separator alone, which is the root, so a caller for whom empty means
// "no path" has to test for it first.
QString AvecSeparateurFinal(QString chemin) {
  if (!chemin.endsWith(Separateur())) {
    chemin += Separateur();
  }
  return chemin;
}

// A relative path is taken from the root folder, both when acting and when checking.
QString DepuisRacine(QString const& chemin) {
  return QDir::root().absoluteFilePath(chemin);
}

// Runs the program with its arguments, without a shell, its output going to ours; true
// when it ends normally with status 0.
bool ExecuteProgramme(QString const& programme, QStringList const& arguments) {
  QProcess processus;
  processus.setProcessChannelMode(QProcess::ForwardedChannels);
  processus.start(programme, arguments);
  if (!processus.waitForStarted(-1)) {
    return false;
  }
  // With -1 there is no time limit, so the caller blocks until the program ends. Returning earlier
  // would destroy the QProcess, which kills a program still at work.
  processus.waitForFinished(-1);
  return processus.exitStatus() == QProcess::NormalExit && processus.exitCode() == 0;
}

QList<UniChaine> AjoutePrefixe(QString const& prefixe, QList<UniChaine> const& entrees) {
  QList<UniChaine> resultat;
  resultat.reserve(entrees.size());
  for (UniChaine const& entree : entrees) {
    resultat.append(UniChaine(prefixe + QString(entree)));
  }
  return resultat;
}

QList<UniChaine> EnUniChaines(QStringList const& noms) {
  QList<UniChaine> resultat;
  resultat.reserve(noms.size());
  for (QString const& nom : noms) {
    resultat.append(UniChaine(nom));
  }
  return resultat;
}

QDir::Filters FiltresEntrees(bool avecDossiers, bool avecLiens) {
  QDir::Filters filtres = QDir::Files | QDir::Hidden;
  if (!avecLiens) {
    filtres |= QDir::NoSymLinks;
  }
  if (avecDossiers) {
    filtres |= QDir::Dirs | QDir::NoDotAndDotDot;
  }
  return filtres;
}

// Chooses the folders to descend into, not those to report. The link rule matches FiltresEntrees,
// so a listing without links does not pass through one either.
QDir::Filters FiltresSousDossiers(bool avecLiens) {
  QDir::Filters filtres = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
  if (!avecLiens) {
    filtres |= QDir::NoSymLinks;
  }
  return filtres;
}

// Files come before folders, each group by name regardless of case: "a.txt", "B.txt", then a
// folder "Alpha".
constexpr QDir::SortFlags kTriEntrees = QDir::Name | QDir::IgnoreCase | QDir::DirsLast;

// The listing without limits; with links followed, a folder already on the way down from
// the listed folder is not entered again, so that a cycle of links ends.
QList<UniChaine> ListeSansLimites(QString const& dossier, bool avecDossiers, bool avecLiens, bool avecSousDossiers,
                                  QString const& filtre, QSet<QString>& ascendants) {
  QDir repertoire(dossier);
  QList<UniChaine> liste =
      EnUniChaines(repertoire.entryList(QStringList{filtre}, FiltresEntrees(avecDossiers, avecLiens), kTriEntrees));
  if (!avecSousDossiers) {
    return liste;
  }
  QString const canonique = QFileInfo(dossier).canonicalFilePath();
  ascendants.insert(canonique);
  // The pattern "*" replaces the caller's filter here: with "*.txt", a folder "old" is not
  // reported but its text files are still found.
  for (QString const& nom :
       repertoire.entryList(QStringList{QStringLiteral("*")}, FiltresSousDossiers(avecLiens), QDir::Name)) {
    QString const sousDossier = dossier + Separateur() + nom;
    // Canonical paths show a link for what it points to: while listing "/x", a link "/x/y/back" to
    // "/x" resolves to "/x", already in the set, and is skipped.
    if (ascendants.contains(QFileInfo(sousDossier).canonicalFilePath())) {
      continue;
    }
    liste += AjoutePrefixe(nom + Separateur(), ListeSansLimites(sousDossier, avecDossiers, avecLiens, avecSousDossiers,
                                                                filtre, ascendants));
  }
  // Only folders on the current way down stay in the set, so two sibling links to the same folder
  // are both listed in full.
  ascendants.remove(canonique);
  return liste;
}

// Copies at most the first `taille - reserve - 1` bytes of the text and its zero, so that
// `reserve` more bytes still fit in a buffer of `taille` bytes.
void CopieCoupee(char* tampon, int taille, QByteArray const& texte, int reserve) {
  if (taille <= 0) {
    return;
  }
  // With a size of 10 and a reserve of 1, at most 8 bytes are copied, leaving room for the zero
  // and one more byte. A size not above the reserve gives an empty string.
  qsizetype const longueur = qBound(qsizetype(0), texte.size(), qsizetype(qMax(0, taille - reserve - 1)));
  std::memcpy(tampon, texte.constData(), static_cast<size_t>(longueur));
  tampon[longueur] = '\0';
}

void EcrisUtf8(char* tampon, UniChaine const& texte) {
  QByteArray const octets = QString(texte).toUtf8();
  std::memcpy(tampon, octets.constData(), static_cast<size_t>(octets.size()) + 1);
}

}  // namespace

bool RoutinesRepertoire::RepertoireExiste(UniChaine chemin) {
  return QFile::exists(chemin);
}

// The count includes "." and "..", so an empty folder that can be read passes, while a missing or
// unreadable one counts 0.
bool RoutinesRepertoire::RepertoireLisible(UniChaine chemin) {
  return QDir(chemin).count() > 0;
}

// Missing parents are created too. Success is judged by what exists afterwards, so a folder that
// was already there gives true.
bool RoutinesRepertoire::CreeRepertoire(UniChaine chemin) {
  if (chemin.EstVide()) {
    return false;
  }
  QString const absolu = DepuisRacine(chemin);
  QDir::root().mkpath(absolu);
  return QFile::exists(absolu);
}

// Removes an empty folder only. The answer is whether the path is gone, so a path that never
// existed, like an empty one, counts as success.
bool RoutinesRepertoire::DetruisRepertoire(UniChaine chemin) {
  if (chemin.EstVide()) {
    return true;
  }
  QString const absolu = DepuisRacine(chemin);
  QDir::root().rmdir(absolu);
  return !QFile::exists(absolu);
}

bool RoutinesRepertoire::AjouteBackslashFinRepertoire(UniChaine& chemin) {
  chemin = AvecSeparateurFinal(chemin);
  return true;
}

// Takes off one separator at most: "/a//" becomes "/a/". The root "/" becomes empty and gives
// false.
bool RoutinesRepertoire::EnleveBackslashFinRepertoire(UniChaine& chemin) {
  QString texte = chemin;
  if (texte.endsWith(Separateur())) {
    texte.chop(Separateur().size());
    chemin = texte;
  }
  return !texte.isEmpty();
}

bool RoutinesRepertoire::EnleveBackslashFinRepertoire(char* chemin) {
  size_t const longueur = std::strlen(chemin);
  if (longueur > 0 && chemin[longueur - 1] == SeparateurOctet()) {
    chemin[longueur - 1] = '\0';
  }
  return chemin[0] != '\0';
}

bool RoutinesRepertoire::NettoieRepertoire(UniChaine& chemin) {
  // Without this test the separator added below would turn an empty path into the root.
  if (chemin.EstVide()) {
    return false;
  }
  chemin = AvecSeparateurFinal(QDir::cleanPath(chemin));
  return true;
}

// "/a/b/" loses its final separator, is cut at the last one left and becomes "/a". A name without
// a separator, like "/a", becomes empty and gives false.
bool RoutinesRepertoire::EnleveDernierDossierRepertoire(UniChaine& chemin) {
  QString texte = QDir::toNativeSeparators(chemin);
  if (texte.endsWith(Separateur())) {
    texte.chop(Separateur().size());
  }
  qsizetype const coupure = texte.lastIndexOf(Separateur());
  // The first character is never a cut point: "/a" loses everything.
  texte = coupure >= 1 ? texte.left(coupure) : QString();
  chemin = texte;
  return !texte.isEmpty();
}

// Works on the text alone: "/a/b.txt" gives "/a", and "/a/b/" gives "/a/b" since nothing follows
// its last separator. A relative path is completed from the current folder first.
bool RoutinesRepertoire::EnleveNomFichierDuRepertoire(UniChaine& chemin) {
  chemin = QFileInfo(chemin).absolutePath();
  return !chemin.EstVide();
}

bool RoutinesRepertoire::DonneNomDuFichier(UniChaine const& chemin, UniChaine& nom) {
  nom = QFileInfo(chemin).fileName();
  return !nom.EstVide();
}

UniChaine RoutinesRepertoire::DonneDossierMesDocuments() {
  return QDir::toNativeSeparators(QDir::homePath());
}

UniChaine RoutinesRepertoire::DonneDossierProgrammes(bool) {
  return UniChaine();
}

// The French name wins when both folders exist, and is also the answer when neither does, so the
// returned folder may not exist.
UniChaine RoutinesRepertoire::DonneDossierTelechargement() {
  QString const maison = QDir::toNativeSeparators(QDir::homePath());
  QString const francais = maison + QStringLiteral("/Téléchargements");
  if (QFile::exists(francais)) {
    return francais;
  }
  QString const anglais = maison + QStringLiteral("/Downloads");
  if (QFile::exists(anglais)) {
    return anglais;
  }
  return francais;
}

bool RoutinesRepertoire::DonneDossierAvecNomAleatoire(UniChaine& chemin) {
  chemin = QString(chemin) + QString::number(static_cast<std::uint32_t>(DonneTempsAbsolu(60)));
  return true;
}

bool RoutinesRepertoire::DonneDossierInstallationOS(UniChaine& chemin) {
  chemin = DonneDossierInstallationOS();
  return true;
}

UniChaine RoutinesRepertoire::DonneDossierInstallationOS() {
  return QDir::toNativeSeparators(QDir::rootPath() + QStringLiteral("usr/bin/"));
}

bool RoutinesRepertoire::DonneDossierTemporaire(UniChaine& chemin) {
  chemin = AvecSeparateurFinal(QDir::toNativeSeparators(QDir::tempPath()));
  return true;
}

// Only builds a name and creates no file. The middle part is 32 hexadecimal digits, without braces
// or dashes.
bool RoutinesRepertoire::DonneNomFichierTemporaire(UniChaine& nom, UniChaine const& prefixe, UniChaine const& suffixe) {
  nom = AvecSeparateurFinal(QDir::toNativeSeparators(QDir::tempPath())) + QString(prefixe) +
        QUuid::createUuid().toString(QUuid::Id128) + QString(suffixe);
  return true;
}

bool RoutinesRepertoire::DonneDossierUserAppData(UniChaine& chemin) {
  chemin = AvecSeparateurFinal(QDir::toNativeSeparators(QDir::homePath()));
  return true;
}

UniChaine RoutinesRepertoire::DonneDossierUserAppDataQuenorique() {
  UniChaine dossier;
  DonneDossierUserAppData(dossier);
  return AvecSeparateurFinal(dossier) + QStringLiteral(".calvoria/8.0");
}

// Reads the desktop folder from the user's XDG settings file. A line
// XDG_DESKTOP_DIR="$HOME/Bureau" is stored as DESKTOP with the value $HOME/Bureau, and gives
// "/home/u/Bureau" for the home "/home/u". The folder's existence is not checked.
UniChaine RoutinesRepertoire::DonneDossierBureauUtilisateur() {
  QString const maison = QDir::toNativeSeparators(QDir::homePath());
  QString configuration = QString::fromLatin1(qgetenv("XDG_CONFIG_HOME"));
  if (configuration.isEmpty()) {
    configuration = maison + QStringLiteral("/.config");
  }

  QHash<QString, QString> valeurs;
  QFile fichier(configuration + QStringLiteral("/user-dirs.dirs"));
  if (fichier.exists() && fichier.open(QIODevice::ReadOnly | QIODevice::Text)) {
    static QRegularExpression const kLigne(QStringLiteral("^XDG_(.*)_DIR=(.*)$"));
    QTextStream flux(&fichier);
    flux.setEncoding(QStringConverter::System);
    QString ligne;
    while (flux.readLineInto(&ligne)) {
      QRegularExpressionMatch const correspondance = kLigne.match(ligne);
      if (!correspondance.hasMatch()) {
        continue;
      }
      QString valeur = correspondance.captured(2);
      if (valeur.size() > 2 && valeur.startsWith(u'"') && valeur.endsWith(u'"')) {
        valeur = valeur.mid(1, valeur.size() - 2);
      }
      // A key that occurs twice keeps its last value.
      valeurs.insert(correspondance.captured(1), valeur);
    }
  }

  auto const bureau = valeurs.constFind(QStringLiteral("DESKTOP"));
  // A settings file that is missing or does not open leaves the table empty and ends here too.
  if (bureau == valeurs.constEnd()) {
    return maison + QStringLiteral("/Desktop");
  }
  QString const kMaison = QStringLiteral("$HOME");
  // Only a leading $HOME is expanded; another value is returned as it stands.
  return bureau->startsWith(kMaison) ? maison + bureau->mid(kMaison.size()) : *bureau;
}

bool RoutinesRepertoire::CopieRecursivement(UniChaine source, UniChaine destination, UniChaine& details) {
  return CopieRecursivementAvecProgramme(QStringLiteral("cp"), source, destination, details);
}

// When the destination is an existing folder, cp puts the copy inside it under the source's name;
// otherwise the copy itself takes the destination's name.
bool RoutinesRepertoire::CopieRecursivementAvecProgramme(QString const& programme, UniChaine source,
                                                         UniChaine destination, UniChaine&) {
  // -a keeps modes, ownership, timestamps and the links inside the tree; "--" keeps a
  // path that begins with "-" from being read as an option.
  return ExecuteProgramme(programme, {QStringLiteral("-a"), QStringLiteral("--"), source, destination});
}

bool RoutinesRepertoire::EffaceRecursivement(UniChaine chemin, UniChaine garde) {
  return EffaceRecursivementAvecProgramme(QStringLiteral("rm"), chemin, garde);
}

// Returns true when there is nothing to remove and false when the guard refuses or the program
// fails. With the guard "job42", "/tmp/job42/" is accepted and "/tmp/other" is refused before any
// program starts.
bool RoutinesRepertoire::EffaceRecursivementAvecProgramme(QString const& programme, UniChaine chemin, UniChaine garde) {
  if (!RepertoireExiste(chemin)) {
    return true;
  }
  // Both texts lose their final separator before the comparison, otherwise "/tmp/job42/" would not
  // end with "job42".
  EnleveBackslashFinRepertoire(chemin);
  EnleveBackslashFinRepertoire(garde);
  QString const texte = chemin;
  QString const nomGarde = garde;
  // An empty guard has to be refused on its own, because every text ends with the empty text. A
  // path equal to the guard is refused as well, so something must stand before the name.
  if (nomGarde.isEmpty() || !texte.endsWith(nomGarde) || texte == nomGarde) {
    return false;
  }
  // The root is recognised through any spelling: "/.", "/tmp/..", a link to it.
  QFileInfo const info(texte);
  // isDir follows links, so a link to a folder passes; rm then removes the link and not the folder
  // behind it.
  if (!info.isDir() || QFileInfo(info.canonicalFilePath()).isRoot()) {
    return false;
  }
  return ExecuteProgramme(programme, {QStringLiteral("-r"), QStringLiteral("-f"), QStringLiteral("--"), texte});
}

// A depth of 0 lists the folder itself, 1 adds its direct subfolders, and a negative depth gives
// nothing. The folder's own entries come first, then those of each subfolder in name order.
QList<UniChaine> RoutinesRepertoire::ListeTousLesFichiers(UniChaine dossier, bool avecDossiers, int profondeur,
                                                          int maximum, bool sansTestRacine, QStringList filtres) {
  if (profondeur < 0) {
    return {};
  }
  QDir repertoire(dossier);
  if (!sansTestRacine) {
    QDir parent(repertoire);
    parent.cdUp();
    // Going up from the root stays at the root, so equal paths identify it. The recursive calls
    // skip this test, since a subfolder is not the root.
    if (parent.absolutePath() == repertoire.absolutePath()) {
      return {};
    }
  }

  QList<UniChaine> liste =
      EnUniChaines(repertoire.entryList(filtres, FiltresEntrees(avecDossiers, false), kTriEntrees));
  if (profondeur != 0) {
    for (QString const& nom :
         repertoire.entryList(QStringList{QStringLiteral("*")}, FiltresSousDossiers(false), QDir::Name)) {
      liste +=
          AjoutePrefixe(nom + Separateur(), ListeTousLesFichiers(QString(dossier) + Separateur() + nom, avecDossiers,
                                                                 profondeur - 1, maximum, true, filtres));
    }
  }
  // The limit applies at each level after its subfolders were read, so it bounds the result and
  // not the work: with a maximum of 5, 3 own entries and 4 from below are cut to 5. A negative
  // maximum gives an empty list.
  liste.resize(qBound(qsizetype(0), qsizetype(maximum), liste.size()));
  return liste;
}

QList<UniChaine> RoutinesRepertoire::ListeTousLesFichiers(UniChaine dossier, bool avecDossiers, int profondeur,
                                                          int maximum, bool sansTestRacine, UniChaine filtre) {
  return ListeTousLesFichiers(dossier, avecDossiers, profondeur, maximum, sansTestRacine, QStringList{QString(filtre)});
}

// Starts each listing with an empty set of ancestors. Unlike the limited form, this one accepts
// the root and goes down to any depth.
QList<UniChaine> RoutinesRepertoire::ListeTousLesFichiers(UniChaine dossier, bool avecDossiers, bool avecLiens,
                                                          bool avecSousDossiers, UniChaine filtre) {
  QSet<QString> ascendants;
  return ListeSansLimites(dossier, avecDossiers, avecLiens, avecSousDossiers, filtre, ascendants);
}

// The listed paths are relative to the folder, so the base is put back before each size is read;
// otherwise they would be looked up from the current folder. The root test is switched off, so the
// root can be measured.
std::int64_t RoutinesRepertoire::DonneTailleRepertoire(UniChaine dossier) {
  QString const base = AvecSeparateurFinal(dossier);
  std::int64_t taille = 0;
  for (UniChaine const& entree :
       ListeTousLesFichiers(dossier, false, 4096, 33554432, true, QStringList{QStringLiteral("*")})) {
    taille += QFileInfo(base + QString(entree)).size();
  }
  return taille;
}

// An empty string stays empty, unlike in the UniChaine form, which makes it the root. The buffer
// needs one spare byte after the zero.
void AjouteBackslashFinRepertoire(char* chemin) {
  size_t const longueur = std::strlen(chemin);
  if (longueur > 0 && chemin[longueur - 1] != SeparateurOctet()) {
    chemin[longueur] = SeparateurOctet();
    chemin[longueur + 1] = '\0';
  }
}

void AjouteBackslashFinRepertoire(wchar_t* chemin) {
  size_t const longueur = std::wcslen(chemin);
  wchar_t const separateur = QDir::separator().unicode();
  if (longueur > 0 && chemin[longueur - 1] != separateur) {
    chemin[longueur] = separateur;
    chemin[longueur + 1] = L'\0';
  }
}

bool EnleveBackslashFinRepertoire(char* chemin) {
  return RoutinesRepertoire::EnleveBackslashFinRepertoire(chemin);
}

bool RepertoireExiste(char const* chemin) {
  return RoutinesRepertoire::RepertoireExiste(QString::fromUtf8(chemin));
}

bool RepertoireLisible(char* chemin) {
  return RoutinesRepertoire::RepertoireLisible(QString::fromLatin1(chemin));
}

bool CreeRepertoire(char const* chemin) {
  return RoutinesRepertoire::CreeRepertoire(QString::fromUtf8(chemin));
}

bool DetruisRepertoire(char* chemin) {
  return RoutinesRepertoire::DetruisRepertoire(QString::fromUtf8(chemin));
}

// The name is complete in its own array before the write, so both arguments may be the same
// buffer. It can grow in the conversion: a Latin-1 "é" takes two bytes in a UTF-8 locale.
void DonneNomDuFichier(char* chemin, char* nom) {
  QByteArray const octets = QFileInfo(QString::fromLatin1(chemin)).fileName().toLocal8Bit();
  std::memcpy(nom, octets.constData(), static_cast<size_t>(octets.size()) + 1);
}

void DonneDossierSysteme(char* tampon, int taille) {
  // The reserved byte is for the separator added below: a size of 10 holds "/usr/bin/" whole, and
  // a size of 5 gives "/us/".
  CopieCoupee(tampon, taille, QDir::toNativeSeparators(QDir::rootPath() + QStringLiteral("usr/bin")).toLocal8Bit(), 1);
  if (taille > 0) {
    AjouteBackslashFinRepertoire(tampon);
  }
}

void DonneDossierUserAppData(char* tampon) {
  QByteArray const maison = QDir::toNativeSeparators(QDir::homePath()).toLocal8Bit();
  std::memcpy(tampon, maison.constData(), static_cast<size_t>(maison.size()) + 1);
  AjouteBackslashFinRepertoire(tampon);
}

void EnleveDernierDossierRepertoire(char* chemin) {
  UniChaine texte(QString::fromUtf8(chemin));
  RoutinesRepertoire::EnleveDernierDossierRepertoire(texte);
  EcrisUtf8(chemin, texte);
}

// The result can be longer than the input, since "f.txt" becomes the full path of the current
// folder; the buffer must have room for that.
void EnleveNomFichierDuRepertoire(char* chemin) {
  UniChaine texte(QString::fromUtf8(chemin));
  RoutinesRepertoire::EnleveNomFichierDuRepertoire(texte);
  EcrisUtf8(chemin, texte);
}

void EnleveNomFichierDuRepertoire(wchar_t* chemin) {
  UniChaine texte(QString::fromWCharArray(chemin));
  RoutinesRepertoire::EnleveNomFichierDuRepertoire(texte);
  QString const resultat = texte;
  // toWCharArray writes no terminating zero but returns the length written, which is where the
  // zero goes.
  chemin[resultat.toWCharArray(chemin)] = L'\0';
}

void DonneDossierTemporaire(char* tampon, int taille) {
  UniChaine dossier;
  RoutinesRepertoire::DonneDossierTemporaire(dossier);
  // The separator is already part of the text, so nothing is reserved and a cut may drop it:
  // "/tmp/" in 5 bytes becomes "/tmp".
  CopieCoupee(tampon, taille, QString(dossier).toUtf8(), 0);
}
