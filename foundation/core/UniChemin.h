// UniChemin, a file or folder path: a UniChaine with purely textual operations on
// its components, "/" separating them and "." starting the extension.
#pragma once

#include <vector>

#include "UniChaine.h"

// The Donne methods return a new path, whereas AjouteComposantChemin and the non-const
// AjouteExtension change the object and return it, so calls can be chained.
class UniChemin : public UniChaine {
 public:
  // The empty path; the other constructors build the text as UniChaine's do.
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

  // The path with native separators.
  operator QString() const;
  // The path with native separators (on Linux, unchanged).
  UniChemin NormaliseSeparateurs() const;
  // A new "/".
  static UniChemin DonneUniChaineSeparationChemin();

  // Joins with one "/" (none after an empty path: it stays relative); an empty component leaves a final "/".
  UniChemin& AjouteComposantChemin(UniChemin const& composant);
  // A copy with the component joined so.
  UniChemin DonneChaineEnAjoutantComposantChemin(UniChemin const& composant) const;
  // The text before the last "/": empty without one, the path less its final "/" after one.
  UniChemin DonneChaineEnEnlevantDernierComposantChemin() const;
  // The text after the last "/": the whole path without one, empty after a final "/".
  UniChemin DonneDernierComposantChemin() const;
  // The last component less its extension; a name that starts with "." keeps it.
  UniChemin DonneDernierComposantCheminSaufExtension() const;
  // The text before the last ".", in a folder name too; the path itself without one.
  UniChemin DonneChaineEnEnlevantExtension() const;
  // The text after the last ".", in a folder name too; empty without one.
  UniChemin DonneExtension() const;
  // Appends "." (unless the path ends with one) and the extension; an empty extension adds nothing.
  UniChemin& AjouteExtension(UniChemin const& extension);
  // Chosen only for a const path; on any other, the same call modifies the object.
  UniChemin AjouteExtension(UniChemin const& extension) const;
  // The path, "." and the text, whatever they are.
  UniChemin DonneChaineEnAjoutantExtension(UniChaine const& extension) const;
  // The parts between "/", empty ones kept: an absolute path starts with one, a final "/" ends with one.
  std::vector<UniChemin> DonneLesComposantsChemin() const;
};

// These declarations give the constants external linkage, so the defining file must include this
// header: a const at namespace scope is otherwise local to its file.
extern const UniChemin kUniCheminSeparationChemin;
extern const UniChemin kUniCheminSeparationExtension;
extern const UniChemin kUniCheminNul;
