// The update controller: one update in memory (description, scripts, ordered actions),
// the writing of its control, data and self-contained files and the parsing of its blocks.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <list>

#include "UniChaine.h"

class ControleurMiseAJour {
 public:
  // One recorded change to the product folder; a new record has kind 0, an empty name
  // and every number 0.
  class Action {
   public:
    enum eActions : int {
      kAucune = 0,             // no change; never kept in the list
      kDetruitFichier = 1,     // delete a file
      kDetruitRepertoire = 2,  // delete a folder with everything in it
      kDifference = 3,         // patch an existing file with a binary difference
      kCreeRepertoire = 4,     // create a folder
      kCreeFichier = 5         // create a file by patching an empty old file
    };
    // Name of each kind, indexed by the kind, NUL-padded (the generator's report).
    static const char eActionsStr[6][32];

    eActions type = kAucune;
    // Relative to the product folder, "/" between components; a folder's ends with "/".
    UniChaine nom;
    // Qt permission flags given to a created file; 0 leaves them as they come.
    std::uint16_t permissions = 0;
    std::int32_t taillePatch = 0;
    std::int32_t tailleInitiale = 0;
    std::int32_t tailleFinale = 0;
    std::uint32_t crcInitial = 0;
    std::uint32_t crcFinal = 0;
    // Offset of the patch from the start of the data block.
    std::int32_t positionPatch = 0;
    // Carried through the control block unchanged.
    std::uint64_t reserve = 0;
  };

  // The process-wide controller, created on first use and never destroyed.
  static ControleurMiseAJour* Instance();
  ~ControleurMiseAJour() = default;
  ControleurMiseAJour(ControleurMiseAJour const&) = delete;
  ControleurMiseAJour& operator=(ControleurMiseAJour const&) = delete;

  // Copies the action at the cursor and moves the cursor on; false, with the argument
  // unchanged, at the end. Its user sets curseur = actions.begin() before the first call.
  bool DonneProchaineAction(Action& action);
  // Sum of the final sizes of all actions, as a 32-bit signed sum.
  int DonneSommeTaillesPost() const;
  // Applying mode: run the pre-script on the working copy, or the post-script on the working
  // copy and the product folder, of TraitementsCommun::Instance(); true when the script
  // exited with 0 or there is none. Defined by the applying mode, which alone links them.
  bool ExecuteScriptPre();
  bool ExecuteScriptPost();
  // Appends one action at the end, without sorting or checking.
  void AjouteAction(Action::eActions type, UniChaine nom, unsigned short permissions, unsigned long long reserve,
                    int tailleInitiale, int tailleFinale, int crcInitial, int crcFinal, int taillePatch,
                    int positionPatch);

  // Generating mode: sorts the actions (kind ascending, then larger patch first, stable),
  // then writes the data file (recording each positionPatch) and the control file. False
  // when either is not written whole; the path of the first of them, the control file
  // before the data file, then goes to nonEcrit when given.
  bool CreeMiseAJour(UniChaine* nonEcrit = nullptr);
  // Writes cheminDonnees: the patch file of each action in list order; an action whose patch
  // file does not open is passed over. False when the file cannot be written, or when a
  // patch of some length was passed over or read short.
  bool CreeFichierDonnees();
  // Generating mode: the path of the patch file of the action named nom, nom.bsdiff in the
  // work folder.
  QString DonneCheminPatch(UniChaine const& nom) const;
  // Writes cheminControle: the control block, the scripts copied from the files named by
  // scriptPre and scriptPost. False when it is not written.
  bool CreeFichierControle();
  // Writes cheminMiseAJour: the running program's file, the control file, the data file
  // and the 12-byte trailer, with permissions 0775. False when it is not written.
  bool CreeFichierMiseAJour();
  // Each writer writes beside its path and renames the file over it once complete, so a
  // file that is not written whole is not there at all, or keeps its former contents.

  // Parses tamponControle (the control body, the block without its 4-byte length) and
  // tamponDonnees, which the caller has stored. When either length is 0, both blocks are
  // taken instead from the self-contained form of the running program's own file.
  // Appends the actions (a second call appends a second set) and sets description,
  // reserveEntete and the script texts. False when the blocks are refused; when the patch
  // lengths do not add up, or a block is unsafe, both buffers are then freed (null).
  bool LisDonnees(int longueurControle, int longueurDonnees);
  // The same parsing of the stored buffers, without the self-contained form: a data
  // length of 0 is an empty data block (an update of deletions and folder creations).
  bool LisBlocs(int longueurControle, int longueurDonnees);
  // The one way in for blocks read from outside: stores the control body (the control
  // block without its length) and the data block, then parses them whole as above.
  bool LisBlocs(QByteArray corpsControle, QByteArray donnees);
  // The control body and the data block of a self-contained update, read from the file
  // open in fichier by its 12-byte trailer; false, the arguments unchanged, when the
  // trailer or the control block's length does not hold.
  static bool LisFormeAutonome(QIODevice& fichier, QByteArray& corps, QByteArray& donnees);

  // The update's changes, in block order once written or read; appended at the end.
  std::list<Action> actions;
  // The next action that DonneProchaineAction hands out; at the end of actions at creation.
  std::list<Action>::iterator curseur;
  // Generating mode: the work folder that holds the ".bsdiff" patch files.
  UniChaine dossierTravail;
  // Output paths of the self-contained update, the control file and the data file.
  UniChaine cheminMiseAJour;
  UniChaine cheminControle;
  UniChaine cheminDonnees;
  UniChaine description;
  // Version texts of the old and the new tree; empty in the applying mode.
  UniChaine versionSource;
  UniChaine versionDestination;
  // Generating mode: the paths of the script files; applying mode: the scripts' texts.
  // Empty means no script.
  UniChaine scriptPre;
  UniChaine scriptPost;
  // Applying mode: the control body and the data block, null until stored and after a
  // refusal (an accepted empty block is empty, not null); owned here.
  QByteArray tamponControle;
  QByteArray tamponDonnees;
  // Reserved value of the control block's header.
  std::uint64_t reserveEntete = 0;
  // Sum of the patch lengths of the records read by the last parsing.
  std::int32_t sommeTaillesPatch = 0;

 private:
  ControleurMiseAJour();
  // Takes both blocks from the trailer of the running program's own file.
  bool LisAutonome(int& longueurControle, int& longueurDonnees);

  static ControleurMiseAJour* instance;
};
