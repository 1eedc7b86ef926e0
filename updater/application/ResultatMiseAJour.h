// ResultatMiseAJour: the result codes of the applying mode, the one vocabulary of how the
// worker and its folder steps end and of the alert that the apply sequence shows for each.
#pragma once

enum eResultatMiseAJour : int {
  kResultatReussi = 0,            // the update is applied
  kResultatReussiAutre = 1,       // applied as well; the worker never ends with it
  kResultatAnnule = 2,            // the user cancelled
  kResultatFichierDifferent = 3,  // an installed file is not the original one
  kResultatFichierCorrompu = 4,   // the update file's contents are corrupted
  kResultatFichierManquant = 5,   // an installed file is missing
  kResultatScriptEchoue = 6,      // the pre-script or the post-script failed
  kResultatEchec = 7              // failure, told by the worker's message
};
