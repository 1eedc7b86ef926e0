// One message-box alert being run: it builds the box with its buttons, chooses the mode in
// which the alert runs, hands the answer to the store and the receiver, and logs it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPushButton>
#include <QWidget>

#include <utility>

#include "DAlerteInfo.h"
#include "DDialogue.h"
#include "StockageReponse.h"
#include "UniChaine.h"

class DMessageBox;

// Owned by its box, which deletes itself when it closes: the object lives exactly as long
// as its box.
class DDialogueAbs {
 public:
  // The store may be null; it is copied, not kept. Creates the application object when the
  // process has none.
  DDialogueAbs(QWidget* parent, DDialogue::DAlerteReceveur const* receveur, DAlerteInfo const& info,
               StockageReponse* stockage, unsigned int boutons, DDialogue::eBoutons defaut,
               DDialogue::eBoutons echappement, UniChaine const& libelle1, UniChaine const& libelle2,
               UniChaine const& libelle3, UniChaine const& libelle4, UniChaine const& libelle5);
  ~DDialogueAbs();
  DDialogueAbs(DDialogueAbs const&) = delete;
  DDialogueAbs& operator=(DDialogueAbs const&) = delete;

  // Runs the alert and answers; the object may be gone when it returns.
  int ExecuteDialogue();
  // Hands the answer to the store (when the box says to remember it, and it is none of
  // Cancel, Close, Help) and to the receiver; answers it unchanged.
  DDialogue::eBoutons ActualiseResultat(DDialogue::eBoutons reponse);
  // The same with the answer of a button, 2 for a null one.
  DDialogue::eBoutons ActualiseResultat(QAbstractButton* bouton);
  // The value of the last pair holding the button; 0 for a null button or one in no pair.
  DDialogue::eBoutons DonneResultatSelonBouton(QAbstractButton* bouton) const;
  // The button of the last pair with that value; null when none.
  QPushButton* DonneBoutonSelonResultat(DDialogue::eBoutons valeur) const;
  // "R\u00e9ponse=" (those very characters), the answer's name, TAB, the description's
  // log text, TAB, the store's log text; line feeds and then carriage returns become TAB.
  UniChaine DonneChaineMessagePourJournalisation(int reponse, DAlerteInfo const& info,
                                                 UniChaine const& texteStockage) const;
  UniChaine DonneChaineMessagePourJournalisation(int reponse) const;
  static UniChaine DonneStyleSheet();
  // The process's application object, created (with Qt's French translation) when there is
  // none. Null when the process has a windowless one, or has none and no display to make one.
  static QApplication* AssureApplication();

 private:
  void AjouteBoutons(unsigned int boutons, UniChaine const* const libelles[]);

  QWidget* parent;
  DDialogue::DAlerteReceveur const* receveur;
  int idMessage;
  DAlerteInfo* info;
  StockageReponse* stockage;
  QList<std::pair<DDialogue::eBoutons, QPushButton*>> tableBoutons;
  DMessageBox* boite;
};
