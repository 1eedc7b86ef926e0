// Tests of the widget half of the general Qt routines: colours, fonts, layouts, children and
// null pointers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "RoutinesGeneralesQtGui.h"

using namespace RoutinesGeneralesQt;

namespace {

struct CasCouleur {
  QColor couleur;
  unsigned int pourcentage;
  QColor attendue;
};

// The last row shows the padding: 16, 15 and 160 give 10, 0f and a0. The transparent white gives
// plain #ffffff, so alpha is left out.
TEST(RoutinesGeneralesQtGui, CouleurVersHtmlEnMinusculesSurDeuxChiffres) {
  struct {
    QColor couleur;
    char const* attendu;
  } const cas[] = {
      {QColor(3, 171, 255), "#03abff"},
      {QColor(0, 0, 0), "#000000"},
      {QColor(255, 255, 255, 0), "#ffffff"},
      {QColor(16, 15, 160), "#100fa0"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(CouleurVersHtml(c.couleur), QString(c.attendu)) << c.attendu;
  }
}

// Alpha is averaged like the other channels: 10 and 11 give 10, and alphas 255 and 0 give 127.
TEST(RoutinesGeneralesQtGui, MelangeCouleursMoyenneTronqueeDeChaqueCanal) {
  struct {
    QColor premiere, seconde, attendue;
  } const cas[] = {
      {QColor(10, 20, 30, 255), QColor(11, 21, 31, 0), QColor(10, 20, 30, 127)},
      {QColor(255, 255, 255), QColor(0, 0, 0), QColor(127, 127, 127)},
      {QColor(100, 0, 3, 40), QColor(100, 255, 4, 40), QColor(100, 127, 3, 40)},
  };
  for (auto const& c : cas) {
    // The comparison covers alpha but the message does not, so a failure on alpha alone prints a
    // colour that looks right.
    EXPECT_EQ(MelangeCouleurs(c.premiere, c.seconde).rgba(), c.attendue.rgba())
        << CouleurVersHtml(c.attendue).toStdString();
  }
}

// Each channel moves towards 255 by the given share of the distance left, truncated, and alpha is
// kept. At 50, 100 gains 77 of its 155 and becomes 177. Any percentage above 100 acts as 100, even
// one too large for a signed int.
TEST(RoutinesGeneralesQtGui, PlusPaleVersLeBlancBorneACent) {
  CasCouleur const cas[] = {
      {QColor(0, 100, 255, 80), 0, QColor(0, 100, 255, 80)},
      {QColor(0, 100, 255, 80), 50, QColor(127, 177, 255, 80)},
      // 155 x 29 / 100 = 44.95: truncated.
      {QColor(100, 200, 250), 29, QColor(144, 215, 251)},
      {QColor(0, 100, 255, 80), 100, QColor(255, 255, 255, 80)},
      {QColor(12, 34, 56, 200), 150, QColor(255, 255, 255, 200)},
      {QColor(12, 34, 56), 4000000000U, QColor(255, 255, 255)},
  };
  for (auto const& c : cas) {
    QColor const resultat = PlusPale(c.couleur, c.pourcentage);
    EXPECT_EQ(resultat.rgba(), c.attendue.rgba()) << c.pourcentage << " " << CouleurVersHtml(resultat).toStdString();
  }
}

// Each channel loses the given share of itself, truncated, and alpha is kept. At 50, 51 loses 25
// and becomes 26. Unlike PlusPale, a percentage above 100 is not capped: the result is an invalid
// colour unless every channel is already 0.
TEST(RoutinesGeneralesQtGui, PlusFonceVersLeNoirInvalideAuDelaDeCent) {
  CasCouleur const cas[] = {
      {QColor(200, 100, 51, 90), 0, QColor(200, 100, 51, 90)},
      // 100 x 29 / 100 is exactly 29, not 28.999...
      {QColor(100, 200, 255), 29, QColor(71, 142, 182)},
      {QColor(200, 100, 51, 90), 50, QColor(100, 50, 26, 90)},
      {QColor(200, 100, 51, 90), 100, QColor(0, 0, 0, 90)},
      // Nothing to darken: every channel stays at 0.
      {QColor(0, 0, 0), 150, QColor(0, 0, 0)},
  };
  for (auto const& c : cas) {
    QColor const resultat = PlusFonce(c.couleur, c.pourcentage);
    // Checked before the channels because an invalid QColor has the same rgba() as opaque black,
    // so the last row could pass by accident.
    ASSERT_TRUE(resultat.isValid()) << c.pourcentage;
    EXPECT_EQ(resultat.rgba(), c.attendue.rgba()) << c.pourcentage << " " << CouleurVersHtml(resultat).toStdString();
  }
  EXPECT_FALSE(PlusFonce(QColor(200, 100, 51), 150).isValid());
  EXPECT_FALSE(PlusFonce(QColor(0, 0, 1), 4000000000U).isValid());
}

TEST(RoutinesGeneralesQtGui, TaillesDePolice) {
  struct {
    int points;
    int pixels;
    int increment;
    // Selects the routine under test: 0 calls AjusteTaillePoliceWidget with increment, any other
    // value calls MetsTaillePoliceWidget.
    unsigned int mise;
    int pointsAttendus;
    int pixelsAttendus;
  } const cas[] = {
      // increment, no size set
      {9, 0, 3, 0, 12, -1},
      {9, 0, -20, 0, 1, -1},
      {9, 0, -9, 0, 1, -1},
      // A font sized in pixels changes its pixel size.
      {0, 14, 2, 0, -1, 16},
      {0, 14, -30, 0, -1, 1},
      // size set
      {9, 0, 0, 17, 17, -1},
      {0, 14, 0, 11, 11, -1},
  };
  for (auto const& c : cas) {
    QWidget widget;
    QFont police("DejaVu Sans");
    // A QFont keeps its size in one unit only and reports -1 for the other, hence the -1 in every
    // row. An adjustment keeps the unit and stops at 1, so 9 - 9 gives 1 and not 0. Setting a size
    // always ends in points, even for a font sized in pixels.
    if (c.pixels > 0) {
      police.setPixelSize(c.pixels);
    } else {
      police.setPointSize(c.points);
    }
    widget.setFont(police);
    if (c.mise != 0) {
      MetsTaillePoliceWidget(&widget, c.mise);
    } else {
      AjusteTaillePoliceWidget(&widget, c.increment);
    }
    EXPECT_EQ(widget.font().pointSize(), c.pointsAttendus) << c.points << "/" << c.pixels << " " << c.increment;
    EXPECT_EQ(widget.font().pixelSize(), c.pixelsAttendus) << c.points << "/" << c.pixels << " " << c.increment;
  }
}

// Most of these calls have no result to compare: reaching the end without a crash is the check.
TEST(RoutinesGeneralesQtGui, PointeursNulsSansEffet) {
  EXPECT_EQ(TrouveComposant(nullptr, "x"), nullptr);
  EnleveMargesDuLayout(nullptr);
  AjusteTaillePoliceWidget(nullptr, 1);
  MetsTaillePoliceWidget(nullptr, 9);
  SimuleClicSurBouton(nullptr, true);
  SimuleClicSurBouton(nullptr, false);
  EXPECT_EQ(EnumereFenMonApplication(nullptr), 0UL);
  QList<QStandardItem*> items;
  QList<QList<QStandardItem*>> lignes;
  DonneParcours(nullptr, eParcoursPrefixe, items);
  DonneParcours(nullptr, eParcoursPrefixe, lignes);
  EXPECT_TRUE(items.isEmpty());
  EXPECT_TRUE(lignes.isEmpty());
}

TEST(RoutinesGeneralesQtGui, EnleveMargesDuLayout) {
  QWidget widget;
  auto* layout = new QHBoxLayout(&widget);
  // Distinct values other than 0, so that the zeros found afterwards can only come from the call.
  layout->setContentsMargins(4, 5, 6, 7);
  layout->setSpacing(8);
  EnleveMargesDuLayout(layout);
  EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  EXPECT_EQ(layout->spacing(), 0);
}

TEST(RoutinesGeneralesQtGui, IconeElevationNulle) {
  EXPECT_TRUE(DonneIconElevationSysteme().isNull());
}

TEST(RoutinesGeneralesQtGui, DessineUniChaineFormateeNeDessineRien) {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::red);
  // The type is only named: any storage stands for a text that is never read.
  alignas(8) char const texte[8] = {};
  DessineUniChaineFormatee(reinterpret_cast<UniChaineFormatee const&>(texte), painter, QRect(0, 0, 40, 20),
                           Qt::AlignLeft, Qt::ElideRight);
  // Checks that the painter's state is left alone as well as the pixels compared below.
  EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
  painter.end();
  QImage blanche(40, 20, QImage::Format_ARGB32);
  blanche.fill(Qt::white);
  EXPECT_EQ(image, blanche);
}

// A tree of widgets: racine > (a > (b, cible#1), cible#2 > (cible#3)), searched by name.
TEST(RoutinesGeneralesQtGui, TrouveComposantEnProfondeurDansLOrdreDesEnfants) {
  QObject racine;
  // A child is appended to its parent's list when it is created, so the order of the calls below
  // is the search order. The parent owns its children, which go with racine.
  auto nomme = [](QObject* parent, char const* nom) {
    auto* objet = new QObject(parent);
    objet->setObjectName(nom);
    return objet;
  };
  QObject* a = nomme(&racine, "a");
  QObject* b = nomme(a, "b");
  QObject* petitFils = nomme(a, "cible");
  QObject* fils = nomme(&racine, "cible");
  QObject* arriere = nomme(b, "profond");
  nomme(fils, "profond");
  EXPECT_EQ(TrouveComposant(&racine, "b"), b);
  // The matching grandchild under an earlier sibling wins over the later sibling.
  EXPECT_EQ(TrouveComposant(&racine, "cible"), petitFils);
  // The first "profond" lies one level deeper than the other but under the earlier branch, so
  // depth does not matter, only the order of the walk.
  EXPECT_EQ(TrouveComposant(&racine, "profond"), arriere);
  // The starting object bears this very name and is still not returned: only its descendants are
  // searched.
  EXPECT_EQ(TrouveComposant(fils, "cible"), nullptr);
  EXPECT_EQ(TrouveComposant(&racine, "Cible"), nullptr);
  EXPECT_EQ(TrouveComposant(&racine, "racine"), nullptr);
}

TEST(RoutinesGeneralesQtGui, ClicAnimeEmetLeSignal) {
  QPushButton bouton("Clic");
  bouton.show();
  QSignalSpy clics(&bouton, &QAbstractButton::clicked);
  // Returns with the button held down. The release and the clicked signal come later, from the
  // event loop that the spy's wait runs.
  SimuleClicSurBouton(&bouton, true);
  EXPECT_TRUE(bouton.isDown());
  ASSERT_TRUE(clics.wait(5000));
  EXPECT_EQ(clics.count(), 1);
  EXPECT_FALSE(bouton.isDown());
}

TEST(RoutinesGeneralesQtGui, ClicSansAnimationNEmetRienEtBoutonInactifLaisse) {
  QPushButton bouton("Clic");
  bouton.show();
  QSignalSpy clics(&bouton, &QAbstractButton::clicked);
  QSignalSpy pressions(&bouton, &QAbstractButton::pressed);
  SimuleClicSurBouton(&bouton, false);
  EXPECT_FALSE(bouton.isDown());
  bouton.setEnabled(false);
  SimuleClicSurBouton(&bouton, true);
  EXPECT_FALSE(bouton.isDown());
  // Leaves time for a delayed click to arrive, so that the zero counts below do not merely come
  // from looking too early.
  QTest::qWait(300);
  EXPECT_EQ(clics.count(), 0);
  EXPECT_EQ(pressions.count(), 0);
}

TEST(RoutinesGeneralesQtGui, EnumereLesFenetresVisiblesDeLApplication) {
  QWidget visible;
  visible.show();
  QWidget cachee;
  // Asking for the identifier creates the native window without showing it. The widget is thus
  // left out for being hidden and not for lacking a window.
  cachee.winId();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&visible));
  auto* enfant = new QPushButton("alien", &visible);
  enfant->show();
  // The value put in beforehand shows that the listing adds to the set and does not clear it.
  QSet<unsigned long> fenetres{42UL};
  unsigned long const premiere = EnumereFenMonApplication(&fenetres);
  EXPECT_NE(premiere, 0UL);
  EXPECT_TRUE(fenetres.contains(premiere));
  EXPECT_TRUE(fenetres.contains(static_cast<unsigned long>(visible.winId())));
  EXPECT_FALSE(fenetres.contains(static_cast<unsigned long>(cachee.winId())));
  EXPECT_FALSE(fenetres.contains(0UL));
  EXPECT_TRUE(fenetres.contains(42UL));
  // Listing does not make the alien child a native window.
  EXPECT_EQ(enfant->internalWinId(), 0U);
  visible.hide();
  QSet<unsigned long> apres;
  EnumereFenMonApplication(&apres);
  EXPECT_FALSE(apres.contains(static_cast<unsigned long>(visible.winId())));
}

// Answers the folder chooser once it is shown: types the folder and presses Return, or
// presses Escape when the folder is empty.
void RepondsAuChoixDeDossier(QString dossier, QString* titreVu, QString* departVu) {
  // Must be called before the chooser opens, since ParcoursLesDossiers does not return until it
  // closes: the timer fires inside the dialog's own event loop. Until a QFileDialog is the active
  // modal widget, the function schedules itself again every 20 ms. The folder is copied into the
  // lambda, but titreVu and departVu are plain pointers and must outlive the answer.
  QTimer::singleShot(20, [=] {
    auto* dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialogue == nullptr) {
      RepondsAuChoixDeDossier(dossier, titreVu, departVu);
      return;
    }
    *titreVu = dialogue->windowTitle();
    *departVu = dialogue->directory().absolutePath();
    if (dossier.isEmpty()) {
      QTest::keyClick(dialogue, Qt::Key_Escape);
      return;
    }
    // This is the object name that Qt gives the name field of its own dialog.
    auto* saisie = dialogue->findChild<QLineEdit*>("fileNameEdit");
    saisie->setText(dossier);
    QTest::keyClick(saisie, Qt::Key_Return);
  });
}

TEST(RoutinesGeneralesQtGui, ParcoursLesDossiersChoisiOuAnnule) {
  // A platform dialog would not offer the widgets that the scheduled answer looks for and types
  // into.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QTemporaryDir racine;
  ASSERT_TRUE(racine.isValid());
  ASSERT_TRUE(QDir(racine.path()).mkpath("départ/choisi"));
  QString const depart = racine.path() + "/départ";
  UniChaine dossier = depart;
  QString titre;
  QString vu;
  RepondsAuChoixDeDossier(depart + "/choisi", &titre, &vu);
  EXPECT_TRUE(ParcoursLesDossiers(nullptr, dossier, UniChaine(QString("Choisir un dossier"))));
  EXPECT_EQ(titre, "Choisir un dossier");
  EXPECT_EQ(vu, depart);
  EXPECT_EQ(QString(dossier), depart + "/choisi");

  // The second choice starts from the folder that the first one stored, and Escape must leave that
  // folder unchanged.
  RepondsAuChoixDeDossier(QString(), &titre, &vu);
  EXPECT_FALSE(ParcoursLesDossiers(nullptr, dossier, UniChaine(QString("Autre"))));
  EXPECT_EQ(titre, "Autre");
  EXPECT_EQ(vu, depart + "/choisi");
  EXPECT_EQ(QString(dossier), depart + "/choisi");
}

// The model: A (A1 (A1a), A2), B, C (C1), with a second column on some rows and a hole.
class ParcoursModele : public testing::Test {
 protected:
  void SetUp() override {
    // Records each item under its text, which must therefore be unique. The model owns the items
    // once they are appended; the hash only points to them.
    auto item = [this](QString nom) {
      auto* cree = new QStandardItem(nom);
      items[nom] = cree;
      return cree;
    };
    QStandardItem* racine = modele.invisibleRootItem();
    racine->appendRow({item("A"), item("A'")});
    racine->appendRow(item("B"));
    // The null cell is the hole that the row listing must skip.
    racine->appendRow({item("C"), nullptr, item("C''")});
    items["A"]->appendRow({item("A1"), item("A1'")});
    items["A"]->appendRow(item("A2"));
    items["A1"]->appendRow(item("A1a"));
    items["C"]->appendRow(item("C1"));
  }

  QStringList Noms(QList<QStandardItem*> const& liste) const {
    QStringList noms;
    for (QStandardItem* i : liste) {
      noms << i->text();
    }
    return noms;
  }

  QStandardItemModel modele;
  QHash<QString, QStandardItem*> items;
};

// The infix order takes the first child's subtree, then the item, then its other children: A with
// A1 and A2 gives A1a A1 A A2. Only the first column is walked, the invisible root is never
// listed, and an unknown order yields nothing.
TEST_F(ParcoursModele, TroisOrdres) {
  struct {
    char const* depart;
    eTypeParcours ordre;
    char const* attendu;
  } const cas[] = {
      {nullptr, eParcoursPrefixe, "A A1 A1a A2 B C C1"},
      {nullptr, eParcoursInfixe, "A1a A1 A A2 B C1 C"},
      {nullptr, eParcoursSuffixe, "A1a A1 A2 A B C1 C"},
      {"A", eParcoursPrefixe, "A A1 A1a A2"},
      {"A", eParcoursInfixe, "A1a A1 A A2"},
      {"A", eParcoursSuffixe, "A1a A1 A2 A"},
      {"B", eParcoursInfixe, "B"},
      {"A1a", eParcoursSuffixe, "A1a"},
      {nullptr, static_cast<eTypeParcours>(3), ""},
      {"A", static_cast<eTypeParcours>(-1), ""},
  };
  for (auto const& c : cas) {
    QStandardItem* depart = c.depart == nullptr ? modele.invisibleRootItem() : items[c.depart];
    // One item is already in the list, to show that the walk appends. It is removed before the
    // comparison.
    QList<QStandardItem*> parcours{items["B"]};
    DonneParcours(depart, c.ordre, parcours);
    parcours.removeFirst();
    EXPECT_EQ(Noms(parcours).join(' '), QString(c.attendu)) << (c.depart ? c.depart : "racine") << " " << c.ordre;
  }
}

TEST_F(ParcoursModele, LignesEntieresSansCellulesVides) {
  QList<QList<QStandardItem*>> lignes;
  DonneParcours(modele.invisibleRootItem(), eParcoursPrefixe, lignes);
  QStringList vues;
  for (auto const& ligne : lignes) {
    vues << Noms(ligne).join(',');
  }
  EXPECT_EQ(vues.join(' '), "A,A' A1,A1' A1a A2 B C,C'' C1");

  QList<QList<QStandardItem*>> seul;
  // Starting from C itself, its row comes last in suffix order, still with its third cell and
  // without the hole.
  DonneParcours(items["C"], eParcoursSuffixe, seul);
  ASSERT_EQ(seul.size(), 2);
  EXPECT_EQ(Noms(seul[1]), QStringList({"C", "C''"}));
}

TEST(RoutinesGeneralesQtGui, ParcoursDUnItemHorsModele) {
  QStandardItem seul("seul");
  QList<QList<QStandardItem*>> lignes;
  DonneParcours(&seul, eParcoursInfixe, lignes);
  ASSERT_EQ(lignes.size(), 1);
  // An item without a model has no row to look up, so its row is just itself.
  EXPECT_EQ(lignes[0], QList<QStandardItem*>({&seul}));
}

}  // namespace
