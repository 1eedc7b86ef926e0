// The update scripts as the worker runs them: their fixed paths in a private /tmp, their
// arguments, their coding, and what counts as a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ControleurMiseAJour.h"
#include "OutilsApplicationTest.h"

namespace {

using namespace outils_application;

// The controller runs each script from its fixed path, so the tests can plant entries there
// beforehand and look at what is left afterwards.
QString const kPre = QStringLiteral("/tmp/ScriptMajCalvoriaPre");
QString const kPost = QStringLiteral("/tmp/ScriptMajCalvoriaPost");
QString const kTrace = QStringLiteral("/tmp/essai-scripts/trace");

class ScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: the removals below act on real /tmp paths, and a fatal failure here ends
    // SetUp before they run.
    ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
    QDir("/tmp/essai-scripts").removeRecursively();
    ASSERT_TRUE(QDir().mkpath("/tmp/essai-scripts"));
    QFile::remove(kPre);
    QFile::remove(kPost);
    controleur = RemetsControleur();
    TraitementsCommun* const dossiers = PrepareDossiers("/opt/Quenor/Calvoria8");
    // The accented letter makes the tests cover the coding of the arguments as well as their
    // order.
    dossiers->repertoireTemporaire = UniChaine(QStringLiteral("/opt/Quenor/Données.tmp"));
  }

  ControleurMiseAJour* controleur = nullptr;
};

struct Script {
  char const* texte;
  bool reussi;
};

// Each text goes through both the pre and the post script. The empty one expects success, while a
// non-zero exit, a death by signal and a failed start all expect failure. The fixed path must be
// free again in every case, failures included.
TEST_F(ScriptsTest, WhatCountsAsSuccess) {
  Script const scripts[] = {
      {"", true},
      {"#!/bin/sh\nexit 0\n", true},
      {"#!/bin/sh\nexit 3\n", false},
      {"#!/bin/sh\nkill -9 $$\n", false},
      // Without an interpreter line the script cannot start.
      {"exit 0\n", false},
  };
  for (Script const& script : scripts) {
    for (bool pre : {true, false}) {
      // A reference into the controller, so assigning to it sets the script and the last line of
      // the loop clears it before the other phase runs.
      UniChaine& texte = pre ? controleur->scriptPre : controleur->scriptPost;
      texte = UniChaine(QString::fromUtf8(script.texte));
      EXPECT_EQ(pre ? controleur->ExecuteScriptPre() : controleur->ExecuteScriptPost(), script.reussi) << script.texte;
      EXPECT_FALSE(QFileInfo::exists(pre ? kPre : kPost)) << script.texte;
      texte = UniChaine();
    }
  }
}

TEST_F(ScriptsTest, ArgumentsModeAndCoding) {
  controleur->scriptPre =
      UniChaine(QStringLiteral("#!/bin/sh\nprintf '%s|%s|%s|Données' \"$0\" \"$#\" \"$1\" > /tmp/essai-scripts/trace\n"
                               "stat -c %a \"$0\" >> /tmp/essai-scripts/trace\n"));
  ASSERT_TRUE(controleur->ExecuteScriptPre());
  // The first printf ends without a newline, so the mode printed by stat follows "Données"
  // directly. The 700 shows that the script is its owner's alone while it runs, and the 1 that it
  // gets one argument, the temporary folder.
  EXPECT_EQ(LisFichier(kTrace), QString("/tmp/ScriptMajCalvoriaPre|1|/opt/Quenor/Données.tmp|Données700\n").toUtf8());

  controleur->scriptPost =
      UniChaine(QStringLiteral("#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > "
                               "/tmp/essai-scripts/trace\n"));
  ASSERT_TRUE(controleur->ExecuteScriptPost());
  // The post script gets two arguments, the temporary folder and then the product folder. Its ">"
  // empties the trace first, so nothing of the pre script's output remains.
  EXPECT_EQ(LisFichier(kTrace), QString("2|/opt/Quenor/Données.tmp|/opt/Quenor/Calvoria8").toUtf8());
}

TEST_F(ScriptsTest, ALinkAtTheFixedPathIsReplacedNeverWrittenThrough) {
  EcrisFichier("/tmp/essai-scripts/sentinelle", "intact");
  // Writing the script through this link would overwrite the sentinel, whose text is checked after
  // the run.
  CreeLien("/tmp/essai-scripts/sentinelle", kPre);
  controleur->scriptPre = UniChaine(QStringLiteral("#!/bin/sh\ntouch /tmp/essai-scripts/trace\n"));
  EXPECT_TRUE(controleur->ExecuteScriptPre());
  EXPECT_EQ(LisFichier("/tmp/essai-scripts/sentinelle"), "intact");
  EXPECT_TRUE(QFileInfo::exists(kTrace));
  EXPECT_FALSE(QFileInfo(kPre).isSymLink());
}

// A folder that any user may make at the fixed path goes with all it holds; a link inside it
// is removed as a link.
TEST_F(ScriptsTest, AFolderAtTheFixedPathIsRemovedAndTheScriptRuns) {
  EcrisFichier("/tmp/essai-scripts/dehors/sentinelle", "intact");
  EcrisFichier(kPost + "/dedans/fichier", "reste");
  // The link leads to a folder outside the one being removed: a removal that followed it would
  // take the sentinel too.
  CreeLien("/tmp/essai-scripts/dehors", kPost + "/dedans/lien");
  controleur->scriptPost = UniChaine(QStringLiteral("#!/bin/sh\ntouch /tmp/essai-scripts/trace\n"));
  EXPECT_TRUE(controleur->ExecuteScriptPost());
  EXPECT_TRUE(QFileInfo::exists(kTrace));
  EXPECT_FALSE(EntreePresente(kPost));
  EXPECT_EQ(LisFichier("/tmp/essai-scripts/dehors/sentinelle"), "intact");
}

}  // namespace
