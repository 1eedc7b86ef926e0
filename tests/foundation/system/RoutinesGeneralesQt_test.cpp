// Tests of the window-free Qt routines: names, word size, sleep, files as text, HTML, random
// texts, Qt's version and events.
#include "RoutinesGeneralesQt.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>

#include "OutilsTestsNoyau.h"

using namespace OutilsTestsNoyau;
namespace Qt4 = RoutinesGeneralesQt;

TEST(DonneNomApplication, BaseNameOfOwnExecutable) {
  EXPECT_EQ(QString(Qt4::DonneNomApplication()), NomExecutable());
  EXPECT_EQ(QString(Qt4::DonneNomApplicationDecoray(UniChaine(QStringLiteral("Quenor")))),
            QStringLiteral("Quenor (") + NomExecutable() + QStringLiteral(")"));
  EXPECT_EQ(QString(Qt4::DonneDossierApplicationCourant()), QFileInfo(CheminExecutable()).absolutePath());
}

// The name is cut at the first dot, so a copy called "a.b.c" must answer "a", not "a.b". A child
// process is needed because the answers describe the running executable; the long accented path
// must come back whole, as UTF-8.
TEST(DonneNomApplication, DottedNameInALongUtf8Folder) {
  QTemporaryDir dossier;
  QString const profond = DossierProfond(dossier.path(), QStringLiteral("Téléchargements-%1-\u00e0-trier"), 10);
  QString const programme = profond + QStringLiteral("/a.b.c");
  ASSERT_TRUE(CopieProgramme(QStringLiteral(TARNEL_BINARY_DIR "/tests/AfficheNomApplication"), programme));

  QProcess processus;
  processus.start(programme, {});
  ASSERT_TRUE(processus.waitForFinished());
  EXPECT_EQ(QString::fromUtf8(processus.readAllStandardOutput()),
            QStringLiteral("a\n") + profond + QStringLiteral("\n"));
}

// The x86-64 build always answers yes; the i386 build asks the kernel, whose 32-bit
// personality names the machine "i686", so the same program answers both ways here.
TEST(EstOS64Bits, SelonLaPersonnaliteDuNoyau) {
  // Pointer size tells which build is under test, so one table serves both.
  constexpr bool kConstruction64Bits = sizeof(void*) == 8;
  struct Cas {
    QStringList commande;
    bool os64Bits;
    bool natif;
  };
  QString const programme = QStringLiteral(TARNEL_BINARY_DIR "/tests/AfficheOS64Bits");
  // Worked for a 32-bit build: the plain run must print "oui" then "non" (64-bit system, process
  // not native), and the two runs under a 32-bit personality "non" then "oui". In a 64-bit build
  // the constant is true, so all three rows expect "oui" twice.
  Cas const cas[] = {
      {{programme}, true, kConstruction64Bits},
      {{QStringLiteral("setarch"), QStringLiteral("i386"), programme}, kConstruction64Bits, true},
      {{QStringLiteral("linux32"), programme}, kConstruction64Bits, true},
  };
  auto reponse = [](bool oui) { return oui ? QStringLiteral("oui") : QStringLiteral("non"); };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.commande.join(QLatin1Char(' ')).toStdString());
    QProcess processus;
    processus.start(c.commande.first(), c.commande.mid(1));
    ASSERT_TRUE(processus.waitForFinished());
    ASSERT_EQ(processus.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(processus.readAllStandardOutput()),
              reponse(c.os64Bits) + QLatin1Char('\n') + reponse(c.natif) + QLatin1Char('\n'));
  }
  // The test program also asks for itself, under the personality it was started with, so the suite
  // expects to run on a 64-bit system.
  EXPECT_TRUE(Qt4::EstOS64Bits());
  EXPECT_EQ(Qt4::EstProcessusNatifSelonNombreBits(), kConstruction64Bits);
}

TEST(FaisDodo, WaitsItsTimeAndNeverForever) {
  QElapsedTimer chrono;
  chrono.start();
  Qt4::FaisDodo(60);
  // The bound leaves 5 ms of slack under the 60 requested. There is no upper bound, so a loaded
  // machine cannot fail the test by waking late.
  EXPECT_GE(chrono.elapsed(), 55);
  // A negative time must not turn into an endless wait.
  for (int temps : {0, -1, -1000}) {
    // A separate thread lets the test time the wait from outside. The destructor of a future made
    // by std::async waits for its task, so one call ends before the next begins.
    auto dodo = std::async(std::launch::async, [temps] { Qt4::FaisDodo(temps); });
    EXPECT_EQ(dodo.wait_for(std::chrono::seconds(30)), std::future_status::ready) << temps;
  }
}

TEST(ContenuFichier, StopsAtTheFirstZeroByte) {
  QTemporaryDir dossier;
  QString const latin1 = dossier.filePath(QStringLiteral("latin1"));
  QString const utf8 = dossier.filePath(QStringLiteral("utf8"));
  QString const vide = dossier.filePath(QStringLiteral("vide"));
  // The lengths are given explicitly because the contents hold a zero byte: without the 6,
  // QByteArray would stop after "ab\xe9" and the file would not test the cut at all.
  EcrisFichier(latin1, QByteArray("ab\xe9\0cd", 6));
  EcrisFichier(utf8, QByteArray("h\xc3\xa9\r\n\0x", 7));
  EcrisFichier(vide, QByteArray());
  QString const absent = dossier.filePath(QStringLiteral("absent"));

  EXPECT_EQ(Qt4::ContenuFichier(latin1), QStringLiteral("ab\u00e9"));
  EXPECT_EQ(Qt4::ContenuFichierUtf8(utf8), QStringLiteral("h\u00e9\r\n"));
  // Read as Latin-1, the two UTF-8 bytes of the accented letter become two characters. The line
  // ending is kept as it is in both readings.
  EXPECT_EQ(Qt4::ContenuFichier(utf8), QStringLiteral("h\u00c3\u00a9\r\n"));
  // An empty file and a missing one give the same empty answer, so a caller cannot tell them apart
  // from the result.
  for (QString const& chemin : {vide, absent}) {
    EXPECT_EQ(Qt4::ContenuFichier(chemin), QString());
    EXPECT_EQ(Qt4::ContenuFichierUtf8(chemin), QString());
    EXPECT_EQ(Qt4::ContenuFichierBase64(chemin), QString());
  }
  // Base64 keeps every byte.
  EXPECT_EQ(Qt4::ContenuFichierBase64(latin1), QStringLiteral("YWLpAGNk"));
}

// The text is escaped, its line ends become <br>, and the whole is wrapped in <html>. The pair
// "\r\n" counts as one line end, but "\n\r" as two, which is why the fourth row ends with two
// <br>. An existing entity is escaped again: "&lt;" is shown literally, not as "<".
TEST(HTMLiser, PlainTextBecomesHtml) {
  struct Cas {
    QString texte;
    QString html;
  } const cas[] = {
      {QStringLiteral("a<b> & \"c\""), QStringLiteral("<html>a&lt;b&gt; &amp; &quot;c&quot;</html>")},
      {QStringLiteral("&lt;"), QStringLiteral("<html>&amp;lt;</html>")},
      {QStringLiteral("x\r\ny"), QStringLiteral("<html>x<br>y</html>")},
      {QStringLiteral("a\rb\nc\n\r"), QStringLiteral("<html>a<br>b<br>c<br><br></html>")},
      // Already rich text, in any case, or empty: untouched.
      {QStringLiteral("<html>a<b"), QStringLiteral("<html>a<b")},
      {QStringLiteral("<Qt>a\nb"), QStringLiteral("<Qt>a\nb")},
      {QString(), QString()},
      // Only at the very start.
      {QStringLiteral(" <html>"), QStringLiteral("<html> &lt;html&gt;</html>")},
  };
  for (Cas const& c : cas) {
    // HTMLiser edits its argument in place, so each row works on a copy.
    QString texte = c.texte;
    Qt4::HTMLiser(texte);
    EXPECT_EQ(texte, c.html) << c.texte.toStdString();
  }
}

// Only the lower-case font, b, u and i tags vanish, while <br> becomes a newline and &nbsp; a
// space. Matching is case-sensitive and needs the whole tag name, so <B>, <BR>, <bold> and <fontx>
// survive.
TEST(EnleveBalisesHTML, KeepsOtherTagsAndCases) {
  EXPECT_EQ(Qt4::EnleveBalisesHTML(QStringLiteral(
                "<font color=\"red\">x</font><B>y</B><p>z</p><b>g</b><u>s</u><i>i</i><font>f</font>a<br>b&nbsp;c<BR>")),
            QStringLiteral("x<B>y</B><p>z</p>gsifa\nb c<BR>"));
  EXPECT_EQ(Qt4::EnleveBalisesHTML(QStringLiteral("<bold><fontx>< b>")), QStringLiteral("<bold><fontx>< b>"));
}

TEST(DonneChaineAleatoire, LengthAndAlphabet) {
  std::srand(7);
  // The result has one character more than the argument: -1 gives none, 0 gives one and 7 gives
  // eight. Callers that need an exact length must pass one less.
  EXPECT_EQ(Qt4::DonneChaineAleatoire(-1), QString());
  EXPECT_EQ(Qt4::DonneChaineAleatoire(0).size(), 1);
  EXPECT_EQ(Qt4::DonneChaineAleatoire(7).size(), 8);
  QString const longue = Qt4::DonneChaineAleatoire(4000);
  ASSERT_EQ(longue.size(), 4001);
  QSet<QChar> vus;
  for (QChar c : longue) {
    ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        << static_cast<int>(c.unicode());
    vus.insert(c);
  }
  // The alphabet is 10 digits plus 26 capitals and 26 small letters, 62 in all. With 4001 even
  // draws, missing one of them is practically impossible.
  EXPECT_EQ(vus.size(), 62);
}

TEST(DonneVersionQt, RunningVersionAndComparison) {
  // Starting from -7, which is no version number, shows that all three outputs were really
  // written.
  int majeur = -7;
  int mineur = -7;
  int revision = -7;
  QString const version = Qt4::DonneVersionQt(&majeur, &mineur, &revision);
  EXPECT_EQ(version, QString::fromLatin1(qVersion()));
  EXPECT_EQ(version, QStringLiteral("%1.%2.%3").arg(majeur).arg(mineur).arg(revision));
  EXPECT_EQ(Qt4::DonneVersionQt(), version);
  // Each output pointer may be null on its own; the returned text does not depend on them.
  EXPECT_EQ(Qt4::DonneVersionQt(nullptr, &mineur, nullptr), version);

  // The result is the sign of the running version against the one given: a later revision gives
  // -1, an earlier minor 1. A revision of -1 leaves the revision out of the comparison, and the
  // 99s show that a lower field cannot outweigh a higher one.
  struct Cas {
    int majeur, mineur, revision, resultat;
  } const cas[] = {
      {majeur, mineur, -1, 0},           {majeur, mineur, revision, 0}, {majeur, mineur, revision + 1, -1},
      {majeur, mineur, revision - 1, 1}, {majeur, mineur - 1, 99, 1},   {majeur, mineur + 1, -1, -1},
      {majeur - 1, 99, 99, 1},           {majeur + 1, 0, 0, -1},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Qt4::CompareVersionQt(c.majeur, c.mineur, c.revision), c.resultat)
        << c.majeur << "." << c.mineur << "." << c.revision;
  }
}

TEST(DonneTypeEvenement, Qt48Names) {
  struct Cas {
    int valeur;
    char const* nom;
  } const cas[] = {
      {0, "None"},          {1, "Timer"},           {70, "ChildInserted"},   {94, "OkRequest"},
      {132, "WinEventAct"}, {177, "MacSizeChange"}, {189, "UngrabKeyboard"}, {15, "Inconnu"},
      {16, "Inconnu"},      {20, "Inconnu"},        {190, "Inconnu"},        {1000, "Inconnu"},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(Qt4::DonneTypeEvenement(static_cast<QEvent::Type>(c.valeur)), QString::fromLatin1(c.nom)) << c.valeur;
  }
  // Counting the known names over the whole range catches an entry added or lost anywhere, which
  // the sample rows above would miss. The counter is an int because a 16-bit one would wrap at
  // 65535 and never end the loop.
  int connus = 0;
  // An event holds its type in 16 unsigned bits, the enumeration's whole range: every
  // such value, and no other (a value outside that range is no QEvent::Type).
  for (int valeur = 0; valeur <= std::numeric_limits<quint16>::max(); ++valeur) {
    if (Qt4::DonneTypeEvenement(static_cast<QEvent::Type>(valeur)) != QLatin1String("Inconnu")) {
      ++connus;
    }
  }
  EXPECT_EQ(connus, 128);
}

TEST(DebugByteArray, SixteenBytesALine) {
  EXPECT_EQ(Qt4::DebugByteArray(QByteArray("\x00\xab", 2)), QStringLiteral(" 00 ab"));
  EXPECT_EQ(Qt4::DebugByteArray(QByteArray()), QString());
  // Steps of 15 give 17 distinct bytes from 00 to f0, one more than a line holds. A newline
  // follows the sixteenth byte even when nothing comes after it, as the last check shows.
  QByteArray dixSept;
  for (int i = 0; i < 17; ++i) {
    dixSept.append(static_cast<char>(i * 15));
  }
  EXPECT_EQ(Qt4::DebugByteArray(dixSept), QStringLiteral(" 00 0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1\n f0"));
  EXPECT_TRUE(Qt4::DebugByteArray(dixSept.left(16)).endsWith(QLatin1Char('\n')));
}

TEST(MemoirePartagee, TextRoundTrip) {
  // The process number in the key keeps two simultaneous runs of the tests from sharing a segment.
  QString const cle = QStringLiteral("tarnel-essai-%1").arg(getpid());
  QString const texte = QStringLiteral("Mise à jour \u20ac");
  QSharedMemory memoire;
  ASSERT_TRUE(Qt4::MettreChaineDansMemoirePartagee(memoire, cle, texte));
  EXPECT_TRUE(memoire.isAttached());
  // The segment holds the UTF-16 units and a closing zero: 13 characters here, so (13 + 1) * 2 =
  // 28 bytes.
  EXPECT_EQ(memoire.size(), (texte.size() + 1) * 2);
  EXPECT_EQ(Qt4::RecupererChaineDepuisMemoirePartagee(cle), texte);
  // The segment lives while the caller's object holds it; no lock is left behind.
  EXPECT_EQ(Qt4::RecupererChaineDepuisMemoirePartagee(cle), texte);

  // A new key on the same object leaves the old segment.
  QString const autreCle = cle + QStringLiteral("-bis");
  ASSERT_TRUE(Qt4::MettreChaineDansMemoirePartagee(memoire, autreCle, QString()));
  EXPECT_EQ(Qt4::RecupererChaineDepuisMemoirePartagee(autreCle), QString());
  // An absent segment reads as an empty text, just like a stored empty text.
  EXPECT_EQ(Qt4::RecupererChaineDepuisMemoirePartagee(cle), QString());
  memoire.detach();
  EXPECT_EQ(Qt4::RecupererChaineDepuisMemoirePartagee(autreCle), QString());
}

// Six bytes hold exactly three UTF-16 units and no closing zero, so the reader must take its limit
// from the segment size, 6 / 2 = 3, and not search for a terminator beyond it.
TEST(MemoirePartagee, SegmentWithoutZeroUnitIsReadInsideItsBounds) {
  QSharedMemory memoire(QStringLiteral("tarnel-essai-sans-zero-%1").arg(getpid()));
  ASSERT_TRUE(memoire.create(6));
  char16_t const unites[] = {u'A', u'B', u'C'};
  std::memcpy(memoire.data(), unites, sizeof unites);
  EXPECT_EQ(Qt4::RecupererChaineDepuisMemoirePartagee(memoire.key()), QStringLiteral("ABC"));
}

TEST(MachinesMarquees, MarkerFilesInTheHomeFolder) {
  QTemporaryDir maison;
  VariableTemporaire home("HOME", QFile::encodeName(maison.path()));
  EXPECT_FALSE(Qt4::DonneEstMachineQuickBuild());
  EXPECT_FALSE(Qt4::DonneEstMachineDeveloppement());
  EXPECT_FALSE(Qt4::DonneEstMachineDeTest());
  // The answers change between calls in one process, so they must be looked up each time and not
  // kept from the first call.
  EcrisFichier(maison.filePath(QStringLiteral("testQuenorMachineTest")), QByteArray());
  EcrisFichier(maison.filePath(QStringLiteral("TEMOIN_MACHINEQUICKBUILD")), QByteArray());
  EXPECT_TRUE(Qt4::DonneEstMachineQuickBuild());
  EXPECT_FALSE(Qt4::DonneEstMachineDeveloppement());
  EXPECT_TRUE(Qt4::DonneEstMachineDeTest());
  // A folder serves as a marker just as a file does: existence alone counts.
  QDir(maison.path()).mkdir(QStringLiteral("testQuenorMachineDeveloppement"));
  EXPECT_TRUE(Qt4::DonneEstMachineDeveloppement());
}

TEST(LanceFureteurExterne, AddressGoesToXdgOpenAsOneArgument) {
  QTemporaryDir outils;
  QString const trace = outils.filePath(QStringLiteral("trace"));
  // Each launch appends its arguments as one line, each followed by "|".
  EcrisScript(outils.path(), QStringLiteral("xdg-open"),
              "ligne=; for a in \"$@\"; do ligne=\"$ligne$a|\"; done; printf '%s\\n' \"$ligne\" >> '" +
                  QFile::encodeName(trace) + "'\n");
  // The folder of the fake xdg-open comes first in the search path, so it is found before an
  // installed one.
  VariableTemporaire chemin("PATH", QFile::encodeName(outils.path()) + ":/usr/bin:/bin");

  // An address that the browser would read as an option is not passed on.
  Qt4::LanceFureteurExterne(QStringLiteral("-h"));
  Qt4::LanceFureteurExterne(QStringLiteral("x y"));
  Qt4::LanceFureteurExterne(QUrl(QStringLiteral("http://127.0.0.1:8/page?a=1")));
  LanceUnURL(UniChaine(QStringLiteral("z")));
  // Four addresses are launched but three lines awaited, since "-h" is refused. The launches do
  // not wait for the script, hence the wait here.
  ASSERT_TRUE(AttendsLignes(trace, 3));
  QList<QByteArray> lignes = LisFichier(trace).split('\n');
  // The final newline leaves an empty last element after the split. Sorting follows because the
  // launched scripts may write in any order.
  lignes.removeLast();
  std::sort(lignes.begin(), lignes.end());
  EXPECT_EQ(lignes, (QList<QByteArray>{"http://127.0.0.1:8/page?a=1|", "x y|", "z|"}));
}

TEST(DonneLanguePlateforme, LangAsUtf8) {
  {
    VariableTemporaire langue("LANG", QByteArray("fr_FR.UTF-8"));
    EXPECT_EQ(QString(RoutinesGeneralesQt::DonneLanguePlateforme()), QStringLiteral("fr_FR.UTF-8"));
  }
  {
    VariableTemporaire langue("LANG", QByteArray("fr_\xc3\xa9"));
    EXPECT_EQ(QString(RoutinesGeneralesQt::DonneLanguePlateforme()), QStringLiteral("fr_\u00e9"));
  }
  VariableTemporaire langue("LANG", std::nullopt);
  EXPECT_TRUE(RoutinesGeneralesQt::DonneLanguePlateforme().EstVide());
}

TEST(NormaliseUniChaine, ComposesCanonically) {
  // Each base letter is followed by a combining mark; composition joins them, so "e" with U+0301
  // becomes the single U+00E9.
  UniChaine const decompose(QStringLiteral("e\u0301te\u0301 A\u030a"));
  EXPECT_EQ(QString(RoutinesGeneralesQt::NormaliseUniChaine(&decompose)), QStringLiteral("\u00e9t\u00e9 \u00c5"));
}

TEST(PassayDate, StrictlyBeforeToday) {
  QDate const aujourdhui = QDate::currentDate();
  QDate const hier = aujourdhui.addDays(-1);
  QDate const demain = aujourdhui.addDays(1);
  EXPECT_TRUE(PassayDate(hier.year(), hier.month(), hier.day()));
  EXPECT_FALSE(PassayDate(aujourdhui.year(), aujourdhui.month(), aujourdhui.day()));
  EXPECT_FALSE(PassayDate(demain.year(), demain.month(), demain.day()));
  // A date that does not exist counts as past, even 31 February of next year; a month of 13 does
  // too.
  EXPECT_TRUE(PassayDate(aujourdhui.year() + 1, 2, 31));
  EXPECT_TRUE(PassayDate(2024, 13, 1));
}

// The property dump has no result to compare; the calls show that it returns for a plain object
// and for null.
TEST(RoutinesGeneralesQt, NeutralAnswers) {
  EXPECT_EQ(Qt4::DonneRatioDPIY(), 1.0f);
  QObject objet;
  Qt4::AfficheProprietes(&objet);
  Qt4::AfficheProprietes(nullptr);
}
