// The preparation before the confirmation, in this process: the leftovers of an earlier
// update removed, removals that fail after their retries, the product folders that are
// refused, and the recovery of an interrupted swap; the alerts are read as they are shown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ControleurMiseAJour.h"
#include "Crc32Quenor.h"
#include "OutilsApplicationTest.h"
#include "OutilsTestsNoyau.h"
#include "PausesCompteesTest.h"
#include "TraitementsCommun.h"
#include "UniChaine.h"

using namespace outils_application;

namespace {

QString const kTemporaire = QStringLiteral("Calvoria8.MiseAJour_Temporaire");
QString const kCopie = QStringLiteral("Calvoria8.MiseAJour_CopieDeSecurite");
using pauses_comptees::kPause;
using pauses_comptees::kPausesRegle;

struct Alerte {
  QString texte;
  QMessageBox::Icon icone;
};

// Runs the call while every message box it shows is read and then closed by its first
// button; answers the alerts in order.
template <typename Appel>
QList<Alerte> AlertesPendant(Appel appel) {
  QList<Alerte> alertes;
  QTimer sondage;
  QObject::connect(&sondage, &QTimer::timeout, [&] {
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
      auto* boite = qobject_cast<QMessageBox*>(fenetre);
      if (boite != nullptr && boite->isVisible() && !boite->buttons().isEmpty()) {
        alertes.append({boite->text(), boite->icon()});
        boite->buttons().value(0)->click();
        return;
      }
    }
  });
  sondage.start(10);
  appel();
  return alertes;
}

// The same while the file dialogs it shows are answered, in turn, with these files typed
// into their file name field. A dialog left without an answer would wait for ever, and
// cancelling it ends the process with status 0: the test program stops there instead.
template <typename Appel>
QList<Alerte> AlertesEtDialoguesPendant(QStringList choix, Appel appel) {
  QTimer sondage;
  QObject::connect(&sondage, &QTimer::timeout, [&] {
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
      auto* dialogue = qobject_cast<QFileDialog*>(fenetre);
      if (dialogue == nullptr || !dialogue->isVisible()) {
        continue;
      }
      auto* nom = dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (choix.isEmpty() || nom == nullptr) {
        std::fprintf(stderr, "a file dialog more than the test answers\n");
        std::abort();
      }
      nom->setText(choix.takeFirst());
      QMetaObject::invokeMethod(dialogue, "accept");
      return;
    }
  });
  sondage.start(10);
  return AlertesPendant(appel);
}

// The texts as an alert shows them: apostrophes become typographic ones.
QString CommeMontre(QString texte) {
  return texte.replace('\'', QChar(0x2019));
}

QString const kIntrouvable = CommeMontre(QString(TraitementsCommun::DonneTexteDossierIntrouvable()));

// Keeps the folder from being removed, even by root, until the end of the test.
class Immuable {
 public:
  explicit Immuable(QString const& dossier) : dossier(dossier) {
    pose = QProcess::execute("chattr", {"+i", dossier}) == 0;
  }
  ~Immuable() { Leve(); }
  void Leve() {
    if (pose) {
      QProcess::execute("chattr", {"-i", dossier});
      pose = false;
    }
  }
  Immuable(Immuable const&) = delete;
  Immuable& operator=(Immuable const&) = delete;
  bool EstPose() const { return pose; }

 private:
  QString dossier;
  bool pose = false;
};

class PreparationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(racine.isValid());
    TraitementsCommun::Detruis();
    for (QString const fichier : {"Quenor/Calvoria8/Programmes64/Calvoria8", "Quenor/Calvoria8/LISEZMOI.txt"}) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(Chemin(fichier)).path()));
      EcrisFichier(Chemin(fichier), "contenu\n");
    }
    EcrisFichier(Chemin("maison/.calvoria/8.0/calvoria.conf"),
                 "[Installation]\nDossierCalvoria=" + produit.toUtf8() + "\n");
    maison.emplace("HOME", Chemin("maison").toUtf8());
  }
  void TearDown() override { TraitementsCommun::Detruis(); }

  QString Chemin(QString const& relatif) const { return racine.filePath(relatif); }

  // A leftover of an earlier update beside the product, with a file in it.
  void CreeReste(QString const& nom) const {
    ASSERT_TRUE(QDir().mkpath(Chemin("Quenor/" + nom + "/Programmes64")));
    EcrisFichier(Chemin("Quenor/" + nom + "/Programmes64/Calvoria8"), "ancien\n");
  }

  bool Prepare(QList<Alerte>& alertes) {
    bool pret = false;
    alertes = AlertesPendant([&] { pret = TraitementsCommun::Instance()->PreTraitements(0, "", "", 0, nullptr); });
    return pret;
  }

  QTemporaryDir racine;
  QString const produit = racine.filePath("Quenor/Calvoria8");
  std::optional<OutilsTestsNoyau::VariableTemporaire> maison;
};

TEST_F(PreparationTest, SansResteLeProduitEstPretSansAlerte) {
  QList<Alerte> alertes;
  EXPECT_TRUE(Prepare(alertes));
  EXPECT_TRUE(alertes.isEmpty());
  TraitementsCommun const* const dossiers = TraitementsCommun::Instance();
  EXPECT_EQ(QString(dossiers->repertoireCalvoria), produit);
  EXPECT_EQ(QString(dossiers->cheminExecutable), produit + "/Programmes64");
  EXPECT_EQ(QString(dossiers->repertoireTemporaire), Chemin("Quenor/") + kTemporaire);
  EXPECT_EQ(QString(dossiers->repertoireCopieDeSecurite), Chemin("Quenor/") + kCopie);
}

TEST_F(PreparationTest, LesRestesDUneMiseAJourPrecedenteSontEnleves) {
  CreeReste(kTemporaire);
  CreeReste(kCopie);
  std::vector<std::string> const avant = DecritArbre(produit);
  QList<Alerte> alertes;
  EXPECT_TRUE(Prepare(alertes));
  EXPECT_TRUE(alertes.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Chemin("Quenor/") + kTemporaire));
  EXPECT_FALSE(QFileInfo::exists(Chemin("Quenor/") + kCopie));
  EXPECT_EQ(DecritArbre(produit), avant);
}

// The alerts around the file dialog, read in this process: the first tells where the
// program lies by default, the second follows a file of another name.
TEST_F(PreparationTest, LeDialogueEstPrecedeDeSonInviteEtSuiviDeLErreur) {
  EcrisFichier(Chemin("maison/.calvoria/8.0/calvoria.conf"),
               "[Installation]\nDossierCalvoria=" + Chemin("Quenor").toUtf8() + "\n");
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  QList<Alerte> const alertes =
      AlertesEtDialoguesPendant({produit + "/LISEZMOI.txt", produit + "/Programmes64/Calvoria8"},
                                [&] { dossiers->TrouverOuDemanderRepertoireCalvoria(); });
  // The first alert suggests the programs folder of the build's own word size, the error
  // alert the 64-bit one in both builds.
  QString const suggestion = QStringLiteral("\n\nEmplacement Suggéré: /opt/Quenor/Calvoria8/Programmes64/Calvoria8");
  QString const suggestionPremiere =
      sizeof(void*) == 4 ? QStringLiteral("\n\nEmplacement Suggéré: /opt/Quenor/Calvoria8/Programmes32/Calvoria8")
                         : suggestion;
  ASSERT_EQ(alertes.size(), 2);
  EXPECT_EQ(alertes[0].texte,
            CommeMontre(QStringLiteral("Veuillez indiquer l'emplacement de l'exécutable de Calvoria (Calvoria8).") +
                        suggestionPremiere));
  EXPECT_EQ(alertes[0].icone, QMessageBox::Information);
  EXPECT_EQ(alertes[1].texte, CommeMontre(QStringLiteral("Vous n'avez pas indiqué l'emplacement du fichier. Veuillez "
                                                         "indiquer l'emplacement de l'exécutable de Calvoria.") +
                                          suggestion));
  EXPECT_EQ(alertes[1].icone, QMessageBox::Critical);
  EXPECT_EQ(QString(dossiers->repertoireCalvoria), produit);
  EXPECT_EQ(QString(dossiers->cheminExecutable), produit + "/Programmes64/Calvoria8");
}

struct CasEntree {
  char const* nom;
  QString reste;
  // What stands there: a link to this target ("@" for the test's folder), else a file.
  char const* cible;
};

class EntreeTest : public PreparationTest, public testing::WithParamInterface<CasEntree> {};

// Whatever stands at a sibling path goes, a link as a link (its target stays), even one that
// leads nowhere: the working copy is then made at a free path.
TEST_P(EntreeTest, UneEntreeALaPlaceDUnResteEstEnlevee) {
  CasEntree const& cas = GetParam();
  EcrisFichier(Chemin("dehors/sentinelle"), "intact");
  QString const reste = Chemin("Quenor/") + cas.reste;
  if (cas.cible == nullptr) {
    EcrisFichier(reste, "un fichier\n");
  } else {
    CreeLien(QString::fromUtf8(cas.cible).replace('@', racine.path()), reste);
  }
  std::vector<std::string> const avant = DecritArbre(produit);
  QList<Alerte> alertes;
  EXPECT_TRUE(Prepare(alertes));
  EXPECT_TRUE(alertes.isEmpty());
  EXPECT_FALSE(EntreePresente(reste));
  EXPECT_EQ(LisFichier(Chemin("dehors/sentinelle")), "intact");
  EXPECT_EQ(DecritArbre(produit), avant);
}

INSTANTIATE_TEST_SUITE_P(Entrees, EntreeTest,
                         testing::Values(CasEntree{"lien_pendant_copie_de_travail", kTemporaire, "@/absent"},
                                         CasEntree{"lien_pendant_copie_de_securite", kCopie, "@/absent"},
                                         CasEntree{"lien_vers_un_dossier_exterieur", kTemporaire, "@/dehors"},
                                         CasEntree{"fichier_copie_de_securite", kCopie, nullptr}),
                         [](testing::TestParamInfo<CasEntree> const& info) { return std::string(info.param.nom); });

struct CasBlocage {
  char const* nom;
  QStringList restes;
  QString bloque;
  TraitementsCommun::eEchecDossier code;
};

class BlocageTest : public PreparationTest, public testing::WithParamInterface<CasBlocage> {};

// After its six tries, a second apart, the removal gives up with its alert; the product is
// untouched.
TEST_P(BlocageTest, UnResteQuiResisteDonneSonAlerte) {
  CasBlocage const& cas = GetParam();
  for (QString const& reste : cas.restes) {
    CreeReste(reste);
  }
  Immuable const verrou(Chemin("Quenor/") + cas.bloque);
  if (!verrou.EstPose()) {
    GTEST_SKIP() << "chattr +i is refused on this file system";
  }
  std::vector<std::string> const avant = DecritArbre(produit);
  QList<Alerte> alertes;
  pauses_comptees::Remets();
  EXPECT_FALSE(Prepare(alertes));
  EXPECT_EQ(pauses_comptees::DonnePauses(), QList<int>(kPausesRegle, kPause));
  ASSERT_EQ(alertes.size(), 1);
  // The alert names the folder that resists.
  EXPECT_EQ(
      alertes[0].texte,
      CommeMontre(QString(TraitementsCommun::DonneTexteEchec(cas.code, UniChaine(Chemin("Quenor/") + cas.bloque)))));
  EXPECT_EQ(alertes[0].icone, QMessageBox::Critical);
  EXPECT_TRUE(alertes[0].texte.contains(QStringLiteral("(code d’erreur %1)").arg(cas.code)));
  EXPECT_TRUE(QFileInfo::exists(Chemin("Quenor/") + cas.bloque));
  EXPECT_EQ(DecritArbre(produit), avant);
}

// The sixth try is made: a leftover that gives way just before it is removed.
TEST_P(BlocageTest, UnResteQuiCedeAuDernierEssaiEstEnleve) {
  CasBlocage const& cas = GetParam();
  for (QString const& reste : cas.restes) {
    CreeReste(reste);
  }
  Immuable verrou(Chemin("Quenor/") + cas.bloque);
  if (!verrou.EstPose()) {
    GTEST_SKIP() << "chattr +i is refused on this file system";
  }
  pauses_comptees::Remets();
  pauses_comptees::MetsAChaquePause([&verrou](int numero) {
    if (numero == kPausesRegle) {
      verrou.Leve();
    }
  });
  QList<Alerte> alertes;
  EXPECT_TRUE(Prepare(alertes));
  pauses_comptees::Remets();
  EXPECT_TRUE(alertes.isEmpty());
  for (QString const& reste : cas.restes) {
    EXPECT_FALSE(EntreePresente(Chemin("Quenor/") + reste)) << reste.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocages, BlocageTest,
    testing::Values(
        CasBlocage{"copie_de_travail", {kTemporaire, kCopie}, kTemporaire, TraitementsCommun::kEchecRestesTemporaire},
        CasBlocage{"copie_de_securite", {kCopie}, kCopie, TraitementsCommun::kEchecRestesCopieDeSecurite}),
    [](testing::TestParamInfo<CasBlocage> const& info) { return std::string(info.param.nom); });

struct CasRefus {
  char const* nom;
  // The program's path as the search would have set it; "@" stands for the test's folder.
  char const* programme;
};

class RefusTest : public PreparationTest, public testing::WithParamInterface<CasRefus> {};

// A product folder that the preparation and the swap would lose is refused with the alert
// of a product not found, and nothing is removed.
TEST_P(RefusTest, UnDossierProduitInutilisableEstRefuse) {
  CreeReste(kTemporaire);
  CreeReste(kCopie);
  EcrisFichier(Chemin("Quenor/fichier"), "pas un dossier\n");
  ASSERT_TRUE(QFile::link(Chemin("Quenor/") + kTemporaire, Chemin("Quenor/lien")));
  std::vector<std::string> const avant = DecritArbre(racine.path());
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  // A folder already set makes the search take the program's path as it is.
  dossiers->repertoireCalvoria = UniChaine(produit);
  dossiers->cheminExecutable = UniChaine(QString::fromUtf8(GetParam().programme).replace('@', racine.path()));
  QList<Alerte> alertes;
  EXPECT_FALSE(Prepare(alertes));
  ASSERT_EQ(alertes.size(), 1);
  EXPECT_EQ(alertes[0].texte, kIntrouvable);
  EXPECT_EQ(alertes[0].icone, QMessageBox::Critical);
  EXPECT_EQ(DecritArbre(racine.path()), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Refus, RefusTest,
    testing::Values(CasRefus{"vide", "/Calvoria8"}, CasRefus{"racine", "/tmp/../Programmes64/Calvoria8"},
                    CasRefus{"absent", "@/Quenor/absent/Programmes64/Calvoria8"},
                    CasRefus{"fichier", "@/Quenor/fichier/Programmes64/Calvoria8"},
                    CasRefus{"copie_de_travail", "@/Quenor/Calvoria8.MiseAJour_Temporaire/Programmes64/Calvoria8"},
                    CasRefus{"copie_de_securite",
                             "@/Quenor/Calvoria8.MiseAJour_CopieDeSecurite/Programmes64/Calvoria8"},
                    CasRefus{"lien_vers_la_copie_de_travail", "@/Quenor/lien/Programmes64/Calvoria8"}),
    [](testing::TestParamInfo<CasRefus> const& info) { return std::string(info.param.nom); });

// An update whose actions, once applied, leave the product as the fixture makes it: a file and
// a folder deleted, a file patched, a folder and a file created.
class DejaAppliqueeTest : public PreparationTest {
 protected:
  using Action = ControleurMiseAJour::Action;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PreparationTest::SetUp());
    ASSERT_TRUE(QDir().mkpath(produit + "/Vide"));
    EcrisFichier(produit + "/Donnees/Menu/Quenor-Calvoria8-Binaire.desktop", kModele);
    QFile::remove(kEntree);
    controleur = RemetsControleur();
    Ajoute(Action::kDetruitFichier, "ancien.txt", {});
    Ajoute(Action::kDetruitRepertoire, "vieux/", {});
    Ajoute(Action::kDifference, "LISEZMOI.txt", "contenu\n");
    Ajoute(Action::kCreeRepertoire, "Vide/", {});
    Ajoute(Action::kCreeFichier, "Donnees/Menu/Quenor-Calvoria8-Binaire.desktop", kModele);
  }

  void Ajoute(Action::eActions type, char const* nom, QByteArray const& contenu) {
    quint32 const crc =
        quint32(crc32(0, reinterpret_cast<unsigned char const*>(contenu.constData()), unsigned(contenu.size())));
    controleur->AjouteAction(type, UniChaine(QString::fromUtf8(nom)), 0, 0, 0, int(contenu.size()), 0, int(crc), 0, 0);
  }

  bool PrepareAvecMiseAJour(QList<Alerte>& alertes) {
    bool pret = false;
    alertes = AlertesPendant([&] { pret = TraitementsCommun::Instance()->PreTraitements(0, "", "", 0, controleur); });
    return pret;
  }

  static constexpr char kModele[] = "Exec=%1/calvoria\n";
  QString const kEntree = QStringLiteral("/usr/share/applications/Quenor-Calvoria8-Binaire.desktop");
  ControleurMiseAJour* controleur = nullptr;
};

// Said before the confirmation; the leftovers go and the menus come from the product.
TEST_F(DejaAppliqueeTest, EstAnnonceeEtFinitLaPreparation) {
  CreeReste(kTemporaire);
  std::vector<std::string> const avant = DecritArbre(produit);
  QList<Alerte> alertes;
  EXPECT_FALSE(PrepareAvecMiseAJour(alertes));
  ASSERT_EQ(alertes.size(), 1);
  EXPECT_EQ(alertes[0].texte,
            QStringLiteral("La version de Calvoria installée sur le disque dur est maintenant à jour."));
  EXPECT_EQ(alertes[0].icone, QMessageBox::Information);
  EXPECT_TRUE(TraitementsCommun::Instance()->EstProduitAJour());
  EXPECT_FALSE(EntreePresente(Chemin("Quenor/") + kTemporaire));
  EXPECT_EQ(LisFichier(kEntree), "Exec=" + produit.toUtf8() + "/Donnees/Menu/calvoria\n");
  EXPECT_EQ(DecritArbre(produit), avant);
}

enum class eEntree { kAbsente, kFichier, kDossier, kTube, kLien, kSansAction };

struct CasEtat {
  char const* nom;
  char const* chemin;  // below the product folder
  eEntree entree;
};

class EtatNonFinalTest : public DejaAppliqueeTest, public testing::WithParamInterface<CasEtat> {};

// One target that is not in its final state is enough for an ordinary run; a pipe there
// neither blocks nor counts as the file.
TEST_P(EtatNonFinalTest, LaPreparationSuitSonCours) {
  CasEtat const& cas = GetParam();
  QString const cible = produit + "/" + cas.chemin;
  QByteArray const octets = QFile::encodeName(cible);
  if (cas.entree != eEntree::kSansAction) {
    QFile::remove(cible);
    QDir(cible).removeRecursively();
  }
  switch (cas.entree) {
    case eEntree::kFichier:
      // The size of the final contents, not their CRC-32.
      EcrisFichier(cible, "CONTENU\n");
      break;
    case eEntree::kDossier:
      ASSERT_TRUE(QDir().mkpath(cible));
      break;
    case eEntree::kTube:
      ASSERT_EQ(::mkfifo(octets.constData(), 0644), 0);
      break;
    case eEntree::kLien:
      EcrisFichier(Chemin("dehors/final"), "contenu\n");
      CreeLien(Chemin("dehors/final"), cible);
      break;
    case eEntree::kSansAction:
      controleur->actions.clear();
      break;
    case eEntree::kAbsente:
      break;
  }
  QList<Alerte> alertes;
  EXPECT_TRUE(PrepareAvecMiseAJour(alertes));
  EXPECT_TRUE(alertes.isEmpty());
  EXPECT_FALSE(TraitementsCommun::Instance()->EstProduitAJour());
  EXPECT_FALSE(QFile::exists(kEntree));
}

INSTANTIATE_TEST_SUITE_P(Etats, EtatNonFinalTest,
                         testing::Values(CasEtat{"fichier_a_supprimer_present", "ancien.txt", eEntree::kFichier},
                                         CasEtat{"dossier_a_supprimer_present", "vieux", eEntree::kDossier},
                                         CasEtat{"fichier_patche_autre_contenu", "LISEZMOI.txt", eEntree::kFichier},
                                         CasEtat{"fichier_patche_tube", "LISEZMOI.txt", eEntree::kTube},
                                         CasEtat{"fichier_patche_lien", "LISEZMOI.txt", eEntree::kLien},
                                         CasEtat{"dossier_a_creer_absent", "Vide", eEntree::kAbsente},
                                         CasEtat{"fichier_a_creer_absent",
                                                 "Donnees/Menu/Quenor-Calvoria8-Binaire.desktop", eEntree::kAbsente},
                                         CasEtat{"sans_action", "", eEntree::kSansAction}),
                         [](testing::TestParamInfo<CasEtat> const& info) { return std::string(info.param.nom); });

// A folder-handling object for which no installed product answers, as after a swap
// interrupted between its two renames on another platform.
class TraitementsSansVersion : public TraitementsCommun {
 public:
  bool PreTraitements(int, char const*, char const*, long long, ControleurMiseAJour*) override { return false; }
  bool PostTraitements(bool termine) override {
    postTraitements.append(termine);
    return true;
  }
  UniChaine DonneVersionCalvoria(UniChaine const&) const override { return UniChaine(); }
  QList<bool> postTraitements;
};

class SansVersionTest : public PreparationTest {
 protected:
  // Runs the preparation on the product's folders; answers its alerts, pret its answer.
  QList<Alerte> Prepare() {
    dossiers.repertoireCalvoria = UniChaine(produit);
    dossiers.CalculeLesRepertoires();
    return AlertesPendant([&] { pret = dossiers.PrepareLesRepertoires(nullptr, nullptr, nullptr); });
  }

  TraitementsSansVersion dossiers;
  bool pret = true;
};

TEST_F(SansVersionTest, LaBasculeInterrompueEstTerminee) {
  CreeReste(kTemporaire);
  ASSERT_TRUE(QDir().rename(produit, Chemin("Quenor/") + kCopie));
  QList<Alerte> const alertes = Prepare();
  EXPECT_FALSE(pret);
  ASSERT_EQ(alertes.size(), 1);
  EXPECT_EQ(alertes[0].texte,
            QStringLiteral("La version de Calvoria installée sur le disque dur est maintenant à jour."));
  EXPECT_EQ(alertes[0].icone, QMessageBox::Information);
  EXPECT_EQ(dossiers.postTraitements, QList<bool>{true});
  // The working copy took the product folder's name, and the backup is gone.
  EXPECT_TRUE(QFileInfo::exists(produit + "/Programmes64/Calvoria8"));
  EXPECT_FALSE(QFileInfo::exists(produit + "/LISEZMOI.txt"));
  EXPECT_FALSE(QFileInfo::exists(Chemin("Quenor/") + kTemporaire));
  EXPECT_FALSE(QFileInfo::exists(Chemin("Quenor/") + kCopie));
}

TEST_F(SansVersionTest, SansLesDeuxRestesLeDossierEstIntrouvable) {
  CreeReste(kTemporaire);
  QList<Alerte> const alertes = Prepare();
  EXPECT_FALSE(pret);
  ASSERT_EQ(alertes.size(), 1);
  EXPECT_EQ(alertes[0].texte, kIntrouvable);
  EXPECT_EQ(alertes[0].icone, QMessageBox::Critical);
  EXPECT_TRUE(dossiers.postTraitements.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(Chemin("Quenor/") + kTemporaire));
}

}  // namespace
