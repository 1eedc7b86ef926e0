// Tests of the update controller: order and cursor of the actions, the bytes of the
// control and data files it writes, the checked parsing of the blocks, and the
// self-contained form read by a helper program from its own file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "ControleurMiseAJour.h"
#include "FormatMiseAJour.h"
#include "OutilsFichiersTest.h"

namespace {

using Action = ControleurMiseAJour::Action;

// Path of the helper program, which the build supplies as a macro.
QString const kAide = QStringLiteral(TARNEL_AIDE_CONTROLEUR);

UniChaine Texte(char const* utf8) {
  return UniChaine(utf8, UniChaine::kCodageUTF8);
}

// Takes int values so that bytes above 0x7F can be listed without a narrowing error.
QByteArray Octets(std::initializer_list<int> valeurs) {
  QByteArray octets;
  for (int valeur : valeurs) {
    octets.append(static_cast<char>(valeur));
  }
  return octets;
}

// The type named at the call fixes the width of the field: Le<qint16>(3) gives the two bytes 03
// 00.
template <typename T>
QByteArray Le(T valeur) {
  QByteArray octets(sizeof(T), '\0');
  qToLittleEndian<T>(valeur, octets.data());
  return octets;
}

// The fixed header of a control body: description, reserved value, six reserved bytes
// and the two scripts, each text with its NUL.
QByteArray Entete(QByteArray const& description = "D", QByteArray const& pre = {}, QByteArray const& post = {}) {
  // With the default arguments the body is 2 + 8 + 6 + 1 + 1 = 18 bytes, or 22 with the length
  // that precedes it in a control file.
  return description + '\0' + Le<quint64>(0) + QByteArray(6, '\0') + pre + '\0' + post + '\0';
}

// One action record: 2 bytes of kind, the name and its NUL, then 34 bytes of fixed fields, so 38
// bytes for the name "a". Permissions, reserved value, sizes and CRCs are zero; the default kind 3
// is kDifference.
QByteArray Enregistrement(QByteArray const& nom, int taillePatch, int positionPatch, qint16 type = 3) {
  return Le<qint16>(type) + nom + '\0' + Le<quint16>(0) + Le<quint64>(0) + Le<qint32>(0) + Le<qint32>(0) +
         Le<quint32>(0) + Le<quint32>(0) + Le<qint32>(taillePatch) + Le<qint32>(positionPatch);
}

// A copy that can be indexed and that outlives the clearing of the controller's list.
std::vector<Action> EnVecteur(std::list<Action> const& actions) {
  return {actions.begin(), actions.end()};
}

// Uses EXPECT throughout, so one run reports all the fields that differ.
void AttendsMemeAction(Action const& lue, Action const& attendue) {
  EXPECT_EQ(lue.type, attendue.type);
  EXPECT_EQ(QString(lue.nom), QString(attendue.nom));
  EXPECT_EQ(lue.permissions, attendue.permissions);
  EXPECT_EQ(lue.reserve, attendue.reserve);
  EXPECT_EQ(lue.tailleInitiale, attendue.tailleInitiale);
  EXPECT_EQ(lue.tailleFinale, attendue.tailleFinale);
  EXPECT_EQ(lue.crcInitial, attendue.crcInitial);
  EXPECT_EQ(lue.crcFinal, attendue.crcFinal);
  EXPECT_EQ(lue.taillePatch, attendue.taillePatch);
  EXPECT_EQ(lue.positionPatch, attendue.positionPatch);
}

// Gives each test a temporary folder and the controller pointed at it. Tests with rows call SetUp
// again before each one: that resets the controller but keeps the folder, so files written before
// the loop stay available.
class ControleurMiseAJourTest : public ::testing::Test {
 protected:
  // The singleton outlives each case: bring it back to its state at creation.
  void SetUp() override {
    ASSERT_TRUE(dossier.isValid());
    c = ControleurMiseAJour::Instance();
    c->actions.clear();
    // Clearing the list invalidates iterators to its elements, so the cursor has to be set again.
    // It rests at the end: a test that walks the actions puts it on the first one itself.
    c->curseur = c->actions.end();
    for (UniChaine* texte :
         {&c->dossierTravail, &c->cheminMiseAJour, &c->cheminControle, &c->cheminDonnees, &c->description,
          &c->versionSource, &c->versionDestination, &c->scriptPre, &c->scriptPost}) {
      *texte = UniChaine();
    }
    c->tamponControle = QByteArray();
    c->tamponDonnees = QByteArray();
    c->reserveEntete = 0;
    c->sommeTaillesPatch = 0;
    // Patch files are looked for in this folder, under the action's name followed by ".bsdiff".
    c->dossierTravail = UniChaine(dossier.filePath("travail"));
    c->cheminControle = UniChaine(dossier.filePath("controle"));
    c->cheminDonnees = UniChaine(dossier.filePath("donnees"));
  }

  // For tests where just the kind, the name and the patch length matter; the other fields are
  // zero.
  void Ajoute(Action::eActions type, char const* nom, int taillePatch) {
    c->AjouteAction(type, Texte(nom), 0, 0, 0, 0, 0, 0, taillePatch, 0);
  }

  // Stores the written control file's body and the data file, as the reader does.
  void ChargeFichiersEcrits() {
    QByteArray const controle = LisFichier(dossier.filePath("controle"));
    // The length is checked before its four bytes are read. It counts the whole file, itself
    // included, so it must equal the file's size; the body stored below comes without it. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_GE(controle.size(), FormatMiseAJour::kTailleLongueurControle);
    ASSERT_EQ(qFromLittleEndian<qint32>(controle.constData()), controle.size());
    c->tamponControle = FormatMiseAJour::DonneCorpsControle(controle);
    c->tamponDonnees = LisFichier(dossier.filePath("donnees"));
  }

  QTemporaryDir dossier;
  // The singleton, not owned by the fixture.
  ControleurMiseAJour* c = nullptr;
};

TEST_F(ControleurMiseAJourTest, SingletonStartsEmptyAndEmptyListEndsAtOnce) {
  EXPECT_EQ(ControleurMiseAJour::Instance(), c);
  Action action;
  // Values set beforehand show that a call at the end of the list answers false and leaves its
  // argument untouched.
  action.nom = Texte("inchangée");
  action.tailleFinale = 7;
  EXPECT_FALSE(c->DonneProchaineAction(action));
  EXPECT_EQ(QString(action.nom), QStringLiteral("inchangée"));
  EXPECT_EQ(action.tailleFinale, 7);
  EXPECT_EQ(c->DonneSommeTaillesPost(), 0);
  EXPECT_STREQ(Action::eActionsStr[Action::kCreeRepertoire], "CreeRepertoire");
  EXPECT_STREQ(Action::eActionsStr[Action::kAucune], "Aucune");
}

TEST_F(ControleurMiseAJourTest, AjouteActionPlacesEachArgumentInItsField) {
  // Each argument has a value of its own, so two swapped fields would show. The initial CRC is
  // passed as the int -1 and stored unsigned, as 0xFFFFFFFF.
  c->AjouteAction(Action::kCreeFichier, Texte("é/f"), 0x7755, 0x0102030405060708ULL, 11, 22, -1, 0x12345678, 33, 44);
  ASSERT_EQ(c->actions.size(), 1u);
  Action const& action = c->actions.front();
  EXPECT_EQ(action.type, Action::kCreeFichier);
  EXPECT_EQ(QString(action.nom), QStringLiteral("é/f"));
  EXPECT_EQ(action.permissions, 0x7755);
  EXPECT_EQ(action.reserve, 0x0102030405060708ULL);
  EXPECT_EQ(action.tailleInitiale, 11);
  EXPECT_EQ(action.tailleFinale, 22);
  EXPECT_EQ(action.crcInitial, 0xFFFFFFFFu);
  EXPECT_EQ(action.crcFinal, 0x12345678u);
  EXPECT_EQ(action.taillePatch, 33);
  EXPECT_EQ(action.positionPatch, 44);
}

TEST_F(ControleurMiseAJourTest, CursorHandsOutEachActionOnceThenStaysAtTheEnd) {
  for (int taille : {5, 7, 2147483647, 2147483647}) {
    c->AjouteAction(Action::kDifference, Texte("f"), 0, 0, 0, taille, 0, 0, taille, 0);
  }
  // The sum wraps like a 32-bit signed sum: 12 + 2 * (2^31 - 1) modulo 2^32.
  EXPECT_EQ(c->DonneSommeTaillesPost(), 10);
  // The end of a std::list stays the end when elements are appended, so a cursor left there by
  // SetUp would hand out nothing.
  c->curseur = c->actions.begin();
  std::vector<int> vues;
  Action action;
  while (c->DonneProchaineAction(action)) {
    vues.push_back(action.tailleFinale);
  }
  EXPECT_EQ(vues, (std::vector<int>{5, 7, 2147483647, 2147483647}));
  // Further calls keep answering false, and the action keeps the values of the last one handed
  // out.
  for (int essai = 0; essai < 3; ++essai) {
    EXPECT_FALSE(c->DonneProchaineAction(action));
    EXPECT_EQ(action.tailleFinale, 2147483647);
  }
}

TEST_F(ControleurMiseAJourTest, CreeMiseAJourSortsByKindThenLargerPatchStably) {
  // The actions are added out of order, with two differences of equal length to show that ties
  // keep the order in which they were added. No patch file exists here, so the answer of
  // CreeMiseAJour is not looked at, just the order.
  Ajoute(Action::kDifference, "d10-premier", 10);
  Ajoute(Action::kDetruitFichier, "f0", 0);
  Ajoute(Action::kDifference, "d50", 50);
  Ajoute(Action::kDifference, "d10-second", 10);
  Ajoute(Action::kCreeFichier, "c7", 7);
  c->CreeMiseAJour();
  std::vector<QString> ordre;
  for (Action const& action : c->actions) {
    ordre.push_back(action.nom);
  }
  EXPECT_EQ(ordre, (std::vector<QString>{"f0", "d50", "d10-premier", "d10-second", "c7"}));
}

// Each row fills the controller, writes the control file and compares it byte for byte.
TEST_F(ControleurMiseAJourTest, ControlFileBytes) {
  // The script holds UTF-8 bytes. They must reach the control file unchanged, unlike descriptions
  // and names, which are converted to one byte a character.
  QByteArray const scriptPre = "#!/bin/sh\n\xC3\xA9t\xC3\xA9\n";
  EcrisFichier(dossier.filePath("pre.sh"), scriptPre);
  struct Cas {
    char const* nom;
    std::function<void(ControleurMiseAJour&)> remplis;
    QByteArray attendus;
  };
  // The body without description, scripts or actions: 1 + 8 + 6 + 2 = 17 bytes. With the length in
  // front that makes 21, or 0x15, and one record for "a" brings it to 21 + 38 = 59, or 0x3B.
  QByteArray const vide = Octets({0}) + QByteArray(8, '\0') + QByteArray(6, '\0') + Octets({0, 0});
  std::vector<Cas> const cas = {
      {"description D, no scripts, no actions: 22 bytes", [](ControleurMiseAJour& c) { c.description = Texte("D"); },
       Octets({0x16, 0, 0, 0, 0x44, 0}) + QByteArray(8, '\0') + QByteArray(6, '\0') + Octets({0, 0})},
      {"é is the single byte E9", [](ControleurMiseAJour& c) { c.description = Texte("é"); },
       Octets({0x16, 0, 0, 0, 0xE9, 0}) + QByteArray(8, '\0') + QByteArray(6, '\0') + Octets({0, 0})},
      {"the header's reserved value", [](ControleurMiseAJour& c) { c.reserveEntete = 0x1122334455667788ULL; },
       Octets({0x15, 0, 0, 0, 0}) + Le<quint64>(0x1122334455667788ULL) + QByteArray(6, '\0') + Octets({0, 0})},
      {"a record for a is 38 bytes, its patch length after the CRCs",
       [](ControleurMiseAJour& c) {
         // Both CRCs exceed the range of int; the casts keep their bits, which come out low byte
         // first, as D4 C3 B2 A1 for the first one.
         c.AjouteAction(Action::kDifference, Texte("a"), 0x7755, 0x0102030405060708ULL, 0x11, 0x22,
                        static_cast<int>(0xA1B2C3D4), static_cast<int>(0xE5F60718), 0x33, 0x44);
       },
       Octets({0x3B, 0, 0, 0}) + vide +
           Octets({3, 0, 'a', 0,    0x55, 0x77, 8,    7,    6,    5,    4,    3,    2, 1, 0x11, 0,    0, 0, 0x22,
                   0, 0, 0,   0xD4, 0xC3, 0xB2, 0xA1, 0x18, 0x07, 0xF6, 0xE5, 0x33, 0, 0, 0,    0x44, 0, 0, 0})},
      {"characters outside CP1252 take their replacements",
       [](ControleurMiseAJour& c) {
         // The three characters give one byte each, 07, 2D and 80, so the record has 2 + 4 + 34 =
         // 40 bytes and the file 21 + 40 = 61, or 0x3D. The euro sign does have a CP1252 byte, 80.
         c.AjouteAction(Action::kDetruitFichier, Texte("\xE4\xB8\xAD\xE2\x80\x90\xE2\x82\xAC"), 0, 0, 0, 0, 0, 0, 0, 0);
       },
       Octets({0x3D, 0, 0, 0}) + vide + Octets({1, 0, 0x07, 0x2D, 0x80, 0}) + QByteArray(34, '\0')},
      {"the pre-script file copied raw, the post-script missing",
       [this](ControleurMiseAJour& c) {
         c.scriptPre = UniChaine(dossier.filePath("pre.sh"));
         // A script file that does not exist counts as an empty script: its NUL alone is written,
         // right after the one that ends the first script.
         c.scriptPost = UniChaine(dossier.filePath("absent.sh"));
       },
       Le<qint32>(21 + scriptPre.size()) + Octets({0}) + QByteArray(8, '\0') + QByteArray(6, '\0') + scriptPre +
           Octets({0, 0})},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    // Without this the description, scripts and actions of the preceding row would still be in the
    // singleton.
    SetUp();
    un.remplis(*c);
    c->CreeFichierControle();
    EXPECT_EQ(LisFichier(dossier.filePath("controle")).toHex(' '), un.attendus.toHex(' '));
  }
}

// A script whose path is not ASCII is found under its UTF-8 name, not left out.
TEST_F(ControleurMiseAJourTest, ScriptFileWithANonAsciiPathIsCopied) {
  ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("Scripts été")));
  EcrisFichier(dossier.filePath(QStringLiteral("Scripts été/pré.sh")), "utf8");
  c->scriptPre = UniChaine(dossier.filePath(QStringLiteral("Scripts été/pré.sh")));
  c->CreeFichierControle();
  // The script starts after 4 bytes of length, the NUL of the empty description, 8 reserved bytes
  // and 6 more: 5 + 14 = 19. The fifth byte compared is the NUL that ends the script.
  EXPECT_EQ(LisFichier(dossier.filePath("controle")).mid(5 + 14, 5), QByteArray("utf8", 5));
}

TEST_F(ControleurMiseAJourTest, DataFileSkipsAnActionWithoutPatchFileAndTheReaderRefusesIt) {
  // The file has 10 bytes but the record says 6: the data file takes the first 6.
  EcrisFichier(dossier.filePath("travail/present.bsdiff"), "0123456789");
  Ajoute(Action::kDifference, "absent", 4);
  Ajoute(Action::kDifference, "present", 6);
  // A mark on "absent", still first in the list at this point. Sorting moves it behind "present",
  // whose patch is longer, and since its data is skipped its offset stays 2.
  c->actions.front().positionPatch = 2;
  UniChaine nonEcrit;
  EXPECT_FALSE(c->CreeMiseAJour(&nonEcrit));
  EXPECT_EQ(QString(nonEcrit), QString(c->cheminDonnees));
  EXPECT_EQ(LisFichier(dossier.filePath("donnees")), QByteArray("012345"));
  std::vector<Action> const ecrites = EnVecteur(c->actions);
  EXPECT_EQ(QString(ecrites[0].nom), QStringLiteral("present"));
  EXPECT_EQ(ecrites[0].positionPatch, 0);
  EXPECT_EQ(ecrites[1].positionPatch, 2);

  ChargeFichiersEcrits();
  c->actions.clear();
  // The records announce 6 + 4 = 10 bytes while the data block has 6. The range of "absent", 2 +
  // 4, would fit in it, so it is the total that gives the refusal.
  EXPECT_FALSE(c->LisBlocs(c->tamponControle.size(), c->tamponDonnees.size()));
  EXPECT_EQ(c->sommeTaillesPatch, 10);
}

// The writers answer whether their file is whole, and one that cannot be written leaves
// nothing at its path.
TEST_F(ControleurMiseAJourTest, WritersAnswerWhetherTheirFileIsWhole) {
  EcrisFichier(dossier.filePath("travail/patch.bsdiff"), "0123456789");
  QString const absent = dossier.filePath("absent/fichier");
  // chemin points at the controller's own member to be changed, which stays at the same address
  // for all the rows; a null pointer changes nothing. nonEcrit says which of the two files must be
  // reported.
  struct Cas {
    char const* quoi;
    UniChaine* chemin;
    QString valeur;
    bool ecrit;
    char const* nonEcrit;
  } const cas[] = {
      {"both written, a folder without a patch file", nullptr, {}, true, ""},
      {"control file in a missing folder", &c->cheminControle, absent, false, "control"},
      {"data file in a missing folder", &c->cheminDonnees, absent, false, "data"},
      {"data file without a name", &c->cheminDonnees, QString(), false, "data"},
      {"patch read short", &c->dossierTravail, dossier.filePath("court"), false, "data"},
  };
  // Five bytes where the record announces ten: the data file cannot be whole.
  EcrisFichier(dossier.filePath("court/patch.bsdiff"), "01234");
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.quoi);
    SetUp();
    // A folder has no patch file, and with a patch length of 0 that does not count as a failure.
    Ajoute(Action::kCreeRepertoire, "dossier/", 0);
    Ajoute(Action::kDifference, "patch", 10);
    // The path is changed after SetUp, which would otherwise put the usual one back.
    if (un.chemin != nullptr) {
      *un.chemin = UniChaine(un.valeur);
    }
    UniChaine nonEcrit;
    EXPECT_EQ(c->CreeMiseAJour(&nonEcrit), un.ecrit);
    // Read from the controller after the change, so the expected path is the one the row has set.
    QString const attendu = QString(un.nonEcrit) == "control" ? QString(c->cheminControle)
                            : QString(un.nonEcrit) == "data"  ? QString(c->cheminDonnees)
                                                              : QString();
    EXPECT_EQ(QString(nonEcrit), attendu);
    EXPECT_FALSE(QFile::exists(absent));
  }
}

// Rows of control bodies: whether the blocks are accepted, and how many actions join.
TEST_F(ControleurMiseAJourTest, ParsingAcceptsConsistentBlocksAndRefusesUnsafeOnesWhole) {
  // accepte and actionsAjoutees are separate because a refusal does not always leave the list
  // empty. When a record is bad, none of them joins, not even the good ones before it; when just
  // the total of the patch lengths is wrong, the actions have already joined.
  struct Cas {
    char const* nom;
    QByteArray corps;
    int longueurDonnees;
    bool accepte;
    std::size_t actionsAjoutees;
  };
  QByteArray const tete = Entete();
  // Two ranges that follow each other, 0 to 4 and 4 to 12, and fill 12 bytes of data exactly.
  QByteArray const deux = Enregistrement("a", 4, 0) + Enregistrement("b", 8, 4);
  // A record without patch data passes the length checks with an empty data block, so the name or
  // the kind alone decides.
  auto const unNom = [&tete](QByteArray const& nom, qint16 type = 1) { return tete + Enregistrement(nom, 0, 0, type); };
  // Several refused rows keep the total right so that it is the range check that is tested: -4 +
  // 16 is 12, the size of the data, and so is 4 + 8 in the row whose second range ends at 16. An
  // offset of 2147483647 plus 12 would wrap to a negative end in 32 bits and seem to fit.
  std::vector<Cas> const cas = {
      {"patch lengths 12 against data 12", tete + deux, 12, true, 2},
      {"patch lengths 12 against data 13", tete + deux, 13, false, 2},
      {"no records, empty data", tete, 0, true, 0},
      {"a folder name ending with /", unNom("Ressources/modèles/", 4), 0, true, 1},
      {"dots inside components", unNom("...x/.cache/a..b"), 0, true, 1},
      {"an absolute name", unNom("/etc/passwd"), 0, false, 0},
      {"a .. component", unNom("a/../../b"), 0, false, 0},
      {"a final .. component", unNom("a/.."), 0, false, 0},
      {"a . component", unNom("./a"), 0, false, 0},
      {"an empty name", unNom(""), 0, false, 0},
      {"an empty component inside", unNom("a//b"), 0, false, 0},
      {"a good record before a bad name", tete + Enregistrement("a", 0, 0) + Enregistrement("..", 0, 0), 0, false, 0},
      {"a range past the data", tete + Enregistrement("a", 4, 0) + Enregistrement("b", 8, 8), 12, false, 0},
      {"a negative patch length", tete + Enregistrement("a", -4, 0) + Enregistrement("b", 16, 0), 12, false, 0},
      {"a negative offset", tete + Enregistrement("a", 12, -1), 12, false, 0},
      {"a range that overflows", tete + Enregistrement("a", 12, 2147483647), 12, false, 0},
      {"a record cut short", (tete + deux).chopped(1), 12, false, 0},
      {"a name without its NUL", tete + Le<qint16>(3) + "abc", 0, false, 0},
      {"a header without the post-script", Entete().chopped(1), 0, false, 0},
      {"a description without its NUL", "D", 0, false, 0},
      {"kind 0, no action", unNom("a", 0), 0, true, 1},
      {"kind 5, the last one", unNom("a", 5), 0, true, 1},
      {"kind 6, unknown", unNom("a", 6), 0, false, 0},
      {"a negative kind", unNom("a", -1), 0, false, 0},
      {"a good record before an unknown kind", tete + Enregistrement("a", 0, 0) + Enregistrement("b", 0, 0, 300), 0,
       false, 0},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    SetUp();
    c->tamponControle = un.corps;
    c->tamponDonnees = QByteArray(un.longueurDonnees, 'x');
    EXPECT_EQ(c->LisBlocs(un.corps.size(), un.longueurDonnees), un.accepte);
    EXPECT_EQ(c->actions.size(), un.actionsAjoutees);
    // Refused blocks are released, and a null buffer is their mark; accepted ones stay stored for
    // the actions to use.
    EXPECT_EQ(c->tamponControle.isNull(), !un.accepte);
    EXPECT_EQ(c->tamponDonnees.isNull(), !un.accepte);
  }
}

TEST_F(ControleurMiseAJourTest, ParsingRefusesLengthsBeyondTheStoredBuffers) {
  // The first two rows announce one byte more than is stored, in the control block and then in the
  // data. The last announces one byte less, which cuts off the NUL of the second script.
  for (auto [controle, donnees] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}}) {
    SetUp();
    c->tamponControle = Entete();
    c->tamponDonnees = QByteArray();
    EXPECT_FALSE(c->LisBlocs(c->tamponControle.size() + controle, donnees));
    EXPECT_TRUE(c->tamponControle.isNull());
  }
}

TEST_F(ControleurMiseAJourTest, TwoParsingsOfTheSameBlocksAppendTwice) {
  QByteArray const corps = Entete("D", "pre", "post") + Enregistrement("a", 4, 0) + Enregistrement("b", 8, 4);
  c->tamponControle = corps;
  c->tamponDonnees = QByteArray(12, 'x');
  EXPECT_TRUE(c->LisDonnees(corps.size(), 12));
  // The buffers are still there after the first reading, so the same blocks can be read again.
  EXPECT_TRUE(c->LisDonnees(corps.size(), 12));
  std::vector<QString> noms;
  for (Action const& action : c->actions) {
    noms.push_back(action.nom);
  }
  EXPECT_EQ(noms, (std::vector<QString>{"a", "b", "a", "b"}));
  // The total starts again at each reading: 4 + 8 = 12, not 24, although the list now holds both
  // sets of actions.
  EXPECT_EQ(c->sommeTaillesPatch, 12);
  EXPECT_EQ(QString(c->scriptPost), QStringLiteral("post"));
}

// A length of 0 sends LisDonnees to the running program's own file, which here has no
// trailer; the stored buffers are neither parsed nor released.
TEST_F(ControleurMiseAJourTest, LisDonneesWithALengthOfZeroIgnoresTheStoredBuffers) {
  QByteArray const corps = Entete() + Enregistrement("a", 4, 0);
  // The cast gives both pairs the same type, which the braced list needs. Each row has one length
  // of 0, and one is enough to turn away from the stored buffers.
  for (auto [controle, donnees] : {std::pair{static_cast<int>(corps.size()), 0}, std::pair{0, 4}}) {
    SetUp();
    c->tamponControle = corps;
    c->tamponDonnees = QByteArray(4, 'x');
    EXPECT_FALSE(c->LisDonnees(controle, donnees));
    EXPECT_TRUE(c->actions.empty());
    // Unlike a refusal by LisBlocs, this one leaves the buffers as they were.
    EXPECT_EQ(c->tamponControle, corps);
    EXPECT_EQ(c->tamponDonnees, QByteArray(4, 'x'));
  }
}

// Writer then reader over actions of every kind whose names need CP1252; the data
// block holds each patch where its record says.
TEST_F(ControleurMiseAJourTest, RoundTripThroughTheWrittenFiles) {
  // A fixed seed, so the patch contents are the same on each run.
  QRandomGenerator aleatoire(8);
  // Writes a patch file of random bytes and returns its length, so a row of the table below
  // creates the file and records its size in one expression.
  auto const patch = [&](char const* nom, int taille) {
    QByteArray octets(taille, '\0');
    for (char& octet : octets) {
      octet = static_cast<char>(aleatoire.bounded(256));
    }
    EcrisFichier(dossier.filePath("travail/" + QString::fromUtf8(nom) + ".bsdiff"), octets);
    return taille;
  };
  struct Modele {
    Action::eActions type;
    char const* nom;
    int taillePatch;
  };
  // The order differs from the sorted one, and two differences have patches of 1000 bytes, so ties
  // are covered too. The folders have no patch file, and the deleted file has an empty one.
  std::vector<Modele> const modeles = {
      {Action::kCreeFichier, "Ressources/modèles/lettre «été».txt", patch("Ressources/modèles/lettre «été».txt", 300)},
      {Action::kDifference, "Programmes64/Calvoria8", patch("Programmes64/Calvoria8", 1000)},
      {Action::kDetruitRepertoire, "Ressources/anciens modèles/", 0},
      {Action::kDetruitFichier, "Ressources/obsolète – œuvre.txt", patch("Ressources/obsolète – œuvre.txt", 0)},
      {Action::kCreeRepertoire, "Ressources/modèles/", 0},
      {Action::kDifference, "Ressources/€uro ‘cité’.dic", patch("Ressources/€uro ‘cité’.dic", 2500)},
      {Action::kDifference, "Ressources/même taille.txt", patch("Ressources/même taille.txt", 1000)},
  };
  std::uint32_t graine = 0x9E3779B9u;
  for (Modele const& modele : modeles) {
    // Unsigned arithmetic that wraps gives each action other values. The fields take different
    // shifts of it, and the two CRCs are complements, so a field read from the wrong place would
    // not match.
    graine = graine * 1664525u + 1013904223u;
    c->AjouteAction(modele.type, Texte(modele.nom), static_cast<unsigned short>(graine & 0x7777),
                    (static_cast<unsigned long long>(graine) << 32) | 5u, static_cast<int>(graine >> 3),
                    static_cast<int>(graine >> 5), static_cast<int>(graine), static_cast<int>(~graine),
                    modele.taillePatch, 0);
  }
  EcrisFichier(dossier.filePath("pre.sh"), "#!/bin/sh\necho « déjà »\n");
  c->scriptPre = UniChaine(dossier.filePath("pre.sh"));
  c->description = Texte("Mise à jour 8.0.1 → 8.0.2 : corrections");
  c->reserveEntete = 0xFEDCBA9876543210ULL;
  c->CreeMiseAJour();
  // A copy taken after the sort: it holds the written order and the offsets to compare with.
  std::vector<Action> const ecrites = EnVecteur(c->actions);
  ASSERT_EQ(ecrites.size(), modeles.size());
  EXPECT_EQ(ecrites.front().type, Action::kDetruitFichier);
  EXPECT_EQ(ecrites.back().type, Action::kCreeFichier);

  ChargeFichiersEcrits();
  QByteArray const donnees = c->tamponDonnees;
  EXPECT_EQ(donnees.size(), 300 + 1000 + 2500 + 1000);
  // Wipes what the writer left in the controller, so that the values checked below can come from
  // the files alone. The buffers are wiped as well, hence the second loading.
  SetUp();
  ChargeFichiersEcrits();
  ASSERT_TRUE(c->LisDonnees(c->tamponControle.size(), c->tamponDonnees.size()));
  // The arrow has no CP1252 byte: it travels as 07.
  EXPECT_EQ(QString(c->description), QStringLiteral("Mise à jour 8.0.1 \a 8.0.2 : corrections"));
  EXPECT_EQ(c->reserveEntete, 0xFEDCBA9876543210ULL);
  // The script was copied as raw UTF-8 and reads back whole, while the description above has lost
  // its arrow in the conversion.
  EXPECT_EQ(QString(c->scriptPre), QStringLiteral("#!/bin/sh\necho « déjà »\n"));
  EXPECT_TRUE(c->scriptPost.EstVide());
  EXPECT_EQ(c->sommeTaillesPatch, donnees.size());

  // Reading the blocks fills the list; the walk still has to be started from its first action.
  c->curseur = c->actions.begin();
  Action lue;
  for (Action const& attendue : ecrites) {
    SCOPED_TRACE(QString(attendue.nom).toStdString());
    ASSERT_TRUE(c->DonneProchaineAction(lue));
    AttendsMemeAction(lue, attendue);
    QByteArray const fichierPatch = LisFichier(dossier.filePath("travail/" + QString(attendue.nom) + ".bsdiff"));
    // The offset and length of the record must pick out the action's own patch in the shared data
    // block. For a folder both sides are empty.
    EXPECT_EQ(c->tamponDonnees.mid(lue.positionPatch, lue.taillePatch), fichierPatch.left(lue.taillePatch));
  }
  EXPECT_FALSE(c->DonneProchaineAction(lue));
}

// An update of deletions and folder creations has an empty data block: LisBlocs takes
// it as it stands, where LisDonnees would turn to the self-contained form.
TEST_F(ControleurMiseAJourTest, EmptyDataBlockIsParsedDirectly) {
  EcrisFichier(dossier.filePath("travail/vieux.txt.bsdiff"), {});
  Ajoute(Action::kCreeRepertoire, "nouveau/", 0);
  Ajoute(Action::kDetruitFichier, "vieux.txt", 0);
  Ajoute(Action::kDetruitRepertoire, "ancien/", 0);
  c->CreeMiseAJour();
  ChargeFichiersEcrits();
  ASSERT_TRUE(c->tamponDonnees.isEmpty());
  QByteArray const corps = c->tamponControle;
  // A data length of 0 sends the call to the running program's file, which has no trailer, hence
  // the refusal of a valid update.
  EXPECT_FALSE(c->LisDonnees(corps.size(), 0));

  // The actions just written are still in the list, and the ones that are read would be added
  // after them.
  c->actions.clear();
  // Null is the mark of refused blocks: an accepted empty block is an empty buffer.
  c->tamponControle = corps;
  // Null beforehand, so the non-null buffer checked below is the work of LisBlocs.
  c->tamponDonnees = QByteArray();
  ASSERT_TRUE(c->LisBlocs(corps.size(), 0));
  EXPECT_FALSE(c->tamponDonnees.isNull());
  EXPECT_TRUE(c->tamponDonnees.isEmpty());
  std::vector<QString> noms;
  for (Action const& action : c->actions) {
    noms.push_back(action.nom);
  }
  EXPECT_EQ(noms, (std::vector<QString>{"vieux.txt", "ancien/", "nouveau/"}));
}

// The self-contained form, through copies of the helper program.

// rwxr-xr-x.
constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::ExeOther;

// Runs a program to its end, for at most 30 seconds, and returns its standard output. A timeout or
// an exit status other than 0 fails the test but still returns what was printed.
QString Execute(QString const& programme, QStringList const& arguments = {}) {
  QProcess processus;
  processus.start(programme, arguments);
  EXPECT_TRUE(processus.waitForFinished(30000)) << programme.toStdString();
  EXPECT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();
  return QString::fromUtf8(processus.readAllStandardOutput());
}

// A control block: description "D", no scripts, then the records.
QByteArray BlocControle(QByteArray const& enregistrements = {}) {
  QByteArray const corps = Entete() + enregistrements;
  // The length counts its own 4 bytes: 18 + 4 = 22 for a block without records.
  return Le<qint32>(static_cast<qint32>(corps.size() + 4)) + corps;
}

// The 12 bytes that end a self-contained file. A valid one has 0, the complement of the length,
// then the length; the three are separate parameters so that a row can make any of them wrong.
QByteArray Fin(qint32 zero, qint32 complement, qint32 longueur) {
  return Le<qint32>(zero) + Le<qint32>(complement) + Le<qint32>(longueur);
}

TEST(ControleurMiseAJourAutonome, WrittenFileIsProgramBlocksTrailerAndReadsItsOwnBlocks) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QByteArray const controle = BlocControle(Enregistrement("a", 5, 0));
  QByteArray const donnees = "12345";
  EcrisFichier(dossier.filePath("controle"), controle);
  EcrisFichier(dossier.filePath("donnees"), donnees);
  QString const miseAJour = dossier.filePath("mise à jour");
  Execute(kAide, {"ecris", dossier.filePath("controle"), dossier.filePath("donnees"), miseAJour});

  // The trailer's length covers both blocks and the trailer itself, not the program in front: 60 +
  // 5 + 12 = 77 here.
  qint32 const longueurFin = static_cast<qint32>(controle.size() + donnees.size() + 12);
  EXPECT_EQ(LisFichier(miseAJour), LisFichier(kAide) + controle + donnees + Fin(0, ~longueurFin, longueurFin));
  struct stat etat {};
  ASSERT_EQ(::stat(QFile::encodeName(miseAJour).constData(), &etat), 0);
  EXPECT_EQ(etat.st_mode & 07777, 0775u);

  // The copy prints the length of the control body, without the 4 bytes of its own length.
  QString const attendu =
      QStringLiteral("resultat=1\ndescription=D\ncontrole=%1\ndonnees=5\naction=3;a;5;0\n").arg(controle.size() - 4);
  EXPECT_EQ(Execute(miseAJour), attendu);
  EXPECT_EQ(Execute(miseAJour, {"controle-nul"}), attendu);
}

// Each row appends blocks and a trailer to a copy of the helper and runs the copy.
TEST(ControleurMiseAJourAutonome, TrailersAcceptedAndRefused) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QByteArray const programme = LisFichier(kAide);
  // With an empty program, the copies below could not run and their refusals would say nothing
  // about trailers.
  ASSERT_FALSE(programme.isEmpty());
  QByteArray const bloc22 = BlocControle();
  // The rows below depend on this size: 22 + 12 = 34 is the length written in most of their
  // trailers.
  ASSERT_EQ(bloc22.size(), 22);
  QByteArray const blocA = BlocControle(Enregistrement("a", 7, 0)) + "7 octet";
  // Works on its own copy of the block, so changing the announced length leaves bloc22 intact for
  // the other rows.
  auto const avecLongueur = [](QByteArray bloc, qint32 longueur) {
    qToLittleEndian<qint32>(longueur, bloc.data());
    return bloc;
  };
  // The size of the whole copy, program included; a trailer that announces one byte more would
  // begin its blocks before the start of the file.
  qint32 const tailleCopie = static_cast<qint32>(programme.size() + bloc22.size() + 12);
  // What the helper prints after a refusal: no description, no action, and 9 for both lengths.
  QString const refuse = QStringLiteral("resultat=0\ndescription=\ncontrole=9\ndonnees=9\n");

  struct Cas {
    char const* nom;
    QByteArray suite;
    QString attendu;
  };
  // L is the length in front of the control block, y the one in the trailer. With y = 34, an L of
  // 23 is refused because 23 + 12 = 35 goes beyond it. In the second row L is 60, so the data has
  // 79 - 60 - 12 = 7 bytes. A y of 15 cannot hold even the 4 bytes of L and the 12 of the trailer.
  std::vector<Cas> const cas = {
      {"L = 22 and no data: body 18, data 0", bloc22 + Fin(0, ~34, 34),
       "resultat=1\ndescription=D\ncontrole=18\ndonnees=0\n"},
      {"a record and its 7 bytes of data: data F - L - 12", blocA + Fin(0, ~79, 79),
       "resultat=1\ndescription=D\ncontrole=56\ndonnees=7\naction=3;a;7;0\n"},
      {"first value not 0", bloc22 + Fin(1, ~34, 34), refuse},
      {"x not the complement of y", bloc22 + Fin(0, 34, 34), refuse},
      {"y larger than the file", bloc22 + Fin(0, ~(tailleCopie + 1), tailleCopie + 1), refuse},
      {"L not smaller than y", avecLongueur(bloc22, 34) + Fin(0, ~34, 34), refuse},
      {"L below 4", avecLongueur(bloc22, 3) + Fin(0, ~34, 34), refuse},
      {"L + 12 beyond y", avecLongueur(bloc22, 23) + Fin(0, ~34, 34), refuse},
      {"y too small to hold a block", bloc22 + Fin(0, ~15, 15), refuse},
      {"no trailer at all", {}, refuse},
  };
  for (Cas const& un : cas) {
    SCOPED_TRACE(un.nom);
    QString const copie = dossier.filePath("copie");
    // The copy needs the execute permission, since it is started as a program that reads the
    // blocks at the end of its own file.
    EcrisFichierMode(copie, programme + un.suite, kExecutable);
    EXPECT_EQ(Execute(copie), un.attendu);
    // The next row then creates its copy as a new file.
    QFile::remove(copie);
  }
}

}  // namespace
