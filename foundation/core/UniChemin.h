// UniChemin, a file or folder path: a UniChaine with purely textual operations on
// its components, "/" separating them and "." starting the extension.
#pragma once

#include <vector>

#include "UniChaine.h"

// The Donne methods return a new path, whereas AjouteComposantChemin and the non-const
// AjouteExtension change the object and return it, so calls can be chained.
class UniChemin : public UniChaine {
 public:
  UniChemin();
  UniChemin(char const* octets, UniChaine::eCodage codage, int longueur = -1);
  UniChemin(std::string const& octets, UniChaine::eCodage codage);
  // Declaring the copy constructor suppresses the implicit move constructor, so temporaries are
  // copied wherever the copy is not elided.
  UniChemin(UniChemin const& autre);
  UniChemin(UniChaine const& autre);
  UniChemin(unsigned short const* unites, int longueur = -1);
  UniChemin(QString const& texte);
  UniChemin& operator=(UniChemin const& autre) = default;

  operator QString() const;
  UniChemin NormaliseSeparateurs() const;
  static UniChemin DonneUniChaineSeparationChemin();

  UniChemin& AjouteComposantChemin(UniChemin const& composant);
  UniChemin DonneChaineEnAjoutantComposantChemin(UniChemin const& composant) const;
  UniChemin DonneChaineEnEnlevantDernierComposantChemin() const;
  UniChemin DonneDernierComposantChemin() const;
  UniChemin DonneDernierComposantCheminSaufExtension() const;
  UniChemin DonneChaineEnEnlevantExtension() const;
  UniChemin DonneExtension() const;
  UniChemin& AjouteExtension(UniChemin const& extension);
  // Chosen only for a const path; on any other, the same call modifies the object.
  UniChemin AjouteExtension(UniChemin const& extension) const;
  UniChemin DonneChaineEnAjoutantExtension(UniChaine const& extension) const;
  std::vector<UniChemin> DonneLesComposantsChemin() const;
};

// These declarations give the constants external linkage, so the defining file must include this
// header: a const at namespace scope is otherwise local to its file.
extern const UniChemin kUniCheminSeparationChemin;
extern const UniChemin kUniCheminSeparationExtension;
extern const UniChemin kUniCheminNul;
