// UniChemin: the path operations on the text, and the three path constants.
#include "UniChemin.h"

#include <QDir>

// Treats a path purely as text, without looking at the file system. An operation first takes the
// path through NormaliseSeparateurs, then finds the last "/" or "." with DonneDernier and cuts
// with SousChaine, or appends. AjouteComposantChemin and the first AjouteExtension change the
// object itself, and their copying variants run them on a copy.
const UniChemin kUniCheminSeparationChemin("/", UniChaine::kCodageLatin9);
const UniChemin kUniCheminSeparationExtension(".", UniChaine::kCodageUTF8);
const UniChemin kUniCheminNul;

namespace {

constexpr unsigned short kSlash = u'/';
constexpr unsigned short kPoint = u'.';

// Index of the last occurrence of the unit in the whole path, or -1.
int DonneDernier(UniChaine const& chemin, unsigned short unite) {
  // TrouveDernier writes -1 here when the unit is absent; callers count on it, since adding 1 then
  // gives the start of the path.
  int position = -1;
  chemin.TrouveDernier(unite, &position, -1);
  return position;
}

bool TermineParUnite(UniChaine const& chemin, unsigned short unite) {
  // The empty case comes first because Longueur() - 1 would wrap.
  return !chemin.EstVide() && chemin[chemin.Longueur() - 1] == unite;
}

}  // namespace

UniChemin::UniChemin() = default;
UniChemin::UniChemin(char const* octets, UniChaine::eCodage codage, int longueur)
    : UniChaine(octets, codage, longueur) {}
UniChemin::UniChemin(std::string const& octets, UniChaine::eCodage codage) : UniChaine(octets, codage) {}
UniChemin::UniChemin(UniChemin const& autre) = default;
UniChemin::UniChemin(UniChaine const& autre) : UniChaine(autre) {}
UniChemin::UniChemin(unsigned short const* unites, int longueur) : UniChaine(unites, longueur) {}
UniChemin::UniChemin(QString const& texte) : UniChaine(texte) {}

UniChemin::operator QString() const {
  // The base operator is named in full; a plain conversion would call this one again.
  return QDir::toNativeSeparators(UniChaine::operator QString());
}

UniChemin UniChemin::NormaliseSeparateurs() const {
  return UniChemin(operator QString());
}

UniChemin UniChemin::DonneUniChaineSeparationChemin() {
  return UniChemin("/", UniChaine::kCodageLatin9);
}

UniChemin& UniChemin::AjouteComposantChemin(UniChemin const& composant) {
  Mets(NormaliseSeparateurs());
  UniChaine reste = composant.NormaliseSeparateurs();
  unsigned int separateursDebut = 0;
  // Leading separators of the component are dropped so that the join has just one: "a/" with "/b"
  // gives "a/b".
  while (separateursDebut < reste.Longueur() && reste[separateursDebut] == kSlash) {
    ++separateursDebut;
  }
  reste.EnleveDebut(separateursDebut);
  // An empty path gets no "/", so joining "/b" to it gives the relative "b".
  if (!EstVide() && !TermineParUnite(*this, kSlash)) {
    AjouteFin(kSlash);
  }
  AjouteFin(reste);
  return *this;
}

UniChemin UniChemin::DonneChaineEnAjoutantComposantChemin(UniChemin const& composant) const {
  UniChemin copie(*this);
  return copie.AjouteComposantChemin(composant);
}

UniChemin UniChemin::DonneChaineEnEnlevantDernierComposantChemin() const {
  UniChemin const chemin = NormaliseSeparateurs();
  int const slash = DonneDernier(chemin, kSlash);
  if (slash < 0) {
    return kUniCheminNul;
  }
  // For "/a" the slash is at 0, so the result is empty rather than "/".
  return chemin.SousChaine(0, slash);
}

UniChemin UniChemin::DonneDernierComposantChemin() const {
  UniChemin const chemin = NormaliseSeparateurs();
  return chemin.SousChaine(DonneDernier(chemin, kSlash) + 1, -1);
}

UniChemin UniChemin::DonneDernierComposantCheminSaufExtension() const {
  UniChemin const chemin = NormaliseSeparateurs();
  int const debut = DonneDernier(chemin, kSlash) + 1;
  // The point is sought in the whole path and may belong to a folder. In "a.b/c" it is at 1,
  // before the component's start at 4, so "c" stays whole; "x/f.tar.gz" gives "f.tar".
  int const point = DonneDernier(chemin, kPoint);
  // A point at the very start of the component (".profile") is part of its name.
  if (point > debut) {
    return chemin.SousChaine(debut, point - debut);
  }
  return chemin.SousChaine(debut, -1);
}

UniChemin UniChemin::DonneChaineEnEnlevantExtension() const {
  UniChemin const chemin = NormaliseSeparateurs();
  int const point = DonneDernier(chemin, kPoint);
  if (point < 0) {
    return chemin;
  }
  return chemin.SousChaine(0, point);
}

UniChemin UniChemin::DonneExtension() const {
  UniChemin const chemin = NormaliseSeparateurs();
  int const point = DonneDernier(chemin, kPoint);
  if (point < 0) {
    return kUniCheminNul;
  }
  // After a final "." the start equals the length, and SousChaine answers the empty text.
  return chemin.SousChaine(point + 1, -1);
}

UniChemin& UniChemin::AjouteExtension(UniChemin const& extension) {
  Mets(NormaliseSeparateurs());
  UniChemin const ajout = extension.NormaliseSeparateurs();
  // An empty extension adds no point, but the path has already been normalised.
  if (ajout.EstVide()) {
    return *this;
  }
  if (!TermineParUnite(*this, kPoint)) {
    AjouteFin(kPoint);
  }
  AjouteFin(ajout);
  return *this;
}

UniChemin UniChemin::AjouteExtension(UniChemin const& extension) const {
  UniChemin copie(*this);
  return copie.AjouteExtension(extension);
}

UniChemin UniChemin::DonneChaineEnAjoutantExtension(UniChaine const& extension) const {
  UniChemin resultat = NormaliseSeparateurs();
  // The point is added unconditionally, unlike in AjouteExtension: "f." with "txt" gives "f..txt".
  resultat.AjouteFin(kPoint);
  resultat.AjouteFin(UniChemin(extension).NormaliseSeparateurs());
  return resultat;
}

std::vector<UniChemin> UniChemin::DonneLesComposantsChemin() const {
  std::vector<UniChaine> const parties = NormaliseSeparateurs().Jetonise(kUniCheminSeparationChemin[0u], true, false);
  // Builds a UniChemin from each UniChaine part through the converting constructor.
  return std::vector<UniChemin>(parties.begin(), parties.end());
}
