// TraitementsCommun: the process-wide object that knows the product folder and its two
// sibling folders, makes the working copy and swaps it in place of the product folder.
#pragma once

#include <sys/types.h>

#include <QByteArray>

#include <functional>

#include "Descripteur.h"
#include "ResultatMiseAJour.h"
#include "UniChaine.h"

class ControleurMiseAJour;

class TraitementsCommun {
 public:
  // Names of the two sibling folders, the only names the removals touch in the parent.
  static constexpr char kNomTemporaire[] = "Calvoria8.MiseAJour_Temporaire";
  static constexpr char kNomCopieDeSecurite[] = "Calvoria8.MiseAJour_CopieDeSecurite";
  // The retry rule of the folder steps: so many tries, a pause after each failed one but the last.
  static constexpr int kNombreEssais = 6;
  static constexpr int kPauseEntreEssais = 1000;
  // The folder failures, each with its numbered text (DonneTexteEchec).
  enum eEchecDossier : int {
    kEchecRestesTemporaire = 10,       // a leftover working copy resists its removal
    kEchecRestesCopieDeSecurite = 20,  // a leftover backup resists its removal
    kEchecCopieAbsente = 30,           // the copy ended, but the working copy's name holds another entry
    kEchecTailleCopie = 40,            // the working copy's total size differs from the product folder's
    kEchecCopie = 50,                  // the working copy cannot be made or filled
    kEchecRenommageCopie = 60,         // the working copy cannot take the product folder's name
    kEchecEffacementAncien = 70,       // the previous version resists its removal; the update is in place
    kEchecRenommageProduit = 80        // the product folder cannot be exchanged or moved to the backup
  };

  // Creates the Linux object on the first call.
  static TraitementsCommun* Instance();
  // Deletes the object, if any; the next Instance() creates a new one.
  static void Detruis();
  virtual ~TraitementsCommun() = default;
  TraitementsCommun(TraitementsCommun const&) = delete;
  TraitementsCommun& operator=(TraitementsCommun const&) = delete;

  // GUI thread, before the confirmation: finds the product folder, derives the siblings and
  // removes the leftovers of an earlier update.
  virtual bool PreTraitements(int indicateur, char const* versionSource, char const* versionDestination,
                              long long reserveEntete, ControleurMiseAJour* controleur) = 0;
  virtual bool PostTraitements(bool reussi) = 0;
  // The version of the installed product whose program is given; empty when none answers.
  virtual UniChaine DonneVersionCalvoria(UniChaine const& cheminProgramme) const = 0;
  // Run each time the product folder has been set.
  virtual void VerifieRepertoireCalvoriaNomLong();

  // GUI thread: finds the product folder from its program, asking the user for the program
  // when it is not where the installation says; ends the process with status 0 when the
  // user cancels.
  void TrouverOuDemanderRepertoireCalvoria();
  // Whether the product folder may be copied and swapped: an existing folder, not the root
  // and not one of its own sibling folders, which the preparation removes, that opened from
  // its parent folder as the folder the search found.
  bool EstRepertoireCalvoriaUtilisable() const;
  // GUI thread, before the confirmation: removes the leftovers of an earlier update; true
  // when nothing stands at either sibling path. On failure it has shown its alert itself.
  // False too, after its information alert, when the controller's update is applied already:
  // the leftovers are then removed and the menus installed from the product folder.
  bool PrepareLesRepertoires(char const* versionSource, char const* versionDestination,
                             ControleurMiseAJour* controleur);
  // GUI thread: shows the failure text in an error alert.
  static void MessageEchec(UniChaine texte);
  // GUI thread: shows the text in a warning alert, for a failed step that leaves the update
  // in place all the same (code 70).
  static void MessageAvertissement(UniChaine texte);
  // The alert of a product folder that cannot be found or used.
  static UniChaine DonneTexteDossierIntrouvable();

  // Makes the product folder canonical, then derives the working copy and the backup from
  // its parent folder, which it opens once (its last component not followed): every later
  // step reaches the three folders by name through that descriptor. The product folder is
  // kept only when it opens from there as the folder that the path gave.
  void CalculeLesRepertoires();
  // Worker thread: makes the working copy (mode 0700, kept only when it is the empty folder
  // just made, then held open until the swap) and copies the product folder into it through
  // descriptors, as "cp -a" copies; the sizes compared are those that the copy read and
  // wrote. kResultatReussi, or kResultatEchec with the failure text in message.
  int PrepareCopiePourTravail(UniChaine& message);
  // Worker thread: gives the working copy the product folder's owner, mode and times, flushes
  // it to disk and exchanges it with the product folder by name, once both names are checked
  // to hold the folders the run knows; the product folder is never missing meanwhile. Then
  // the menus, then enPlace is told that the update is in place (the result can be shown),
  // then the old product is removed through its descriptor. kResultatReussi, or
  // kResultatEchec with the failure text in message.
  int TermineCorrectement(UniChaine& message, std::function<void()> const& enPlace = {});
  // Second half of the two-rename swap: the working copy takes the product folder's name,
  // the menus, enPlace, then the backup is removed. kResultatReussi, or kResultatEchec with
  // the failure text in message.
  int TermineCorrectementAide(UniChaine& message, std::function<void()> const& enPlace = {});
  // Worker thread: the working copy's descriptor, below which every path of the update is
  // resolved; -1 outside the work.
  int DonneCopieDeTravail() const;

  // The whole text of the folder failure; the complement follows text 50 as the details of
  // the copy's failure, and texts 10, 20 and 70 as the folder that could not be removed.
  static UniChaine DonneTexteEchec(eEchecDossier code, UniChaine const& complement = UniChaine());

  // Whether the product folder holds the update: the swap has put it in place, or the
  // preparation found it applied already.
  bool EstProduitAJour() const;
  // Worker thread: removes the working copy that this run made, unless the swap has moved a
  // folder (whatever it left is then needed to finish or undo it).
  void EnleveCopieDeTravail();
  // Whether the update has an action and every action's target in the product folder is in
  // its final state: files of their final size and CRC-32, deletions done, folders present.
  // Stops at the first target that is not; nothing waits on a pipe.
  bool EstMiseAJourDejaAppliquee(ControleurMiseAJour const& controleur) const;

  // The product's program: its folder when found automatically, its file when chosen.
  UniChaine cheminExecutable;
  UniChaine repertoireCalvoria;
  UniChaine repertoireTemporaire;
  UniChaine repertoireCopieDeSecurite;

 protected:
  TraitementsCommun() = default;
  // Tries the step by the retry rule; true as soon as one try succeeds.
  static bool EssaieSelonRegle(std::function<bool()> const& essai);
  // Removes whatever stands at that name of the parent folder, by the retry rule: a folder
  // with its contents, anything else (a link above all) as itself, nothing followed. True
  // once nothing stands there.
  bool EffaceSelonRegle(char const* nom) const;
  // Whether anything stands at that name of the parent folder, a dangling link included.
  bool EntreeExiste(char const* nom) const;
  // Puts the menu entries and icons in place from the product folder.
  void InstalleMenus() const;
  // Removes both sibling folders; false after the alert of the one that resists.
  bool EnleveRestes();

 private:
  // A folder's device and inode: what a name is checked to hold.
  struct Identite {
    dev_t appareil = 0;
    ino_t inode = 0;
    bool operator==(Identite const&) const = default;
    bool EstValide() const { return inode != 0; }
  };
  static Identite DonneIdentite(int descripteur);
  // What the name holds in the parent folder, not followed.
  Identite DonneIdentiteDans(char const* nom) const;
  // The product folder opened from the parent, when it is the one the search found.
  Descripteur OuvreProduit() const;
  // Exchanges the working copy and the product folder by name; true when the product's name
  // then holds the working copy.
  bool EchangeAvecProduit(bool& nonPrisEnCharge);
  // Renames by name in the parent folder, failing when the destination exists.
  bool RenommeSansRemplacer(char const* source, char const* destination) const;
  // Empties the folder through its descriptor, then removes it by name when that name still
  // holds it; true once it is gone from there.
  bool EffaceDossierOuvert(int dossier, char const* nom) const;

  static TraitementsCommun* monInstance;

  // The product's parent folder, its name there and the folder the search found.
  Descripteur dossierParent;
  QByteArray nomProduit;
  Identite identiteProduit;
  // Worker thread: the product folder and the working copy, from the copy to the swap.
  Descripteur produit;
  Descripteur copie;

  // The swap has moved the product folder or the working copy.
  bool dossierDeplace = false;
  bool produitAJour = false;
};
