// TraitementsCommun: the process-wide object that knows the product folder and its two
// sibling folders, makes the working copy and swaps it in place of the product folder.
#pragma once

#include <functional>

#include "UniChaine.h"

class ControleurMiseAJour;

class TraitementsCommun {
 public:
  // Names of the two sibling folders; a removal only touches a path ending with one.
  static constexpr char kNomTemporaire[] = "Calvoria8.MiseAJour_Temporaire";
  static constexpr char kNomCopieDeSecurite[] = "Calvoria8.MiseAJour_CopieDeSecurite";
  // The retry rule of the folder steps: so many tries, a pause after each failed one but the last.
  static constexpr int kNombreEssais = 6;
  static constexpr int kPauseEntreEssais = 1000;
  // What a folder step answers when it fails: the worker's own failure result, which the
  // worker hands on as it is.
  static constexpr int kEchecDossier = 7;

  // Creates the Linux object on the first call.
  static TraitementsCommun* Instance();
  // Deletes the object, if any; the next Instance() creates a new one.
  static void Detruis();
  virtual ~TraitementsCommun() = default;
  TraitementsCommun(TraitementsCommun const&) = delete;
  TraitementsCommun& operator=(TraitementsCommun const&) = delete;

  // GUI thread, before the confirmation: finds the product folder, derives the siblings and
  // removes the leftovers of an earlier update.
  virtual bool PreTraitements(int, char const*, char const*, long long, ControleurMiseAJour*) = 0;
  virtual bool PostTraitements(bool) = 0;
  // The version of the installed product whose program is given; empty when none answers.
  virtual UniChaine DonneVersionCalvoria(UniChaine const& cheminProgramme) const = 0;
  // Run each time the product folder has been set.
  virtual void VerifieRepertoireCalvoriaNomLong();

  // GUI thread: finds the product folder from its program, asking the user for the program
  // when it is not where the installation says; ends the process with status 0 when the
  // user cancels.
  void TrouverOuDemanderRepertoireCalvoria();
  // Whether the product folder may be copied and swapped: an existing folder, not the root
  // and not one of its own sibling folders, which the preparation removes.
  bool EstRepertoireCalvoriaUtilisable() const;
  // GUI thread, before the confirmation: removes the leftovers of an earlier update; true
  // when nothing stands at either sibling path. On failure it has shown its alert itself.
  // False too, after its information alert, when the controller's update is applied already:
  // the leftovers are then removed and the menus installed from the product folder.
  bool PrepareLesRepertoires(char const*, char const*, ControleurMiseAJour* controleur);
  // GUI thread: shows the failure text in an error alert.
  static void MessageEchec(UniChaine texte);
  // GUI thread: shows the text in a warning alert, for a failed step that leaves the update
  // in place all the same (code 70).
  static void MessageAvertissement(UniChaine texte);
  // The alert of a product folder that cannot be found or used.
  static UniChaine DonneTexteDossierIntrouvable();

  // Makes the product folder canonical, then derives the working copy and the backup from
  // its parent folder.
  void CalculeLesRepertoires();
  // Worker thread: copies the product folder to the working copy, whose path must be free
  // (nothing there, not even a link). 0, or kEchecDossier with the failure text in message.
  int PrepareCopiePourTravail(UniChaine& message);
  // Worker thread: flushes the working copy to disk and puts it in place of the product
  // folder, which is never missing meanwhile. 0, or kEchecDossier with the failure text in
  // message.
  int TermineCorrectement(UniChaine& message);
  // Second half of the two-rename swap: the working copy takes the product folder's name,
  // then the backup is removed. 0, or kEchecDossier with the failure text in message.
  int TermineCorrectementAide(UniChaine& message);

  // The whole text of the folder failure of this code (10 to 80); the complement follows
  // text 50 as the details of the copy's failure, and texts 10, 20 and 70 as the folder that
  // could not be removed.
  static UniChaine DonneTexteEchec(int code, UniChaine const& complement = UniChaine());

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
  // Removes whatever stands at the path when it ends with the guard name, by the retry rule:
  // a folder with its contents, anything else (a link above all) as itself, nothing followed.
  // True once nothing stands there.
  static bool EffaceSelonRegle(UniChaine const& chemin, UniChaine const& garde);
  // Whether anything stands at the path, a dangling link included.
  static bool EntreeExiste(UniChaine const& chemin);
  // Puts the update's menu entries and icons in place from the product folder.
  void InstalleMenus() const;
  // Removes both sibling folders; false after the alert of the one that resists.
  bool EnleveRestes();

 private:
  static TraitementsCommun* monInstance;

  // The working copy at its path was made by this run.
  bool copieFaite = false;
  // The swap has moved the product folder or the working copy.
  bool dossierDeplace = false;
  bool produitAJour = false;
};
