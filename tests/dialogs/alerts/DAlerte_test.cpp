// Tests of the alert entry points and message boxes: icons, buttons and their answers, labels,
// texts and when nothing is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <thread>

#include "DAlerte.h"
#include "DAlerteEphemere.h"
#include "DDialogueAbs.h"
#include "DMessageBox.h"
#include "OutilsAlertesTest.h"

using namespace DDialogue;

namespace {

// How a test answers a box.
enum class Geste { Entree, Echap, Fermeture };

// Return goes to the default button and Escape to the escape button; Fermeture closes the window
// without a key, as its title bar would. A box has to be answered one way or another, since a
// blocking DAlerte call returns only then.
void Fais(DMessageBox* boite, Geste geste) {
  switch (geste) {
    case Geste::Entree:
      QTest::keyClick(boite, Qt::Key_Return);
      break;
    case Geste::Echap:
      QTest::keyClick(boite, Qt::Key_Escape);
      break;
    case Geste::Fermeture:
      boite->close();
      break;
  }
}

// Used in failure messages, to tell which gesture of a loop went wrong.
char const* NomGeste(Geste geste) {
  return geste == Geste::Entree ? "Entree" : geste == Geste::Echap ? "Echap" : "Fermeture";
}

DAlerteInfo Confirmation() {
  return DAlerteInfo(DAlerteInfo::kDialogueQuestion, QString::fromUtf8("Voulez-vous appliquer la mise à jour ?"),
                     QString::fromUtf8("Calvoria 8.1\n\nDossier : /opt/Calvoria"),
                     QString::fromUtf8("Mise à jour de Calvoria"));
}

// The form without labels: two buttons in one mask, Continuer as the default and Annuler for
// Escape. It takes no argument, so that it can be handed to RepondPendant as it is.
int DemandeConfirmation() {
  return DAlerte(nullptr, Confirmation(), kBoutonContinuer | kBoutonAnnuler, kBoutonContinuer, kBoutonAnnuler, nullptr);
}

}  // namespace

// The updater's confirmation: "Continuer" and Qt's Cancel, in French.
TEST(DAlerte, ConfirmationDeLaMiseAJour) {
  struct Cas {
    Geste geste;
    int attendue;
  };
  // Return must give the default button's value; Escape and closing must both give the escape
  // button's.
  for (Cas const& cas : {Cas{Geste::Entree, kBoutonContinuer}, Cas{Geste::Echap, kBoutonAnnuler},
                         Cas{Geste::Fermeture, kBoutonAnnuler}}) {
    // The second callable raises the alert and blocks in it; the first is handed the box
    // meanwhile, checks it and answers it. The result is what the alert call returned.
    int reponse = RepondPendant(
        [&](DMessageBox* boite) {
          EXPECT_EQ(boite->windowTitle(), QString::fromUtf8("Mise à jour de Calvoria"));
          EXPECT_EQ(boite->icon(), QMessageBox::Question);
          EXPECT_EQ(boite->text(), QString::fromUtf8("Voulez-vous appliquer la mise à jour ?"));
          EXPECT_EQ(boite->informativeText(), QString::fromUtf8("Calvoria 8.1\n\nDossier : /opt/Calvoria"));
          // The alert has no parent, so the box blocks the whole application rather than one
          // window.
          EXPECT_EQ(boite->windowModality(), Qt::ApplicationModal);
          ASSERT_EQ(boite->buttons().size(), 2);
          QPushButton* continuer = BoutonDeTexte(boite, "Continuer");
          QPushButton* annuler = BoutonDeTexte(boite, "Annuler");
          ASSERT_NE(continuer, nullptr);
          ASSERT_NE(annuler, nullptr);
          // Continuer is not one of Qt's standard buttons, so it is recognised by its role;
          // Annuler is one and is recognised by its Qt code.
          EXPECT_EQ(boite->buttonRole(continuer), QMessageBox::AcceptRole);
          EXPECT_EQ(boite->standardButton(annuler), QMessageBox::Cancel);
          EXPECT_EQ(boite->defaultButton(), continuer);
          EXPECT_EQ(boite->escapeButton(), annuler);
          EXPECT_FALSE(boite->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
          // Without this a box that is the last window to close could make Qt quit the
          // application.
          EXPECT_FALSE(boite->testAttribute(Qt::WA_QuitOnClose));
          EXPECT_FALSE(boite->windowIcon().isNull());
          Fais(boite, cas.geste);
        },
        DemandeConfirmation);
    EXPECT_EQ(reponse, cas.attendue) << NomGeste(cas.geste);
    // Lets the events that the box left behind run before the visible boxes are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(CompteBoitesVisibles(), 0);
  }
}

// The single button is both the default and the escape button, so the three gestures must all give
// kBoutonOk.
TEST(DAlerte, DeuxArgumentsUnSeulBoutonOk) {
  for (Geste geste : {Geste::Entree, Geste::Echap, Geste::Fermeture}) {
    int reponse = RepondPendant(
        [&](DMessageBox* boite) {
          EXPECT_EQ(boite->icon(), QMessageBox::Information);
          ASSERT_EQ(boite->buttons().size(), 1);
          QAbstractButton* ok = boite->buttons().first();
          EXPECT_EQ(boite->standardButton(ok), QMessageBox::Ok);
          EXPECT_EQ(boite->defaultButton(), ok);
          EXPECT_EQ(boite->escapeButton(), ok);
          Fais(boite, geste);
        },
        [] {
          return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueInformation, QString::fromUtf8("Terminé."),
                                              UniChaine(), UniChaine()));
        });
    EXPECT_EQ(reponse, kBoutonOk) << NomGeste(geste);
  }
}

TEST(DAlerte, IconeSelonLeType) {
  struct Cas {
    DAlerteInfo::eTypeDialogue type;
    QMessageBox::Icon icone;
  };
  // The two Attention types share the warning icon, and the undetermined type has none.
  Cas const cas[] = {{DAlerteInfo::kDialogueIndetermine, QMessageBox::NoIcon},
                     {DAlerteInfo::kDialogueQuestion, QMessageBox::Question},
                     {DAlerteInfo::kDialogueInformation, QMessageBox::Information},
                     {DAlerteInfo::kDialogueAttention, QMessageBox::Warning},
                     {DAlerteInfo::kDialogueAlerte, QMessageBox::Critical},
                     {DAlerteInfo::kDialogueAttentionBis, QMessageBox::Warning}};
  for (Cas const& c : cas) {
    QMessageBox::Icon vue = QMessageBox::NoIcon;
    RepondPendant(
        [&](DMessageBox* boite) {
          // Copied out while the box exists; the comparison is made once the alert has returned.
          vue = boite->icon();
          Fais(boite, Geste::Entree);
        },
        [&] { return DAlerte(nullptr, DAlerteInfo(c.type, U("Message"), UniChaine(), UniChaine())); });
    EXPECT_EQ(vue, c.icone) << c.type;
  }
}

// Each button answers its own value, not Qt's code, and they come in ascending order.
TEST(DAlerte, ChaqueBoutonRepondSaValeur) {
  // Nine flags are set but only seven buttons are expected: the two reserved ones make no button.
  unsigned int const boutons = kBoutonOk | kBoutonOui | kBoutonNon | kBoutonReessayer | kBoutonContinuer |
                               kBoutonEssayer | kBoutonLibelle1 | kBoutonReserve1 | kBoutonReserve2;
  struct Cas {
    char const* texte;
    int valeur;
  };
  // The ampersand that marks a shortcut letter is part of a button's text, so the search text must
  // contain it.
  Cas const cas[] = {{"OK", kBoutonOk},
                     {"&Oui", kBoutonOui},
                     {"&Non", kBoutonNon},
                     {"Réessayer", kBoutonReessayer},
                     {"Continuer", kBoutonContinuer},
                     {"Essayer", kBoutonEssayer},
                     {"Premier", kBoutonLibelle1}};
  // One box is raised per button, because a click ends the box.
  for (Cas const& c : cas) {
    int reponse = RepondPendant(
        [&](DMessageBox* boite) {
          EXPECT_EQ(boite->buttons().size(), 7);
          QPushButton* bouton = BoutonDeTexte(boite, QString::fromUtf8(c.texte));
          ASSERT_NE(bouton, nullptr) << c.texte;
          bouton->click();
        },
        [&] {
          // The escape button named here, kBoutonAnnuler, is not in the mask; it does not matter,
          // since each box is answered by a click. Only the first label is filled, for
          // kBoutonLibelle1.
          return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueQuestion, U("Choix"), UniChaine(), UniChaine()),
                         boutons, kBoutonOk, kBoutonAnnuler, U("Premier"), UniChaine(), UniChaine(), UniChaine(),
                         UniChaine(), nullptr);
        });
    EXPECT_EQ(reponse, c.valeur) << c.texte;
  }
}

// kBoutonLibelle1 is asked for with an empty label, so it makes no button and only kBoutonLibelle2
// is left. The default and escape arguments both name the absent button, so the box has neither.
TEST(DAlerte, LibellesVidesEtDefautQuiNeNommeRien) {
  int reponse = RepondPendant(
      [&](DMessageBox* boite) {
        ASSERT_EQ(boite->buttons().size(), 1);
        EXPECT_EQ(boite->buttons().first()->text(), QString::fromUtf8("Deuxième"));
        EXPECT_EQ(boite->defaultButton(), nullptr);
        EXPECT_EQ(boite->escapeButton(), nullptr);
        // No named escape button: closing answers Cancel.
        boite->close();
      },
      [] {
        return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueQuestion, U("Choix"), UniChaine(), UniChaine()),
                       kBoutonLibelle1 | kBoutonLibelle2, kBoutonLibelle1, kBoutonLibelle1, UniChaine(), U("Deuxième"),
                       UniChaine(), UniChaine(), UniChaine(), nullptr);
      });
  // The answer is Cancel although the box has no such button, so a caller must expect this value
  // even when it did not ask for it.
  EXPECT_EQ(reponse, kBoutonAnnuler);
}

// Qt adds an Ok button of its own to a box without buttons; it belongs to no pair.
TEST(DAlerte, SansBoutonLeOkDeQtRepondZero) {
  int reponse = RepondPendant(
      [&](DMessageBox* boite) {
        ASSERT_EQ(boite->buttons().size(), 1);
        boite->buttons().first()->click();
      },
      [] {
        return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueAttention, U("Rien"), UniChaine(), UniChaine()), 0,
                       kAucunBouton, kAucunBouton, nullptr);
      });
  // The click on Qt's button gives 0 and not kBoutonOk. 0 is also the answer of an alert that
  // shows nothing, so the two cannot be told apart by the caller.
  EXPECT_EQ(reponse, 0);
}

TEST(DAlerte, MessageVideNeMontreRien) {
  // One type for each kind of window: message box, transient alert and busy dialog. Explanation
  // and title are filled in, so that the empty message alone decides.
  for (auto type :
       {DAlerteInfo::kDialogueInformation, DAlerteInfo::kDialogueAlerteFugitive, DAlerteInfo::kDialogueOccupay}) {
    EXPECT_EQ(DAlerte(nullptr, DAlerteInfo(type, UniChaine(), U("Explication"), U("Titre"))), 0);
  }
  // A window whose display had been put off to the event loop would appear here, before the
  // checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() || CompteBoitesVisibles() == 0);
  EXPECT_EQ(DAlerteEphemere::DonneSingleton(), nullptr);
  // Looks at windows of every class, since the busy dialog is neither a message box nor the
  // singleton.
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(fenetre->isVisible()) << fenetre->metaObject()->className();
  }
}

TEST(DAlerte, HorsDuThreadGraphiqueRienNiAucuneFenetre) {
  // allWidgets also lists hidden widgets, so one that was created but never shown would change the
  // count.
  int const avant = QApplication::allWidgets().size();
  for (auto type :
       {DAlerteInfo::kDialogueInformation, DAlerteInfo::kDialogueAlerteFugitive, DAlerteInfo::kDialogueOccupay}) {
    // Starts at a value other than the expected 0, so that the check proves the call has answered.
    int reponse = -1;
    std::thread autre(
        [&] { reponse = DAlerte(nullptr, DAlerteInfo(type, U("Message"), U("Explication"), U("Titre"))); });
    // join blocks the graphical thread without running its events, so the call must answer by
    // itself; one that waited for the graphical thread would never return.
    autre.join();
    EXPECT_EQ(reponse, 0) << type;
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::allWidgets().size(), avant);
}

TEST(DMessageBox, TitreDuParentQuandIlEstParDefaut) {
  QWidget parent;
  parent.setWindowTitle(QString::fromUtf8("Fenêtre parente"));
  parent.show();
  struct Cas {
    QWidget* parent;
    UniChaine titre;
    QString attendu;
  };
  // The default title is read from an alert with an empty title rather than written out, so the
  // test does not depend on its wording.
  UniChaine const titreParDefaut =
      DAlerteInfo(DAlerteInfo::kDialogueAlerte, U("m"), UniChaine(), UniChaine()).DonneTitreFenetre();
  // An empty title gives way to the parent's; a chosen title wins over the parent's; without a
  // parent the default title stays.
  Cas const cas[] = {{&parent, UniChaine(), QString::fromUtf8("Fenêtre parente")},
                     {&parent, U("Titre choisi"), "Titre choisi"},
                     {nullptr, UniChaine(), titreParDefaut}};
  for (Cas const& c : cas) {
    QString vu;
    // Neither case expects NonModal, so the check fails if the box was never looked at.
    Qt::WindowModality modalite = Qt::NonModal;
    RepondPendant(
        [&](DMessageBox* boite) {
          vu = boite->windowTitle();
          modalite = boite->windowModality();
          Fais(boite, Geste::Entree);
        },
        [&] { return DAlerte(c.parent, DAlerteInfo(DAlerteInfo::kDialogueAlerte, U("m"), UniChaine(), c.titre)); });
    EXPECT_EQ(vu, c.attendu);
    // With a parent the box blocks only that parent's window; without one, the whole application.
    EXPECT_EQ(modalite, c.parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  }
}

// Texts from an update file are shown as they are written, and no label opens a link.
TEST(DMessageBox, TextesBrutsSansLiens) {
  // The message holds a tag and a bare ampersand, the explanation a link and a hidden comment: as
  // rich text each would be altered or vanish.
  QString const message = "<b>Calvoria</b> & co";
  QString const explication = QString::fromUtf8("<a href=\"http://exemple.invalid/\">lien</a><!-- caché -->");
  RepondPendant(
      [&](DMessageBox* boite) {
        // These are the names Qt itself gives to the two labels inside a QMessageBox; the style
        // sheet selects on the first of them too.
        auto* principal = boite->findChild<QLabel*>("qt_msgbox_label");
        auto* informatif = boite->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_NE(principal, nullptr);
        ASSERT_NE(informatif, nullptr);
        // The format must be set explicitly: by default a QLabel guesses it from the text and
        // would render the tags.
        EXPECT_EQ(principal->textFormat(), Qt::PlainText);
        EXPECT_EQ(informatif->textFormat(), Qt::PlainText);
        EXPECT_FALSE(informatif->openExternalLinks());
        EXPECT_FALSE(principal->openExternalLinks());
        EXPECT_EQ(informatif->text(), explication);
        Fais(boite, Geste::Entree);
      },
      [&] { return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueQuestion, message, explication, U("T"))); });
}

TEST(DMessageBox, FeuilleDeStyle) {
  QString const feuille = DDialogueAbs::DonneStyleSheet();
  // The sheet is pinned by its length and its two ends, so a change in its middle that alters the
  // length shows here as well. The tabs count: eight before a selector, nine before a property.
  EXPECT_EQ(feuille.size(), 266);
  EXPECT_TRUE(feuille.startsWith(QString(8, '\t') + "QLabel#qt_msgbox_label{" + QString(9, '\t') + "color: #003399;"));
  EXPECT_TRUE(feuille.endsWith("padding-left: 12px;" + QString(8, '\t') + "}" + QString(8, '\t')));
  QString vue;
  RepondPendant(
      [&](DMessageBox* boite) {
        vue = boite->styleSheet();
        Fais(boite, Geste::Entree);
      },
      [] { return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueAlerte, U("m"), UniChaine(), UniChaine())); });
  // The box must carry exactly the shared sheet, with nothing added to it.
  EXPECT_EQ(vue, feuille);
}

namespace {

// Records the answers it is handed.
class ReceveurTest : public DAlerteReceveur {
 public:
  // Fills the inherited fields, which DAlerte then reads through the base class to choose the
  // modality and whether to block.
  ReceveurTest(int id, unsigned char modalite, bool forceApplication, bool nonModal) {
    idMessage = id;
    modaliteFenetre = modalite;
    forceModaliteApplication = forceApplication;
    affichageNonModal = nonModal;
  }
  // Adds one entry to each list per call, so the lists stay in step and their length tells how
  // often an answer was delivered.
  void TraiteReponse(int id, eBoutons reponse) const override {
    ids.append(id);
    reponses.append(reponse);
  }
  // mutable, because TraiteReponse is const in the base class and has to record all the same.
  mutable QList<int> ids;
  mutable QList<int> reponses;
};

}  // namespace

TEST(DAlerteReceveur, ValeursInitiales) {
  // Defines only TraiteReponse, so that everything else checked here is the base class's own
  // behaviour.
  struct Minimal : DAlerteReceveur {
    void TraiteReponse(int, eBoutons) const override {}
  } receveur;
  EXPECT_EQ(receveur.DonneIdMessage(), -1);
  EXPECT_EQ(receveur.DonneModalite(), Qt::WindowModal);
  EXPECT_FALSE(receveur.EstModaliteApplicationForcee());
  EXPECT_FALSE(receveur.EstAffichageNonModal());
  DAlerteInfo info;
  // -1 means that the receiver gives no answer in place of the box: ReceveurTest leaves these two
  // methods alone, and its alerts still show one.
  EXPECT_EQ(receveur.TraiteDAlerte(info), -1);
  EXPECT_EQ(receveur.TraiteDAlerteRappel(info, U("x")), -1);
}

TEST(DAlerteReceveur, ModaliteEtReponse) {
  struct Cas {
    unsigned char modalite;
    bool force;
    Qt::WindowModality attendue;
  };
  // In the first case the forced application modality wins over NonModal, so the call blocks; in
  // the others the receiver's own modality is used.
  for (Cas const& c : {Cas{Qt::NonModal, true, Qt::ApplicationModal}, Cas{Qt::WindowModal, false, Qt::WindowModal},
                       Cas{Qt::ApplicationModal, false, Qt::ApplicationModal}}) {
    ReceveurTest receveur(42, c.modalite, c.force, false);
    Qt::WindowModality vue = Qt::NonModal;
    int reponse = RepondPendant(
        [&](DMessageBox* boite) {
          vue = boite->windowModality();
          Fais(boite, Geste::Echap);
        },
        [&] {
          return DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueQuestion, U("m"), UniChaine(), UniChaine()),
                         kBoutonOui | kBoutonNon, kBoutonOui, kBoutonNon, &receveur);
        });
    EXPECT_EQ(vue, c.attendue);
    // The answer goes both ways: it is returned to the caller and handed to the receiver, exactly
    // once, with the receiver's identifier.
    EXPECT_EQ(reponse, kBoutonNon);
    EXPECT_EQ(receveur.ids, QList<int>{42});
    EXPECT_EQ(receveur.reponses, QList<int>{kBoutonNon});
  }
}

// Shown without blocking: the call answers 0, and the click reaches the receiver later.
TEST(DAlerteReceveur, NonModalRepondPlusTard) {
  // Two ways lead to a call that does not block: the NonModal modality with the flag unset, or the
  // WindowModal one with affichageNonModal set.
  for (unsigned char modalite :
       {static_cast<unsigned char>(Qt::NonModal), static_cast<unsigned char>(Qt::WindowModal)}) {
    // The receiver has to outlive the box's answer, which comes after DAlerte has returned.
    ReceveurTest receveur(7, modalite, false, modalite != Qt::NonModal);
    // Called directly, without RepondPendant, since nothing blocks here.
    int reponse = DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueQuestion, U("m"), UniChaine(), UniChaine()),
                          kBoutonOui | kBoutonNon, kBoutonOui, kBoutonNon, &receveur);
    EXPECT_EQ(reponse, 0);
    ASSERT_EQ(CompteBoitesVisibles(), 1);
    EXPECT_TRUE(receveur.reponses.isEmpty());
    DMessageBox* boite = nullptr;
    // The call gives back only 0, so the box has to be looked for among the top-level windows.
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<DMessageBox*>(fenetre); b != nullptr && b->isVisible()) {
        boite = b;
      }
    }
    // The box deletes itself after its answer, so it is watched through a QPointer rather than the
    // plain pointer.
    QPointer<DMessageBox> gardien(boite);
    BoutonDeTexte(boite, "&Oui")->click();
    // The answer reaches the receiver within the click itself; only the deletion of the box waits
    // for the event loop.
    EXPECT_EQ(receveur.reponses, QList<int>{kBoutonOui});
    EXPECT_EQ(receveur.ids, QList<int>{7});
    QTRY_VERIFY(gardien.isNull());
  }
}

// The log text of an answered alert keeps the escaped letters as they stand.
TEST(DDialogueAbs, TexteDeJournal) {
  DAlerteInfo info(DAlerteInfo::kDialogueQuestion, U("Ligne 1\nLigne 2"), U("Expl\r\nsuite"), U("Titre"));
  // Built directly and never shown: the log text needs only the object and the alert's texts.
  auto* dialogue = new DDialogueAbs(nullptr, nullptr, info, nullptr, kBoutonOk, kBoutonOk, kBoutonOk, UniChaine(),
                                    UniChaine(), UniChaine(), UniChaine(), UniChaine());
  struct Cas {
    int reponse;
    char const* nom;
  };
  // Five buttons are logged by name; a value without a name, such as kBoutonContinuer, is logged
  // as its decimal number, 16384.
  Cas const cas[] = {{kBoutonOk, "Ok"},
                     {kBoutonAnnuler, "Annuler"},
                     {kBoutonOui, "Oui"},
                     {kBoutonNon, "Non"},
                     {kBoutonReessayer, "R\\u00e9essayer"},
                     {kBoutonContinuer, "16384"},
                     {0, "0"}};
  for (Cas const& c : cas) {
    QString attendue =
        QString("R\\u00e9ponse=") + c.nom + "\t" + QString(info.DonneMessagePourJournalisation()) + "\tGUID: g\n\t";
    // Each line break character becomes a tab of its own, so that an entry stays on one line: the
    // final "g\n\t" reads as g and two tabs, and a "\r\n" pair would give two.
    attendue.replace('\n', '\t').replace('\r', '\t');
    EXPECT_EQ(QString(dialogue->DonneChaineMessagePourJournalisation(c.reponse, info, U("GUID: g\n\t"))), attendue)
        << c.nom;
  }
  // The short form takes the answer alone and uses the texts the object was built with; 1 is
  // kBoutonOk.
  EXPECT_TRUE(QString(dialogue->DonneChaineMessagePourJournalisation(1)).startsWith("R\\u00e9ponse=Ok\t"));
  // The box owns the run object.
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    // topLevelWidgets returns a list of its own, so deleting a box while walking through it does
    // not disturb the loop. The box was never answered, so it has to be deleted here.
    if (qobject_cast<DMessageBox*>(fenetre) != nullptr) {
      delete fenetre;
    }
  }
}

// An error alert shows its codes after the explanation, with one Ok button.
TEST(DAlerteErreur, ExplicationAvecSesCodes) {
  // The codes 30 and 7 are passed apart from the explanation, and the info object joins them to
  // it.
  DAlerteInfoErreur info(DAlerteInfo::kDialogueAlerte, U("Échec"), U("La copie a échoué."), 30, U("Erreur"), 7);
  int reponse = RepondPendant(
      [&](DMessageBox* boite) {
        // Compared with the info object's own text, so that the wording of the codes is not fixed
        // here; the next check only asks for the explanation first, then a blank line.
        EXPECT_EQ(boite->informativeText(), QString(info.DonneExplication()));
        EXPECT_TRUE(boite->informativeText().startsWith(QString::fromUtf8("La copie a échoué.\n\n")));
        EXPECT_EQ(boite->icon(), QMessageBox::Critical);
        EXPECT_EQ(boite->buttons().size(), 1);
        // Escape answers Ok, the only button there is.
        Fais(boite, Geste::Echap);
      },
      [&] { return DAlerteErreur(nullptr, info); });
  EXPECT_EQ(reponse, kBoutonOk);
}
