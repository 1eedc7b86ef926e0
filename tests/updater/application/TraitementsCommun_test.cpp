// The folder-handling object's worker-side steps: the sibling folders' names, the working
// copy's failure, and the second half of the two-rename swap with its rollback.
#include "TraitementsCommun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "OutilsApplicationTest.h"
#include "PausesCompteesTest.h"

namespace {

using namespace outils_application;

using pauses_comptees::kPause;
using pauses_comptees::kPausesRegle;

// One row of the naming table: the path as given, then the three paths expected once the folders
// are computed from it.
struct Nommage {
  char const* produit;
  char const* produitCanonique;
  char const* temporaire;
  char const* copieDeSecurite;
};

TEST(TraitementsCommun, SiblingFoldersLieBesideTheProductFolder) {
  // The root row shows that the siblings' names do not depend on the last part of the path: "/"
  // has none, and the names still start with Calvoria8. In the row with a final "/", simply
  // appending to the text would give "/opt/Quenor/Calvoria8/.MiseAJour_Temporaire", a folder
  // inside the product.
  Nommage const cas[] = {
      {"/opt/Quenor/Calvoria8", "/opt/Quenor/Calvoria8", "/opt/Quenor/Calvoria8.MiseAJour_Temporaire",
       "/opt/Quenor/Calvoria8.MiseAJour_CopieDeSecurite"},
      // A missing folder given with a final "/" keeps its siblings outside it.
      {"/opt/Quenor/Calvoria8/", "/opt/Quenor/Calvoria8", "/opt/Quenor/Calvoria8.MiseAJour_Temporaire",
       "/opt/Quenor/Calvoria8.MiseAJour_CopieDeSecurite"},
      // No level up: the folder itself.
      {"/", "/", "/Calvoria8.MiseAJour_Temporaire", "/Calvoria8.MiseAJour_CopieDeSecurite"},
  };
  // Each check prints the path as given, since a failure would not otherwise tell which row it
  // comes from.
  for (Nommage const& n : cas) {
    TraitementsCommun* const dossiers = PrepareDossiers(QString::fromUtf8(n.produit));
    EXPECT_EQ(QString(dossiers->repertoireCalvoria), QString::fromUtf8(n.produitCanonique)) << n.produit;
    EXPECT_EQ(QString(dossiers->repertoireTemporaire), QString::fromUtf8(n.temporaire)) << n.produit;
    EXPECT_EQ(QString(dossiers->repertoireCopieDeSecurite), QString::fromUtf8(n.copieDeSecurite)) << n.produit;
  }
}

TEST(TraitementsCommun, ProductReachedThroughALinkIsTakenWhereItLies) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  // The expected path is built from the canonical base, because the temporary folder may itself be
  // reached through a link and the comparison below is on text.
  QString const reel = QDir(base.path()).canonicalPath() + "/reel/Calvoria8";
  ASSERT_TRUE(QDir().mkpath(reel));
  CreeLien(reel, base.path() + "/lien");
  TraitementsCommun* const dossiers = PrepareDossiers(base.path() + "/lien/");
  EXPECT_EQ(QString(dossiers->repertoireCalvoria), reel);
  // The working copy lies beside the link's target, not beside the link, which could be on another
  // file system where a plain rename into place is impossible.
  EXPECT_EQ(QString(dossiers->repertoireTemporaire), reel + ".MiseAJour_Temporaire");
}

TEST(TraitementsCommun, FailedCopyGivesText50WithTheSystemsReason) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  TraitementsCommun* const dossiers = PrepareDossiers(base.path() + "/Calvoria8");
  UniChaine message;
  EXPECT_EQ(dossiers->PrepareCopiePourTravail(message), kResultatEchec);
  QString const texte = message;
  EXPECT_TRUE(
      texte.startsWith("La préparation du dossier a échoué (code d'erreur 50).\nLa mise à jour ne pourra pas "
                       "être appliquée.\n\nDétails à propos de l'erreur :\n"))
      << texte.toStdString();
  EXPECT_TRUE(texte.endsWith("No such file or directory")) << texte.toStdString();
}

TEST(TraitementsCommun, SecondHalfOfTheTwoRenameSwap) {
  // The menus are installed once the new version has the product's name.
  ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QString const produit = base.path() + "/Calvoria8";
  ASSERT_TRUE(QDir().mkpath(produit));
  TraitementsCommun* const dossiers = PrepareDossiers(produit);
  QString const temporaire = dossiers->repertoireTemporaire;
  QString const copieDeSecurite = dossiers->repertoireCopieDeSecurite;
  ASSERT_TRUE(QDir().rename(produit, copieDeSecurite));
  EcrisFichier(copieDeSecurite + "/version", "ancienne");
  EcrisFichier(temporaire + "/version", "nouvelle");

  UniChaine message;
  EXPECT_EQ(dossiers->TermineCorrectementAide(message), kResultatReussi);
  EXPECT_TRUE(message.EstVide());
  EXPECT_EQ(LisFichier(produit + "/version"), "nouvelle");
  EXPECT_FALSE(QFileInfo::exists(temporaire));
  EXPECT_FALSE(QFileInfo::exists(copieDeSecurite));
  EXPECT_TRUE(dossiers->EstProduitAJour());
}

TEST(TraitementsCommun, WorkingCopyThatCannotTakeTheNameGivesText60AndTheProductBack) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QString const produit = base.path() + "/Calvoria8";
  TraitementsCommun* const dossiers = PrepareDossiers(produit);
  QString const copieDeSecurite = dossiers->repertoireCopieDeSecurite;
  EcrisFichier(copieDeSecurite + "/version", "ancienne");

  UniChaine message;
  pauses_comptees::Remets();
  EXPECT_EQ(dossiers->TermineCorrectementAide(message), kResultatEchec);
  EXPECT_EQ(
      QString(message),
      QString("La finition du dossier a échoué (code d'erreur 60).\nLa mise à jour ne pourra pas être appliquée."));
  // Six tries a second apart, then the old product's name back at the first try.
  EXPECT_EQ(pauses_comptees::DonnePauses(), QList<int>(kPausesRegle, kPause));
  EXPECT_EQ(LisFichier(produit + "/version"), "ancienne");
  EXPECT_FALSE(QFileInfo::exists(copieDeSecurite));
  EXPECT_FALSE(dossiers->EstProduitAJour());
}

// The sixth try is made: a working copy that is there just before it takes the name.
TEST(TraitementsCommun, WorkingCopyTakesTheNameAtTheLastTry) {
  ASSERT_NO_FATAL_FAILURE(EntreDansEspacePrive());
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QString const produit = base.path() + "/Calvoria8";
  TraitementsCommun* const dossiers = PrepareDossiers(produit);
  QString const temporaire = dossiers->repertoireTemporaire;
  QString const copieDeSecurite = dossiers->repertoireCopieDeSecurite;
  EcrisFichier(copieDeSecurite + "/version", "ancienne");
  pauses_comptees::Remets();
  pauses_comptees::MetsAChaquePause([&temporaire](int numero) {
    if (numero == kPausesRegle) {
      EcrisFichier(temporaire + "/version", "nouvelle");
    }
  });

  UniChaine message;
  EXPECT_EQ(dossiers->TermineCorrectementAide(message), kResultatReussi);
  EXPECT_EQ(pauses_comptees::DonnePauses().size(), kPausesRegle);
  pauses_comptees::Remets();
  EXPECT_TRUE(message.EstVide());
  EXPECT_EQ(LisFichier(produit + "/version"), "nouvelle");
  EXPECT_FALSE(QFileInfo::exists(copieDeSecurite));
  EXPECT_TRUE(dossiers->EstProduitAJour());
}

// Texts 10, 20 and 70 name the folder that resists; text 50 gives the copy's details.
TEST(TraitementsCommun, FailureTexts) {
  struct Texte {
    TraitementsCommun::eEchecDossier code;
    char const* texte;
  } const textes[] = {
      {TraitementsCommun::kEchecRestesTemporaire,
       "La préparation du dossier a échoué (code d'erreur 10).\nLa mise à jour ne pourra pas être appliquée.\n\n"
       "Supprimez le dossier suivant :\n\ndétails"},
      {TraitementsCommun::kEchecRestesCopieDeSecurite,
       "La préparation du dossier a échoué (code d'erreur 20).\nLa mise à jour ne pourra pas être appliquée.\n\n"
       "Supprimez le dossier suivant :\n\ndétails"},
      {TraitementsCommun::kEchecCopieAbsente,
       "La préparation du dossier a échoué (code d'erreur 30).\nLa mise à jour ne pourra pas être appliquée."},
      {TraitementsCommun::kEchecTailleCopie,
       "La préparation du dossier a échoué (code d'erreur 40).\nLa mise à jour ne pourra pas être appliquée."},
      {TraitementsCommun::kEchecCopie,
       "La préparation du dossier a échoué (code d'erreur 50).\nLa mise à jour ne pourra pas être appliquée.\n\n"
       "Détails à propos de l'erreur :\ndétails"},
      {TraitementsCommun::kEchecRenommageCopie,
       "La finition du dossier a échoué (code d'erreur 60).\nLa mise à jour ne pourra pas être appliquée."},
      {TraitementsCommun::kEchecEffacementAncien,
       "La mise à jour a été appliquée, mais l'ancienne version n'a pas pu être supprimée (code d'erreur 70).\n\n"
       "Supprimez le dossier suivant :\n\ndétails"},
      {TraitementsCommun::kEchecRenommageProduit,
       "La finition du dossier a échoué (code d'erreur 80).\nLa mise à jour ne pourra pas être appliquée."},
  };
  for (Texte const& t : textes) {
    EXPECT_EQ(QString(TraitementsCommun::DonneTexteEchec(t.code, UniChaine(QStringLiteral("détails")))),
              QString::fromUtf8(t.texte))
        << t.code;
  }
}

TEST(TraitementsCommun, LinuxAnswers) {
  TraitementsCommun* const dossiers = PrepareDossiers("/opt/Quenor/Calvoria8");
  EXPECT_EQ(QString(dossiers->DonneVersionCalvoria(UniChaine())), QString("0"));
  EXPECT_TRUE(dossiers->PostTraitements(false));
  // The pointer obtained above is not used past this call; asking for the instance again must
  // still give an object.
  TraitementsCommun::Detruis();
  EXPECT_NE(TraitementsCommun::Instance(), nullptr);
}

}  // namespace
