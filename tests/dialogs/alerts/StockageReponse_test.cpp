// Tests of the remembered answers: stored, read and forgotten, and the check box that keeps
// them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "DAlerte.h"
#include "DMessageBox.h"
#include "OutilsAlertesTest.h"
#include "StockageReponse.h"

using namespace DDialogue;

namespace {

// The file's answers as another reader sees them.
QVariant LuDansLeFichier(QString const& fichier, QString const& guid) {
  QSettings lecteur(fichier, QSettings::IniFormat);
  // An absent key gives an invalid QVariant, which toInt turns into 0, the value expected for an
  // answer that was not kept.
  return lecteur.value("messageMemoire/" + guid);
}

}  // namespace

// The stores are process-wide; each test runs in its own process.
TEST(StockageReponse, EnregistreLitEtOublie) {
  QTemporaryDir dossier;
  QString const fichier = dossier.filePath("reponses.ini");
  // The file lies in a temporary folder, so the user's own settings are not touched.
  StockageReponse::Initialise(kStockeurNePlusMAviser, fichier, QSettings::IniFormat);

  StockageReponse* stockage = StockageReponse::Instance(kStockeurNePlusMAviser, U("{G-1}"));
  EXPECT_TRUE(stockage->DonneAvecCaseACocher());
  EXPECT_FALSE(stockage->UtilisateurADejaRepondu());
  EXPECT_EQ(QString(stockage->DonneMessagePourJournalisation()), QString("GUID: {G-1}\t"));
  stockage->ActualiseReponse(kBoutonOui);
  EXPECT_EQ(stockage->DonneReponseEnregistree(), kBoutonOui);
  // The kind of store appears in the log text once an answer is recorded; before that, the text
  // held the GUID alone.
  EXPECT_EQ(QString(stockage->DonneMessagePourJournalisation()),
            QString("TypeDeStockeur: StockeurNePlusMAviser\tGUID: {G-1}\t"));
  // The same object comes back, now set on "a/b". The next call through stockage therefore writes
  // under "a/b" and leaves the answer of "{G-1}" as it was.
  EXPECT_EQ(StockageReponse::Instance(kStockeurNePlusMAviser, U("a/b")), stockage);
  stockage->ActualiseReponse(kBoutonNon);
  StockageReponse::Instance(kStockeurNePlusMAviser, U("zero"))->ActualiseReponse(0);
  EXPECT_FALSE(stockage->UtilisateurADejaRepondu());

  // An empty GUID reads nothing and writes nothing.
  StockageReponse::Instance(kStockeurNePlusMAviser, UniChaine())->ActualiseReponse(kBoutonOk);
  EXPECT_EQ(stockage->DonneReponseEnregistree(), 0);

  // The copy writes to the same file through its own settings object.
  {
    // The block ends the copy's life before the file is read, and a QSettings writes its pending
    // changes when it is destroyed.
    StockageReponse copie(*StockageReponse::Instance(kStockeurNePlusMAviser, U("copie")));
    copie.ActualiseReponse(kBoutonReessayer);
  }
  EXPECT_EQ(LuDansLeFichier(fichier, "copie").toInt(), kBoutonReessayer);

  // Reinitialise erases the GUID it is given and not the current one: "{G-1}" keeps its answer
  // while "a/b" loses it.
  StockageReponse::Instance(kStockeurNePlusMAviser, U("{G-1}"))->Reinitialise(U("a/b"));
  EXPECT_EQ(StockageReponse::Instance(kStockeurNePlusMAviser, U("{G-1}"))->DonneReponseEnregistree(), kBoutonOui);
  EXPECT_EQ(StockageReponse::Instance(kStockeurNePlusMAviser, U("a/b"))->DonneReponseEnregistree(), 0);

  // This form erases the answer of the current GUID, so Instance must have selected the right one
  // just before.
  StockageReponse::Instance(kStockeurNePlusMAviser, U("{G-1}"))->ReinitialiseSelonGuid();
  EXPECT_EQ(stockage->DonneReponseEnregistree(), 0);

  StockageReponse::Instance(kStockeurNePlusMAviser, U("autre"))->ActualiseReponse(kBoutonOk);
  DAlerteOublieToutesLesReponses(kStockeurNePlusMAviser);
  EXPECT_TRUE(
      QString(StockageReponse::Instance(kStockeurNePlusMAviser, UniChaine())->DonneMessagePourJournalisation()) ==
      "GUID: \t");
  // Forgetting a whole kind also erases "copie", which was written through another object.
  EXPECT_EQ(StockageReponse::Instance(kStockeurNePlusMAviser, U("autre"))->DonneReponseEnregistree(), 0);
  EXPECT_EQ(StockageReponse::Instance(kStockeurNePlusMAviser, U("copie"))->DonneReponseEnregistree(), 0);

  // A kind registered after its instance exists keeps the instance where it was.
  StockageReponse::Initialise(kStockeurNePlusMAviser, dossier.filePath("ailleurs.ini"), QSettings::IniFormat);
  StockageReponse::Instance(kStockeurNePlusMAviser, U("apres"))->ActualiseReponse(kBoutonOk);
  // The file is fixed when the instance is created, so the answer above went to the first file and
  // this one was not even created.
  EXPECT_FALSE(QFile::exists(dossier.filePath("ailleurs.ini")));
}

TEST(StockageReponse, ParDefautSansCaseNiFichier) {
  // This kind works without a call to Initialise.
  StockageReponse* stockage = StockageReponse::Instance(kStockeurParDefaut, U("g"));
  EXPECT_FALSE(stockage->DonneAvecCaseACocher());
  EXPECT_EQ(stockage->DonneType(), kStockeurParDefaut);
  EXPECT_FALSE(stockage->UtilisateurADejaRepondu());
  EXPECT_EQ(QString(stockage->DonneMessagePourJournalisation()), QString("GUID: g\t"));
}

// The check box decides, and Cancel, Close and Help are never remembered.
TEST(DAlerteRappel, CaseACocherEtReponsesRetenues) {
  QTemporaryDir dossier;
  QString const fichier = dossier.filePath("reponses.ini");
  StockageReponse::Initialise(kStockeurNePlusMAviser, fichier, QSettings::IniFormat);
  struct Cas {
    char const* guid;
    bool coche;
    unsigned int boutons;
    char const* texte;
    int reponse;
    int retenue;
  };
  // The first case leaves the box unticked, so its answer is not kept. The next three tick it, but
  // their answers are not of a kind to keep. The last meets both conditions and stores kBoutonOui.
  Cas const cas[] = {
      {"sans-case", false, kBoutonOui | kBoutonNon, "&Oui", kBoutonOui, 0},
      {"annuler", true, kBoutonOui | kBoutonAnnuler, "Annuler", kBoutonAnnuler, 0},
      {"fermer", true, kBoutonOui | kBoutonFermer, "Fermer", kBoutonFermer, 0},
      {"aide", true, kBoutonOui | kBoutonAide, "Aide", kBoutonAide, 0},
      {"oui", true, kBoutonOui | kBoutonNon, "&Oui", kBoutonOui, kBoutonOui},
  };
  for (Cas const& c : cas) {
    // The call is kept in a lambda because the last case makes it twice, with a box and then
    // without.
    auto appel = [&] {
      return DAlerteRappel(nullptr,
                           DAlerteInfo(DAlerteInfo::kDialogueQuestion, U("Encore ?"), U("Explication"), U("Titre")),
                           kStockeurNePlusMAviser, U(c.guid), c.boutons, kBoutonOui, kBoutonNon, UniChaine(),
                           UniChaine(), UniChaine(), UniChaine(), UniChaine(), nullptr);
    };
    int reponse = RepondPendant(
        [&](DMessageBox* boite) {
          auto* caseACocher = boite->findChild<QCheckBox*>("NePlusMAviser");
          ASSERT_NE(caseACocher, nullptr);
          EXPECT_EQ(caseACocher->text(), QString("Ne plus afficher ce dialogue"));
          EXPECT_FALSE(caseACocher->isChecked());
          EXPECT_EQ(boite->checkBox(), caseACocher);
          // A line break is added after the explanation; an empty explanation stays empty, as
          // ExplicationVide checks.
          EXPECT_EQ(boite->informativeText(), QString("Explication\n"));
          // The box must be ticked before the click, since the click ends the dialog.
          caseACocher->setChecked(c.coche);
          QPushButton* bouton = BoutonDeTexte(boite, QString::fromUtf8(c.texte));
          ASSERT_NE(bouton, nullptr) << c.texte;
          bouton->click();
        },
        appel);
    EXPECT_EQ(reponse, c.reponse) << c.guid;
    EXPECT_EQ(LuDansLeFichier(fichier, c.guid).toInt(), c.retenue) << c.guid;
    // The second call is made without RepondPendant: nothing would answer a box, so its return
    // already shows that the stored answer was used.
    if (c.retenue != 0) {
      // Answered again at once, without a box.
      EXPECT_EQ(appel(), c.retenue);
      QCoreApplication::processEvents();
      EXPECT_EQ(CompteBoitesVisibles(), 0);
    }
  }
}

TEST(DMessageBoxAvecCaseACocher, ExplicationVide) {
  RepondPendant(
      [](DMessageBox* boite) {
        // Adding the line break here would leave an empty line in the box.
        EXPECT_EQ(boite->informativeText(), QString());
        QTest::keyClick(boite, Qt::Key_Return);
      },
      [] {
        return DAlerteRappel(nullptr,
                             DAlerteInfo(DAlerteInfo::kDialogueQuestion, U("Encore ?"), UniChaine(), UniChaine()),
                             kStockeurNePlusMAviser, U("vide"), kBoutonOk, kBoutonOk, kBoutonOk, UniChaine(),
                             UniChaine(), UniChaine(), UniChaine(), UniChaine(), nullptr);
      });
}
