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
  // when both sibling folders are absent. On failure it has shown its alert itself.
  bool PrepareLesRepertoires(char const*, char const*, ControleurMiseAJour*);
  // GUI thread: shows the failure text in an error alert.
  static void MessageEchec(UniChaine texte);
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

  // The whole text of the folder failure of this code (10 to 80); details follow text 50.
  static UniChaine DonneTexteEchec(int code, UniChaine const& details = UniChaine());

  // The product's program: its folder when found automatically, its file when chosen.
  UniChaine cheminExecutable;
  UniChaine repertoireCalvoria;
  UniChaine repertoireTemporaire;
  UniChaine repertoireCopieDeSecurite;

 protected:
  TraitementsCommun() = default;
  // Tries the step by the retry rule; true as soon as one try succeeds.
  static bool EssaieSelonRegle(std::function<bool()> const& essai);
  // Removes the folder when its path ends with the guard name, by the retry rule; true once
  // it no longer exists.
  static bool EffaceSelonRegle(UniChaine const& dossier, UniChaine const& garde);

 private:
  static TraitementsCommun* monInstance;
};
