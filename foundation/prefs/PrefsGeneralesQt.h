// The preference store: values of one Qt settings file addressed by "/"-separated key
// paths, read and written at every call (direct mode) or kept in memory (cached mode).
#pragma once

#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <list>
#include <memory>

#include "UniChaine.h"

class PrefsGeneralesQt {
 public:
  enum ePrefsGenMode {
    kPrefsGenDirect = 0,  // every call reads or writes the file
    kPrefsGenCache = 1    // a map read by Lis and written by Ecris
  };
  enum ePrefsGenAcces { kPrefsGenLecture = 0, kPrefsGenLectureEcriture = 1 };

  // Only that one file is read, without Qt's fallbacks. A cached store on an empty path has
  // no file: what needs one answers false, an empty text or nothing.
  PrefsGeneralesQt(UniChaine chemin, ePrefsGenMode mode, ePrefsGenAcces acces, QSettings::Format format);
  // Shares the map until one side changes it, and opens the same file anew.
  PrefsGeneralesQt(PrefsGeneralesQt const& autre);
  PrefsGeneralesQt& operator=(PrefsGeneralesQt const&) = delete;
  // Writes nothing back.
  virtual ~PrefsGeneralesQt();

  bool PeutEcrire() const;
  UniChaine DonneChemin() const;
  // Writes the pending changes and rereads the file.
  void Sync();

  // The value, or the default when the key has none. In the cached mode a default that is
  // not null is recorded under a missing key.
  QVariant Donne(UniChaine cle, QVariant defaut) const;
  bool Mets(UniChaine cle, QVariant valeur);
  // Direct mode: a value of that exact name, or a group of that name in any case.
  bool Existe(UniChaine cle) const;
  // Removes the key and all below it from the file.
  bool Detruit(UniChaine cle);
  QStringList DonneSousCles(UniChaine const& cle) const;
  QStringList DonneSousValeurs(UniChaine const& cle) const;

  // Cached mode: the group "Adaptateurs" of the file into the map, and the map back there.
  bool Lis();
  bool Ecris();
  // Cached mode: the other store's values under the prefix and a "/".
  void Insere(PrefsGeneralesQt autre, UniChaine prefixe);

  // The recursive halves of Lis and Ecris; the flags are not read.
  bool Aide_Lis(QSettings* reglages, UniChaine prefixe, bool drapeau);
  void Aide_Ecris(std::list<UniChaine> composants, QVariant valeur, QSettings* reglages, bool drapeau);

 private:
  // Enters the groups of the key's components but the last, which it answers.
  QString EntreGroupes(UniChaine const& cle) const;
  void QuitteGroupes(UniChaine const& cle) const;
  // Enters the groups of every component of the key.
  void EntreTousLesGroupes(UniChaine const& cle) const;
  void QuitteTousLesGroupes(UniChaine const& cle) const;
  // The child groups or child keys inside the groups of every component of the key.
  QStringList DonneEnfants(UniChaine const& cle, QStringList (QSettings::*enfants)() const) const;

  mutable QMap<UniChaine, QVariant> valeurs;
  std::unique_ptr<QSettings> reglages;
  ePrefsGenMode mode;
  ePrefsGenAcces acces;
};
