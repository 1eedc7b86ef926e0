// DDialogueAbs: one message-box alert run, its buttons and mode, its answer stored, handed to
// the receiver and logged.
#include "DDialogueAbs.h"

#include <QTranslator>

#include "BoiteNoire.h"
#include "DMessageBox.h"
#include "InstallationSilencieuse.h"
#include "RoutinesGeneralesGuiLinuxX11.h"

namespace {

// A Qt resource path, read when AssureApplication creates the application; if it cannot be loaded,
// Qt's own button texts stay in use.
char const* const kTraductionQt = ":/fichiers/qt_fr.qm";
constexpr QStringView kPlateformeX11 = u"xcb";
constexpr int kNombreLibelles = 5;

// The standard buttons, in the order in which they are added.
struct BoutonStandard {
  DDialogue::eBoutons valeur;
  QMessageBox::StandardButton bouton;
};
constexpr BoutonStandard kBoutonsStandard[] = {
    {DDialogue::kBoutonOk, QMessageBox::Ok},
    {DDialogue::kBoutonAnnuler, QMessageBox::Cancel},
    {DDialogue::kBoutonAppliquer, QMessageBox::Apply},
    {DDialogue::kBoutonFermer, QMessageBox::Close},
    {DDialogue::kBoutonEnregistrer, QMessageBox::Save},
    {DDialogue::kBoutonToutEnregistrer, QMessageBox::SaveAll},
    {DDialogue::kBoutonAide, QMessageBox::Help},
    {DDialogue::kBoutonOui, QMessageBox::Yes},
    {DDialogue::kBoutonOuiPourTout, QMessageBox::YesToAll},
    {DDialogue::kBoutonNon, QMessageBox::No},
    {DDialogue::kBoutonNonPourTout, QMessageBox::NoToAll},
    {DDialogue::kBoutonReessayer, QMessageBox::Retry},
    {DDialogue::kBoutonIgnorer, QMessageBox::Ignore},
};
// Entry i goes with libelles[i] in AjouteBoutons. The values are listed because they are not
// consecutive bits: 0x20000 lies between the first and the second, so a shift by i would give
// wrong ones.
constexpr DDialogue::eBoutons kBoutonsLibelles[kNombreLibelles] = {
    DDialogue::kBoutonLibelle1, DDialogue::kBoutonLibelle2, DDialogue::kBoutonLibelle3, DDialogue::kBoutonLibelle4,
    DDialogue::kBoutonLibelle5};
// Never remembered: they do not answer the question.
constexpr unsigned int kReponsesJamaisStockees =
    DDialogue::kBoutonAnnuler | DDialogue::kBoutonFermer | DDialogue::kBoutonAide;

// Qt's X11 platform ends the process when it finds no display; the platform is that one
// unless the environment names another, which Qt then tries.
bool PlateformePeutDemarrer() {
  // The variable may list several platforms separated by semicolons, each with options after a
  // colon. One entry other than xcb is enough: "xcb;wayland" answers true at its second entry.
  // Unset or naming xcb alone, it leaves the decision to the display test.
  QString const plateformes = qEnvironmentVariable("QT_QPA_PLATFORM");
  for (QStringView const plateforme : QStringView(plateformes).split(u';', Qt::SkipEmptyParts)) {
    // Without a colon indexOf gives -1, and left(-1) keeps the whole entry.
    if (plateforme.left(plateforme.indexOf(u':')) != kPlateformeX11) {
      return true;
    }
  }
  return RoutinesGeneralesGuiLinux::X11::AffichageDisponible();
}

// For literals holding Windows-1252 bytes, such as \xe9 for an e acute. A hexadecimal escape takes
// in every hexadecimal digit after it, so the next character must not be one.
UniChaine Cp1252(char const* texte) {
  return UniChaine(texte, UniChaine::kCodageWinLatin1);
}

UniChaine DonneNomReponse(int reponse) {
  switch (reponse) {
    case DDialogue::kBoutonOk:
      return Cp1252("Ok");
    case DDialogue::kBoutonAnnuler:
      return Cp1252("Annuler");
    case DDialogue::kBoutonOui:
      return Cp1252("Oui");
    case DDialogue::kBoutonNon:
      return Cp1252("Non");
    case DDialogue::kBoutonReessayer:
      return Cp1252("R\\u00e9essayer");
    default:
      // Other answers are logged by number: Fermer is turned into text from 8, and the 0 of an
      // alert that does not block from 0.
      return UniChaine::DepuisNombre(reponse);
  }
}

// A free function, not a method, so that ExecuteDialogue can still build its line when the box has
// taken the object with it.
UniChaine DonneLigneJournal(int reponse, DAlerteInfo const& info, UniChaine const& texteStockage) {
  UniChaine texte = Cp1252("R\\u00e9ponse=");
  texte += DonneNomReponse(reponse);
  texte += Cp1252("\t");
  texte += info.DonneMessagePourJournalisation();
  texte += Cp1252("\t");
  texte += texteStockage;
  // Messages may span several lines, and an entry must stay on one. A carriage return followed by
  // a line feed becomes two tabs.
  texte.Remplace(static_cast<unsigned short>('\n'), static_cast<unsigned short>('\t'));
  texte.Remplace(static_cast<unsigned short>('\r'), static_cast<unsigned short>('\t'));
  return texte;
}

}  // namespace

DDialogueAbs::DDialogueAbs(QWidget* parent, DDialogue::DAlerteReceveur const* receveur, DAlerteInfo const& info,
                           StockageReponse* stockage, unsigned int boutons, DDialogue::eBoutons defaut,
                           DDialogue::eBoutons echappement, UniChaine const& libelle1, UniChaine const& libelle2,
                           UniChaine const& libelle3, UniChaine const& libelle4, UniChaine const& libelle5)
    : parent(parent),
      receveur(receveur),
      idMessage(receveur != nullptr ? receveur->DonneIdMessage() : -1),
      info(new DAlerteInfo(info)),
      stockage(stockage != nullptr ? new StockageReponse(*stockage) : nullptr),
      boite(nullptr) {
  // No widget can be built before the application object, so this precedes the box. Coming from
  // DAlerteInterne the object already exists and nothing changes.
  AssureApplication();
  if (this->stockage != nullptr && this->stockage->DonneAvecCaseACocher()) {
    boite = new DMessageBoxAvecCaseACocher(this, parent, info);
  } else {
    boite = new DMessageBox(this, parent, info);
  }
  boite->setAttribute(Qt::WA_DeleteOnClose);

  if (receveur != nullptr) {
    boite->setWindowModality(receveur->EstModaliteApplicationForcee() ? Qt::ApplicationModal
                                                                      : receveur->DonneModalite());
  } else {
    // Window modality blocks only the windows above the box, so without a parent it would block
    // nothing; the whole application is blocked instead.
    boite->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  }
  boite->setWindowFlags(boite->windowFlags() & ~Qt::WindowContextHelpButtonHint);

  UniChaine const* const libelles[kNombreLibelles] = {&libelle1, &libelle2, &libelle3, &libelle4, &libelle5};
  // Must precede the loop below, which finds the default and escape buttons in the table filled
  // here. A value whose button was not added, or 0, matches no pair and leaves the box's own
  // choice.
  AjouteBoutons(boutons, libelles);
  for (auto const& [valeur, bouton] : tableBoutons) {
    if (valeur == defaut) {
      boite->setDefaultButton(bouton);
    }
    if (valeur == echappement) {
      boite->setEscapeButton(bouton);
    }
  }
}

// Frees the copies made by the constructor. The box is left alone, since it is the owner and is
// itself being destroyed; the receiver belongs to the caller.
DDialogueAbs::~DDialogueAbs() {
  delete stockage;
  delete info;
}

// Adds a button for each known bit and records the pair, through which clicks are later turned
// into answers. With 0x280 the table gets Oui (0x80), then Non (0x200).
void DDialogueAbs::AjouteBoutons(unsigned int boutons, UniChaine const* const libelles[]) {
  for (BoutonStandard const& standard : kBoutonsStandard) {
    if ((boutons & standard.valeur) != 0) {
      tableBoutons.append({standard.valeur, boite->addButton(standard.bouton)});
    }
  }
  // QMessageBox has no standard button for this one or the next, so they carry fixed texts that
  // Qt's translation does not touch.
  if ((boutons & DDialogue::kBoutonContinuer) != 0) {
    tableBoutons.append(
        {DDialogue::kBoutonContinuer, boite->addButton(QString::fromLatin1("Continuer"), QMessageBox::AcceptRole)});
  }
  if ((boutons & DDialogue::kBoutonEssayer) != 0) {
    tableBoutons.append(
        {DDialogue::kBoutonEssayer, boite->addButton(QString::fromLatin1("Essayer"), QMessageBox::ActionRole)});
  }
  for (int i = 0; i < kNombreLibelles; ++i) {
    // The bit alone is not enough: a label left empty drops its button, which then cannot be
    // default or escape either.
    if ((boutons & kBoutonsLibelles[i]) != 0 && !libelles[i]->EstVide()) {
      tableBoutons.append({kBoutonsLibelles[i], boite->addButton(*libelles[i], QMessageBox::ActionRole)});
    }
  }
}

int DDialogueAbs::ExecuteDialogue() {
  // The box, and this object with it, may be deleted while the alert runs: everything
  // needed afterwards is copied first, and nothing of the object is read after the run.
  DMessageBox* const boiteCourante = boite;
  bool const modale = boiteCourante->windowModality() != Qt::NonModal;
  DAlerteInfo const copieInfo(*info);
  UniChaine const texteStockage = stockage != nullptr ? stockage->DonneMessagePourJournalisation() : UniChaine();
  // The receiver can ask not to block even when the box is modal. Either this or a non-modal box
  // leads to show() below.
  bool const nonModalDemande = receveur != nullptr && receveur->EstAffichageNonModal();
  InstallationSilencieuse* const silence = InstallationSilencieuse::Instance();
  bool const silencieux = silence != nullptr && silence->EstSilencieux();

  // Stays 0 when the box is shown without blocking: the function then returns, and logs, before
  // the user has answered.
  int reponse = 0;
  UniChaine statut;
  bool const dejaRepondu = stockage != nullptr && stockage->UtilisateurADejaRepondu();
  // A remembered answer wins over silent mode, whose own answer comes from the button the box
  // names without being shown.
  if (dejaRepondu || silencieux) {
    if (dejaRepondu) {
      reponse = stockage->DonneReponseEnregistree();
      statut = Cp1252("Dialogue d\xe9j\xe0 r\xe9pondu.");
    } else {
      reponse = DonneResultatSelonBouton(boiteCourante->DonneReponseSansAfficher());
      statut = Cp1252("Dialogue silencieux.");
    }
    // The receiver is told here too, as after a click. This must come before the box is closed,
    // because it reads the box and the store.
    ActualiseResultat(static_cast<DDialogue::eBoutons>(reponse));
    UniChaine const ligne = DonneLigneJournal(reponse, copieInfo, texteStockage);
    // Closed unseen: the box deletes itself at the next turn of the event loop.
    boiteCourante->Ferme(static_cast<DDialogue::eBoutons>(reponse));
    // Tests the instance, not the mode: an alert already answered is reported here even when
    // silent mode is off.
    if (silence != nullptr) {
      silence->JournaliseDialogueSilencieux(ligne);
    }
  } else if (modale && !nonModalDemande) {
    statut = Cp1252("Dialogue modal.");
    // The box writes the answer into this local variable, which is valid only because exec()
    // returns after the box has closed. The branch below must not pass it, as the function would
    // have ended by then.
    boiteCourante->MetsDestinationReponse(&reponse);
    boiteCourante->exec();
  } else {
    statut = Cp1252("Dialogue non modal.");
    boiteCourante->show();
  }

  JournalAbs* const boiteNoire = PreteBoiteNoire();
  if (boiteNoire != nullptr && boiteNoire->journaliseDialogues) {
    // The status and the line are joined without a separator. The store's text was taken before
    // the run, so it does not reflect an answer given in this box.
    boiteNoire->AjouteEntree(statut + DonneLigneJournal(reponse, copieInfo, texteStockage), true, true);
  }
  return reponse;
}

DDialogue::eBoutons DDialogueAbs::ActualiseResultat(DDialogue::eBoutons reponse) {
  // The mask is 0x4A (0x2, 0x8 and 0x40): Annuler gives 0x2 and is not stored, Non (0x200) gives 0
  // and can be. The receiver below gets both.
  if (stockage != nullptr && boite->DonneSiOnStockeReponse() && (reponse & kReponsesJamaisStockees) == 0) {
    stockage->ActualiseReponse(static_cast<int>(reponse));
  }
  if (receveur != nullptr) {
    receveur->TraiteReponse(idMessage, reponse);
  }
  return reponse;
}

DDialogue::eBoutons DDialogueAbs::ActualiseResultat(QAbstractButton* bouton) {
  // Null is tested first because DonneResultatSelonBouton would turn it into 0 instead of Annuler.
  return ActualiseResultat(bouton == nullptr ? DDialogue::kBoutonAnnuler : DonneResultatSelonBouton(bouton));
}

DDialogue::eBoutons DDialogueAbs::DonneResultatSelonBouton(QAbstractButton* bouton) const {
  DDialogue::eBoutons resultat = DDialogue::kAucunBouton;
  if (bouton == nullptr) {
    return resultat;
  }
  for (auto const& [valeur, candidat] : tableBoutons) {
    // Compares the pointers, not the texts, so two buttons with the same label keep distinct
    // answers.
    if (candidat == bouton) {
      resultat = valeur;
    }
  }
  return resultat;
}

QPushButton* DDialogueAbs::DonneBoutonSelonResultat(DDialogue::eBoutons valeur) const {
  QPushButton* resultat = nullptr;
  for (auto const& [candidate, bouton] : tableBoutons) {
    if (candidate == valeur) {
      resultat = bouton;
    }
  }
  return resultat;
}

UniChaine DDialogueAbs::DonneChaineMessagePourJournalisation(int reponse, DAlerteInfo const& info,
                                                             UniChaine const& texteStockage) const {
  return DonneLigneJournal(reponse, info, texteStockage);
}

UniChaine DDialogueAbs::DonneChaineMessagePourJournalisation(int reponse) const {
  return DonneLigneJournal(reponse, *info,
                           stockage != nullptr ? stockage->DonneMessagePourJournalisation() : UniChaine());
}

UniChaine DDialogueAbs::DonneStyleSheet() {
  // The first two selectors use the object names Qt gives to a message box's text and informative
  // text; the third needs a check box named exactly NePlusMAviser.
  return Cp1252(
      "\t\t\t\t\t\t\t\tQLabel#qt_msgbox_label{"
      "\t\t\t\t\t\t\t\t\tcolor: #003399;"
      "\t\t\t\t\t\t\t\t\tfont-size: 11pt;"
      "\t\t\t\t\t\t\t\t}"
      "\t\t\t\t\t\t\t\tQLabel#qt_msgbox_informativelabel{"
      "\t\t\t\t\t\t\t\t\tfont-size: 9pt;"
      "\t\t\t\t\t\t\t\t\t}"
      "\t\t\t\t\t\t\t\tQCheckBox#NePlusMAviser{"
      "\t\t\t\t\t\t\t\t\tfont-size: 9pt;"
      "\t\t\t\t\t\t\t\t\tpadding-left: 12px;"
      "\t\t\t\t\t\t\t\t}"
      "\t\t\t\t\t\t\t\t");
}

QApplication* DDialogueAbs::AssureApplication() {
  if (QCoreApplication::instance() == nullptr) {
    if (!PlateformePeutDemarrer()) {
      return nullptr;
    }
    // Qt keeps the argument count and vector for the application's whole life.
    static int nombreArguments = 1;
    static char argumentVide[] = "";
    static char* arguments[] = {argumentVide, nullptr};
    new QApplication(nombreArguments, arguments);
    // Installing a translator does not hand over its ownership, and it must live as long as it is
    // in use, so it is deleted only when loading fails.
    auto* traducteur = new QTranslator();
    if (traducteur->load(kTraductionQt)) {
      QCoreApplication::installTranslator(traducteur);
    } else {
      delete traducteur;
    }
  }
  // The cast gives null for a QCoreApplication without windows, which DAlerteInterne takes as a
  // reason to show nothing.
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}
