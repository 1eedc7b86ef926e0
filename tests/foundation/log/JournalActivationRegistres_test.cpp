// Tests of the log switched by a preference, read again between two writes.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "BoiteNoire.h"
#include "JournalAbs.h"
#include "OutilsFichiersTest.h"
#include "PrefsGeneralesQt.h"

namespace {

// Each test gets a folder of its own for the log and the preferences. Neither file exists until a
// test or a log creates it.
class JournalActivationRegistresTest : public ::testing::Test {
 protected:
  QString Journal() const { return dossier.filePath(QStringLiteral("journal.txt")); }
  QString Prefs() const { return dossier.filePath(QStringLiteral("prefs.conf")); }
  // The factory hands over a raw pointer and the unique_ptr takes ownership, so leaving a scope
  // destroys the log before its file is examined.
  std::unique_ptr<JournalAbs> Cree(char const* cle = "Journal/Actif") const {
    return std::unique_ptr<JournalAbs>(JournalAbs::CreeJournalAvecPreference(
        UniChaine(Journal()), UniChaine(Prefs()), UniChaine(QString::fromLatin1(cle)), false));
  }

  QTemporaryDir dossier;
};

TEST_F(JournalActivationRegistresTest, ActifSelonLaPreference) {
  struct Cas {
    char const* nom;
    // A null array means that no preference file is written at all.
    QByteArray fichier;
    char const* cle;
    bool actif;
  };
  // Both separators reach the same value and 1 counts as true, while a missing key or a missing
  // file leaves the log inactive.
  Cas const cas[] = {
      {"vrai", "[Journal]\nActif=true\n", "Journal/Actif", true},
      {"cle avec barre inverse", "[Journal]\nActif=true\n", "Journal\\Actif", true},
      {"un", "[Journal]\nActif=1\n", "Journal/Actif", true},
      {"faux", "[Journal]\nActif=false\n", "Journal/Actif", false},
      {"cle absente", "[Journal]\nAutre=true\n", "Journal/Actif", false},
      {"fichier absent", QByteArray(), "Journal/Actif", false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // Without this removal the case "fichier absent" would read the file of the case before it.
    QFile::remove(Prefs());
    if (!c.fichier.isNull()) {
      EcrisFichier(Prefs(), c.fichier);
    }
    {
      auto journal = Cree(c.cle);
      EXPECT_FALSE(journal->journaliseDialogues);
      EXPECT_EQ(journal->AjouteEntree(UniChaine(QStringLiteral("abc")), false, false), c.actif);
    }
    EXPECT_EQ(LisFichier(Journal()), c.actif ? QByteArray("abc") : QByteArray());
    // The existence is checked apart from the content, because an inactive log must leave no file,
    // not even an empty one.
    EXPECT_EQ(QFileInfo::exists(Journal()), c.actif);
    QFile::remove(Journal());
  }
}

// One log lives through four writes while the preference changes between them. Each answer follows
// the value in force at that moment, so only the second and fourth entries reach the file.
TEST_F(JournalActivationRegistresTest, BasculeEntreDeuxEcritures) {
  EcrisFichier(Prefs(), "[Journal]\nActif=false\n");
  auto journal = Cree();
  EXPECT_FALSE(journal->AjouteEntree(UniChaine(QStringLiteral("premiere")), false, true));
  // Switched by another store of this process, then by a program that rewrites the file.
  {
    PrefsGeneralesQt prefs(UniChaine(Prefs()), PrefsGeneralesQt::kPrefsGenDirect,
                           PrefsGeneralesQt::kPrefsGenLectureEcriture, QSettings::NativeFormat);
    ASSERT_TRUE(prefs.Mets(UniChaine(QStringLiteral("Journal/Actif")), true));
  }
  EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("deuxieme")), false, true));
  EcrisFichier(Prefs(), "[Journal]\nActif=false\n");
  EXPECT_FALSE(journal->AjouteEntree(UniChaine(QStringLiteral("troisieme")), false, true));
  EcrisFichier(Prefs(), "[Journal]\nActif=true\n");
  EXPECT_TRUE(journal->AjouteEntree(UniChaine(QStringLiteral("quatrieme")), false, true));
  EXPECT_EQ(LisFichier(Journal()), "deuxieme\r\nquatrieme\r\n");
}

TEST_F(JournalActivationRegistresTest, BoiteNoireSelonLaPreference) {
  EcrisFichier(Prefs(), "[Journal]\nActif=true\n");
  JournalAbs* const inactive = PreteBoiteNoire();
  EXPECT_FALSE(inactive->AjouteEntree(UniChaine(QStringLiteral("perdue")), false, false));
  // The initialisation succeeds although a box was already lent and used, so an earlier loan does
  // not block it. The test then borrows the box again instead of going on with the first pointer.
  EXPECT_TRUE(InitBoiteNoireViaRegistres(UniChemin(Journal()), UniChaine(Prefs()),
                                         UniChaine(QStringLiteral("Journal/Actif")), true));
  JournalAbs* const boite = PreteBoiteNoire();
  EXPECT_EQ(PreteBoiteNoire(), boite);
  EXPECT_TRUE(boite->AjouteEntree(UniChaine(QStringLiteral("notee")), false, false));
  // The preference file still says true after this, yet the next box refuses its entry: destroying
  // the box also drops its link to the preference.
  DetruitBoiteNoire();
  EXPECT_EQ(LisFichier(Journal()), "notee");
  // Back to the inactive log without a file.
  EXPECT_FALSE(PreteBoiteNoire()->AjouteEntree(UniChaine(QStringLiteral("perdue")), false, false));
  DetruitBoiteNoire();
}

}  // namespace
