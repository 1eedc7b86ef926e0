// RoutinesGeneralesQt: the window-free routines on top of Qt.
#include "RoutinesGeneralesQt.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QWaitCondition>

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "RoutinesFichier.h"
#include "RoutinesGeneralesNoyauLinux.h"
#include "RoutinesRepertoire.h"

namespace {

// The enumerator names of Qt 4.8, which Qt 6 no longer has all of.
std::pair<int, char const*> const kNomsEvenements[] = {
    {0, "None"},
    {1, "Timer"},
    {2, "MouseButtonPress"},
    {3, "MouseButtonRelease"},
    {4, "MouseButtonDblClick"},
    {5, "MouseMove"},
    {6, "KeyPress"},
    {7, "KeyRelease"},
    {8, "FocusIn"},
    {9, "FocusOut"},
    {10, "Enter"},
    {11, "Leave"},
    {12, "Paint"},
    {13, "Move"},
    {14, "Resize"},
    {17, "Show"},
    {18, "Hide"},
    {19, "Close"},
    {21, "ParentChange"},
    {24, "WindowActivate"},
    {25, "WindowDeactivate"},
    {26, "ShowToParent"},
    {27, "HideToParent"},
    {31, "Wheel"},
    {33, "WindowTitleChange"},
    {34, "WindowIconChange"},
    {35, "ApplicationWindowIconChange"},
    {36, "ApplicationFontChange"},
    {37, "ApplicationLayoutDirectionChange"},
    {38, "ApplicationPaletteChange"},
    {39, "PaletteChange"},
    {40, "Clipboard"},
    {43, "MetaCall"},
    {50, "SockAct"},
    {51, "ShortcutOverride"},
    {52, "DeferredDelete"},
    {60, "DragEnter"},
    {61, "DragMove"},
    {62, "DragLeave"},
    {63, "Drop"},
    {68, "ChildAdded"},
    {69, "ChildPolished"},
    {70, "ChildInserted"},
    {71, "ChildRemoved"},
    {74, "PolishRequest"},
    {75, "Polish"},
    {76, "LayoutRequest"},
    {77, "UpdateRequest"},
    {78, "UpdateLater"},
    {82, "ContextMenu"},
    {83, "InputMethod"},
    {86, "AccessibilityPrepare"},
    {87, "TabletMove"},
    {88, "LocaleChange"},
    {89, "LanguageChange"},
    {90, "LayoutDirectionChange"},
    {92, "TabletPress"},
    {93, "TabletRelease"},
    {94, "OkRequest"},
    {96, "IconDrag"},
    {97, "FontChange"},
    {98, "EnabledChange"},
    {99, "ActivationChange"},
    {100, "StyleChange"},
    {101, "IconTextChange"},
    {102, "ModifiedChange"},
    {103, "WindowBlocked"},
    {104, "WindowUnblocked"},
    {105, "WindowStateChange"},
    {109, "MouseTrackingChange"},
    {110, "ToolTip"},
    {111, "WhatsThis"},
    {112, "StatusTip"},
    {113, "ActionChanged"},
    {114, "ActionAdded"},
    {115, "ActionRemoved"},
    {116, "FileOpen"},
    {117, "Shortcut"},
    {118, "WhatsThisClicked"},
    {119, "AccessibilityHelp"},
    {120, "ToolBarChange"},
    {121, "ApplicationActivate"},
    {122, "ApplicationDeactivate"},
    {123, "QueryWhatsThis"},
    {124, "EnterWhatsThisMode"},
    {125, "LeaveWhatsThisMode"},
    {126, "ZOrderChange"},
    {127, "HoverEnter"},
    {128, "HoverLeave"},
    {129, "HoverMove"},
    {130, "AccessibilityDescription"},
    {131, "ParentAboutToChange"},
    {132, "WinEventAct"},
    {150, "EnterEditFocus"},
    {151, "LeaveEditFocus"},
    {153, "MenubarUpdated"},
    {155, "GraphicsSceneMouseMove"},
    {156, "GraphicsSceneMousePress"},
    {157, "GraphicsSceneMouseRelease"},
    {158, "GraphicsSceneMouseDoubleClick"},
    {159, "GraphicsSceneContextMenu"},
    {160, "GraphicsSceneHoverEnter"},
    {161, "GraphicsSceneHoverMove"},
    {162, "GraphicsSceneHoverLeave"},
    {163, "GraphicsSceneHelp"},
    {164, "GraphicsSceneDragEnter"},
    {165, "GraphicsSceneDragMove"},
    {166, "GraphicsSceneDragLeave"},
    {167, "GraphicsSceneDrop"},
    {168, "GraphicsSceneWheel"},
    {169, "KeyboardLayoutChange"},
    {170, "DynamicPropertyChange"},
    {171, "TabletEnterProximity"},
    {172, "TabletLeaveProximity"},
    {173, "NonClientAreaMouseMove"},
    {174, "NonClientAreaMouseButtonPress"},
    {175, "NonClientAreaMouseButtonRelease"},
    {176, "NonClientAreaMouseButtonDblClick"},
    {177, "MacSizeChange"},
    {178, "ContentsRectChange"},
    {181, "GraphicsSceneResize"},
    {182, "GraphicsSceneMove"},
    {183, "CursorChange"},
    {184, "ToolTipChange"},
    {186, "GrabMouse"},
    {187, "UngrabMouse"},
    {188, "GrabKeyboard"},
    {189, "UngrabKeyboard"},
};

// The file's bytes up to the first zero byte; Qt 6 would keep the zero and what follows.
QByteArray LisJusquAuZero(QString const& chemin) {
  QByteArray octets;
  RoutinesGeneralesNoyauLinux::LisFichierTexte(chemin, octets);
  return octets;
}

// Whether the marker file lies in the home folder.
bool DonneFichierExiste(UniChaine const& nom) {
  try {
    UniChaine dossier = RoutinesRepertoire::DonneDossierMesDocuments();
    // Must come before the name is added, since the two texts are simply joined.
    RoutinesRepertoire::AjouteBackslashFinRepertoire(dossier);
    // The path is already complete, so the folder is left empty and the name is tested alone.
    return FichierExiste(dossier + nom, UniChaine());
  } catch (...) {
    // Whatever is thrown while the folder is being found counts as "no marker file".
    return false;
  }
}

// The version numbers of a text such as "6.4.2"; a part that is not a number gives 0.
void LisNumerosVersion(QString const& version, int* majeur, int* mineur, int* revision) {
  QStringList const parties = version.split(QLatin1Char('.'));
  int* const cibles[] = {majeur, mineur, revision};
  for (int i = 0; i < 3 && i < parties.size(); ++i) {
    // A null target is skipped, and a part missing from the text leaves its target untouched:
    // "6.4" does not write the revision.
    if (cibles[i]) {
      *cibles[i] = parties[i].toInt(nullptr, 10);
    }
  }
}

}  // namespace

bool RoutinesGeneralesQt::EstOS64Bits() {
#if defined(__x86_64__)
  // A program built for x86_64 can run only on a 64-bit system, so nothing needs to be asked.
  return true;
#else
  utsname systeme;
  if (uname(&systeme) != 0) {
    return false;
  }
  // The kernel's machine name decides: "x86_64" and "aarch64" contain "64", "i686" does not.
  return UniChaine(systeme.machine, UniChaine::kCodageWinLatin1).Contient(UniChaine(QStringLiteral("64")));
#endif
}

bool RoutinesGeneralesQt::EstProcessusNatifSelonNombreBits() {
#if defined(__x86_64__)
  return EstOS64Bits();
#else
  return !EstOS64Bits();
#endif
}

UniChaine RoutinesGeneralesQt::DonneNomApplication() {
  std::string const chemin = RoutinesGeneralesNoyauLinux::DonneNomApplication(0);
  if (chemin.empty()) {
    return UniChaine();
  }
  // baseName stops at the first dot of the file name, so "/opt/outil.bin.old" gives "outil".
  return UniChaine(QFileInfo(QFile::decodeName(QByteArray::fromStdString(chemin))).baseName());
}

UniChaine RoutinesGeneralesQt::DonneNomApplicationDecoray(UniChaine const& texte) {
  return texte + UniChaine(QStringLiteral(" (")) + DonneNomApplication() + UniChaine(QStringLiteral(")"));
}

UniChaine RoutinesGeneralesQt::DonneDossierApplicationCourant() {
  return UniChaine(RoutinesGeneralesNoyauLinux::DonneDossierApplication());
}

void RoutinesGeneralesQt::FaisDodo(int millisecondes) {
  // Nothing wakes the condition: the wait always runs to its limit.
  QMutex verrou;
  QWaitCondition condition;
  verrou.lock();
  // The mutex must be held on entry; wait releases it and takes it back before returning. A
  // negative time is brought to 0 because -1, made unsigned, would be the largest value, which Qt
  // takes as no limit.
  condition.wait(&verrou, static_cast<unsigned long>(millisecondes < 0 ? 0 : millisecondes));
  verrou.unlock();
}

QString RoutinesGeneralesQt::ContenuFichier(QString const& chemin) {
  // Latin-1 turns each byte into one character, so no byte is refused; accents of a UTF-8 file
  // need ContenuFichierUtf8 instead.
  return QString::fromLatin1(LisJusquAuZero(chemin));
}

QString RoutinesGeneralesQt::ContenuFichierUtf8(QString const& chemin) {
  return QString::fromUtf8(LisJusquAuZero(chemin));
}

QString RoutinesGeneralesQt::ContenuFichierBase64(QString const& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) {
    return QString();
  }
  // Zero bytes are kept here, which makes this reader fit for binary files.
  return QString::fromLatin1(fichier.readAll().toBase64());
}

QString RoutinesGeneralesQt::EnleveBalisesHTML(QString const& texte) {
  // Matches opening and closing tags in lower case only; of these, only font may carry attributes.
  // "<br>" does not match, since ">" must follow the "b", and is left for the replacement below:
  // "<b>un</b><br>deux" becomes "un", a newline and "deux".
  static QRegularExpression const kBalises(QStringLiteral("<\\/?(b|u|i|font(\\s[^>]*)?)>"));
  QString resultat = texte;
  resultat.remove(kBalises);
  resultat.replace(QLatin1String("<br>"), QLatin1String("\n"));
  resultat.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  return resultat;
}

void RoutinesGeneralesQt::HTMLiser(QString& texte) {
  if (texte.isEmpty()) {
    return;
  }
  if (texte.startsWith(QLatin1String("<HTML>"), Qt::CaseInsensitive) ||
      texte.startsWith(QLatin1String("<QT>"), Qt::CaseInsensitive)) {
    // Text already marked up is not escaped again. As the result below begins with "<html>", a
    // second call changes nothing.
    return;
  }
  // "&" first, so that the ampersands of the other entities stay as they are.
  texte.replace(QLatin1String("&"), QLatin1String("&amp;"));
  texte.replace(QLatin1String("<"), QLatin1String("&lt;"));
  texte.replace(QLatin1String(">"), QLatin1String("&gt;"));
  texte.replace(QLatin1String("\""), QLatin1String("&quot;"));
  // The tags are added after the escaping, which would otherwise turn their own "<" and ">" into
  // entities; the same holds for the "<br>" below.
  texte = QLatin1String("<html>") + texte + QLatin1String("</html>");
  // The pair goes first, or one Windows line end would give two "<br>". The text "a<b", line end,
  // "c" ends as "<html>a&lt;b<br>c</html>".
  texte.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
  texte.replace(QLatin1String("\n"), QLatin1String("<br>"));
  texte.replace(QLatin1String("\r"), QLatin1String("<br>"));
}

QString RoutinesGeneralesQt::DonneChaineAleatoire(int n) {
  QString resultat;
  for (int i = 0; i <= n; ++i) {
    // 62 is 10 digits and twice 26 letters: 0 to 9 give "0" to "9", 10 to 35 give "A" to "Z", and
    // 36 to 61 give "a" to "z". std::rand follows the seed, so the same seed gives the same text.
    int const r = std::rand() % 62;
    char const c = r < 10   ? static_cast<char>('0' + r)
                   : r < 36 ? static_cast<char>('A' + r - 10)
                            : static_cast<char>('a' + r - 36);
    resultat += QLatin1Char(c);
  }
  return resultat;
}

QString RoutinesGeneralesQt::DonneVersionQt(int* majeur, int* mineur, int* revision) {
  // qVersion names the library loaded at run time, which may be newer than the headers used for
  // the build.
  QString const version = QString::fromLatin1(qVersion());
  LisNumerosVersion(version, majeur, mineur, revision);
  return version;
}

int RoutinesGeneralesQt::CompareVersionQt(int majeur, int mineur, int revision) {
  // Starts at 0 because DonneVersionQt leaves alone any part that the version text lacks.
  int courantMajeur = 0;
  int courantMineur = 0;
  int courantRevision = 0;
  DonneVersionQt(&courantMajeur, &courantMineur, &courantRevision);
  auto const compare = [](int a, int b) { return a > b ? 1 : a < b ? -1 : 0; };
  // The first part that differs decides, compared as numbers: 6.4.2 against 6.10.0 gives -1,
  // because 4 is less than 10. The answer is 1 when the running version is the newer one.
  if (int const c = compare(courantMajeur, majeur)) {
    return c;
  }
  if (int const c = compare(courantMineur, mineur)) {
    return c;
  }
  // A revision of -1 stands for any revision; only the major and minor numbers are then compared.
  if (revision == -1) {
    return 0;
  }
  return compare(courantRevision, revision);
}

QString RoutinesGeneralesQt::DonneTypeEvenement(QEvent::Type type) {
  // Values are compared as plain integers, so names without an enumerator in the present Qt still
  // work. A type absent from the table, such as a user event, gives "Inconnu".
  for (auto const& [valeur, nom] : kNomsEvenements) {
    if (valeur == static_cast<int>(type)) {
      return QString::fromLatin1(nom);
    }
  }
  return QStringLiteral("Inconnu");
}

QString RoutinesGeneralesQt::DebugByteArray(QByteArray const& octets) {
  QString resultat;
  for (qsizetype i = 0; i < octets.size(); ++i) {
    // Without the unsigned cast, a byte such as ff could be taken as -1 and print many more
    // digits. The bytes 0a and ff give " 0a ff"; a line ends after each sixteenth byte.
    resultat += QStringLiteral(" %1").arg(static_cast<unsigned char>(octets[i]), 2, 16, QLatin1Char('0'));
    if ((i + 1) % 16 == 0) {
      resultat += QLatin1Char('\n');
    }
  }
  return resultat;
}

bool RoutinesGeneralesQt::MettreChaineDansMemoirePartagee(QSharedMemory& memoire, QString cle, QString texte) {
  memoire.setKey(cle);
  // setKey detaches by itself when the key changes, so an object still attached here had the same
  // key already. Its old segment must be let go before a new one is created.
  if (memoire.isAttached() && !memoire.detach()) {
    return false;
  }
  // Two bytes for each UTF-16 unit and two for the closing zero: "abc" takes 8 bytes.
  qsizetype const taille = (texte.size() + 1) * 2;
  // create fails while a segment with this key still exists, for instance because another process
  // is attached to it.
  if (!memoire.create(taille, QSharedMemory::ReadWrite)) {
    return false;
  }
  if (!memoire.lock()) {
    return false;
  }
  QByteArray unites(reinterpret_cast<char const*>(texte.utf16()), texte.size() * 2);
  unites.append(2, '\0');
  // The smaller of the two sizes bounds the copy, so it can never run past the segment.
  std::memcpy(memoire.data(), unites.constData(), static_cast<std::size_t>(qMin(unites.size(), memoire.size())));
  // The segment lasts only while someone is attached to it: the caller must keep memoire alive
  // until the reader has taken the text.
  return memoire.unlock();
}

QString RoutinesGeneralesQt::RecupererChaineDepuisMemoirePartagee(QString cle) {
  QSharedMemory memoire(cle);
  // Attaching fails when no segment has this key; the empty answer then looks the same as an empty
  // text.
  if (!memoire.attach(QSharedMemory::ReadWrite)) {
    return QString();
  }
  if (!memoire.lock()) {
    memoire.detach();
    return QString();
  }
  QString resultat;
  if (char16_t const* unites = static_cast<char16_t const*>(memoire.constData())) {
    // A segment written by someone else may lack its zero unit: stay inside it.
    qsizetype const maximum = memoire.size() / 2;
    qsizetype longueur = 0;
    while (longueur < maximum && unites[longueur] != 0) {
      ++longueur;
    }
    // fromUtf16 copies the units, which must happen before the unlocking and detaching below: the
    // pointer is no longer valid after them.
    resultat = QString::fromUtf16(unites, longueur);
  }
  memoire.unlock();
  memoire.detach();
  return resultat;
}

bool RoutinesGeneralesQt::DonneEstMachineQuickBuild() {
  // Only the presence of the marker file counts, not its contents; the two functions below work in
  // the same way with other names.
  return DonneFichierExiste(UniChaine("TEMOIN_MACHINEQUICKBUILD", UniChaine::kCodageWinLatin1));
}

bool RoutinesGeneralesQt::DonneEstMachineDeveloppement() {
  return DonneFichierExiste(UniChaine("testQuenorMachineDeveloppement", UniChaine::kCodageWinLatin1));
}

bool RoutinesGeneralesQt::DonneEstMachineDeTest() {
  return DonneFichierExiste(UniChaine("testQuenorMachineTest", UniChaine::kCodageWinLatin1));
}

void RoutinesGeneralesQt::LanceFureteurExterne(QString const& url) {
  if (url.startsWith(QLatin1Char('-'))) {
    // An address that begins with "-" could be read as an option by the program launched, so
    // nothing is started.
    return;
  }
  QString programme;
  // xdg-open follows the user's own choice of browser; the search by name serves only when it is
  // missing.
  if (!RoutinesGeneralesNoyauLinux::CommandeExiste(QStringLiteral("xdg-open"), &programme)) {
    programme = RoutinesGeneralesNoyauLinux::DonneCheminFureteur();
  }
  if (!programme.isEmpty()) {
    // The address travels as one argument, without a shell to interpret it, and the program
    // started goes on after this one ends. A failed start is not reported.
    QProcess::startDetached(programme, {url});
  }
}

void RoutinesGeneralesQt::LanceFureteurExterne(QUrl const& url) {
  // Passing through the text form applies the same test on a leading "-".
  LanceFureteurExterne(url.toString());
}

void RoutinesGeneralesQt::AfficheProprietes(QObject const*) {}

float RoutinesGeneralesQt::DonneRatioDPIY() {
  return 1.0f;
}

UniChaine RoutinesGeneralesQt::DonneLanguePlateforme() {
  QByteArray const langue = qgetenv("LANG");
  // The value is returned whole, with its encoding part, as in "fr_FR.UTF-8"; when LANG is not set
  // the size is 0.
  return UniChaine(langue.constData(), UniChaine::kCodageUTF8, static_cast<int>(langue.size()));
}

UniChaine RoutinesGeneralesQt::NormaliseUniChaine(UniChaine const* texte) {
  // Composes accents: "e" followed by U+0301 becomes the single U+00E9, so both spellings compare
  // equal. The pointer is read without a test and must not be null.
  return UniChaine(QString(*texte).normalized(QString::NormalizationForm_C));
}

bool PassayDate(int annee, int mois, int jour) {
  // The comparison is strict, so today is not yet past. An impossible date such as 30 February
  // makes an invalid QDate, which sorts before all valid ones and thus counts as past.
  return QDate(annee, mois, jour) < QDate::currentDate();
}

void LanceUnURL(UniChaine const& url) {
  RoutinesGeneralesQt::LanceFureteurExterne(QString(url));
}
