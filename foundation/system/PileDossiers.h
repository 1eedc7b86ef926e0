// PileDossiers: the folders of a walk through descriptors, from its top down to the one
// being walked, on one side or two (a tree and its copy), with no recursion and only the
// deepest levels' descriptors open, so that no depth exhausts the stack or the descriptors.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QByteArrayList>

#include <cerrno>
#include <vector>

#include "Descripteur.h"

class PileDossiers {
 public:
  static constexpr int kCotesMax = 2;
  // Levels below the top whose descriptors stay open; those above them are opened again,
  // through "..", when the walk climbs back to them.
  static constexpr int kNiveauxOuverts = 32;
  // A level opened again that is not the folder it was (moved during the walk).
  static constexpr int kErreurDossierDeplace = ESTALE;

  explicit PileDossiers(int nombreCotes);

  // The top level: the caller's folders (one per side), which stay the caller's, and the
  // names that side 0 holds, or only the one given. 0, or the errno of a listing that failed.
  int Commence(int const* dossiers, QByteArray const* seulNom = nullptr);
  // A level below the deepest: folders just opened (one per side, taken over), named nom in
  // the deepest level. 0, or the errno of a listing that failed (the level is added, empty).
  int Ajoute(QByteArray const& nom, Descripteur* dossiers);
  // Leaves the deepest level, which must not be the top. The level above gets its
  // descriptors back: 0, kErreurDossierDeplace when what ".." now holds is not the folder
  // that level held, or the errno of a failed opening; the walk must end on an error. The
  // left level's descriptors (one per side) go to gardes when given, else they are closed.
  int Enleve(Descripteur* gardes = nullptr);

  // 0 at the top.
  int DonneProfondeur() const { return int(niveaux.size()) - 1; }
  // The deepest level's descriptor on the side, and its state when it was opened.
  int DonneDossier(int cote) const { return niveaux.back().dossiers[cote]; }
  struct stat const& DonneEtat(int cote) const {
    return niveaux.back().etats[cote];
  }
  // The deepest level's name in the level above (empty at the top).
  QByteArray const& DonneNom() const { return niveaux.back().nom; }
  // The next name of the deepest level ("." and ".." left out); false once all were given.
  bool DonneProchainNom(QByteArray& nom);
  // The path, relative to the top, of an entry of the deepest level; "." for the top itself
  // when nom is empty.
  QByteArray DonneChemin(QByteArray const& nom) const;

 private:
  struct Niveau {
    QByteArray nom;
    Descripteur possedes[kCotesMax];
    // The descriptors in use: the owned ones, or the caller's at the top; -1 while closed.
    int dossiers[kCotesMax] = {-1, -1};
    struct stat etats[kCotesMax] = {};
    QByteArrayList noms;
    qsizetype suivant = 0;
  };

  int Liste(Niveau& niveau);

  int nombreCotes;
  std::vector<Niveau> niveaux;
};
