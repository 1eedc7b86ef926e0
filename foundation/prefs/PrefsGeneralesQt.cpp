// PrefsGeneralesQt: keys to settings paths, and the values read and written in each mode
// and access level.
#include "PrefsGeneralesQt.h"

namespace {

// Lis and Ecris both work below this group; values written under one name and read under another
// would not come back.
QString const kGroupeAdaptateurs = QStringLiteral("Adaptateurs");
// Stands for an empty element of a list in the file, which would otherwise lose it.
QString const kMarqueChaineVide = QStringLiteral("ZZZQuenorChaineVideZZZ");
QChar const kSeparateur = QLatin1Char('/');
QChar const kSeparateurNatif = QLatin1Char('\\');

// Used on keys and on file paths: "a\b" and "a/b" name the same entry.
QString UniformiseSeparateursNatif(UniChaine const& texte) {
  return QString(texte).replace(kSeparateurNatif, kSeparateur);
}

// Qt 4's meaning of a null value, which Qt 6 narrowed: a null string or byte array counts.
bool EstNul(QVariant const& valeur) {
  // Qt 6 answers false here for a variant that holds a null string, hence the look at the content
  // below.
  if (!valeur.isValid() || valeur.isNull()) {
    return true;
  }
  switch (valeur.typeId()) {
    case QMetaType::QString:
      return valeur.toString().isNull();
    case QMetaType::QByteArray:
      return valeur.toByteArray().isNull();
    default:
      return false;
  }
}

bool EstListeNonVide(QVariant const& valeur) {
  bool const liste = valeur.typeId() == QMetaType::QStringList || valeur.typeId() == QMetaType::QVariantList;
  return liste && !valeur.toList().isEmpty();
}

// Applied by Aide_Ecris and undone by DepuisFichier in Aide_Lis, so in the cached mode alone; Mets
// hands a direct value to Qt as it is. A non-empty list always comes out as a list of texts.
QVariant VersFichier(QVariant const& valeur) {
  if (!EstListeNonVide(valeur)) {
    return valeur;
  }
  QStringList elements = valeur.toStringList();
  for (QString& element : elements) {
    if (element.isEmpty()) {
      element = kMarqueChaineVide;
    }
  }
  return elements;
}

QVariant DepuisFichier(QVariant const& valeur) {
  // A list of one empty element comes back as the bare marker, read as a plain text.
  if (valeur.typeId() == QMetaType::QString && valeur.toString() == kMarqueChaineVide) {
    return QString(QLatin1String(""));
  }
  if (!EstListeNonVide(valeur)) {
    return valeur;
  }
  QStringList elements = valeur.toStringList();
  for (QString& element : elements) {
    if (element == kMarqueChaineVide) {
      element = QString(QLatin1String(""));
    }
  }
  return elements;
}

UniChaine CleSousPrefixe(UniChaine const& prefixe, QString const& nom) {
  // No separator in front of a first component: an empty prefix and "a" give "a", then "a" and "b"
  // give "a/b".
  return prefixe.EstVide() ? UniChaine(nom) : UniChaine(QString(prefixe) + kSeparateur + nom);
}

}  // namespace

PrefsGeneralesQt::PrefsGeneralesQt(UniChaine chemin, ePrefsGenMode mode, ePrefsGenAcces acces, QSettings::Format format)
    : mode(mode), acces(acces) {
  // reglages stays null here, and the methods that need a file test it first.
  if (chemin.EstVide() && mode == kPrefsGenCache) {
    return;
  }
  reglages = std::make_unique<QSettings>(UniformiseSeparateursNatif(chemin), format);
  reglages->setFallbacksEnabled(false);
}

PrefsGeneralesQt::PrefsGeneralesQt(PrefsGeneralesQt const& autre)
    : valeurs(autre.valeurs), mode(autre.mode), acces(autre.acces) {
  if (!autre.reglages) {
    return;
  }
  // A QSettings cannot be copied, so a second one is opened with the same file name and format. It
  // starts outside any group.
  reglages = std::make_unique<QSettings>(UniformiseSeparateursNatif(UniChaine(autre.reglages->fileName())),
                                         autre.reglages->format());
  reglages->setFallbacksEnabled(false);
}

PrefsGeneralesQt::~PrefsGeneralesQt() = default;

bool PrefsGeneralesQt::PeutEcrire() const {
  return acces == kPrefsGenLectureEcriture && reglages && reglages->isWritable();
}

UniChaine PrefsGeneralesQt::DonneChemin() const {
  return reglages ? UniChaine(reglages->fileName()) : UniChaine();
}

void PrefsGeneralesQt::Sync() {
  if (reglages) {
    reglages->sync();
  }
}

// For "a/b/c" this enters a, then b, and answers "c". A key without separator enters nothing and
// is answered whole. The settings object must exist, and QuitteGroupes must follow with the same
// key, or later calls would work inside the groups left open.
QString PrefsGeneralesQt::EntreGroupes(UniChaine const& cle) const {
  QStringList groupes = UniformiseSeparateursNatif(cle).split(kSeparateur);
  QString const dernier = groupes.takeLast();
  for (QString const& groupe : groupes) {
    reglages->beginGroup(groupe);
  }
  return dernier;
}

void PrefsGeneralesQt::QuitteGroupes(UniChaine const& cle) const {
  // One group was entered per separator: "a/b/c" has two of them and leaves two groups.
  qsizetype const niveaux = UniformiseSeparateursNatif(cle).count(kSeparateur);
  for (qsizetype i = 0; i < niveaux; ++i) {
    reglages->endGroup();
  }
}

void PrefsGeneralesQt::EntreTousLesGroupes(UniChaine const& cle) const {
  // An empty key opens an empty group, which keeps the pair balanced and lets DonneEnfants list
  // the top level.
  reglages->beginGroup(EntreGroupes(cle));
}

void PrefsGeneralesQt::QuitteTousLesGroupes(UniChaine const& cle) const {
  // The group of the last component was entered last and is left first; QuitteGroupes then leaves
  // those around it.
  reglages->endGroup();
  QuitteGroupes(cle);
}

QVariant PrefsGeneralesQt::Donne(UniChaine cle, QVariant defaut) const {
  if (mode == kPrefsGenCache) {
    UniChaine const chemin = UniformiseSeparateursNatif(cle);
    auto const trouve = valeurs.constFind(chemin);
    QVariant const resultat = trouve != valeurs.constEnd() ? *trouve : defaut;
    // A recorded default is part of the map from then on, so a later Ecris writes it to the file
    // too. This is why the map is mutable in a const method.
    if (resultat == defaut && !EstNul(defaut)) {
      valeurs.insert(chemin, defaut);
    }
    return resultat;
  }
  if (!reglages) {
    return defaut;
  }
  // The argument is evaluated before the call, so the groups are already entered when value looks
  // up the last component.
  QVariant const valeur = reglages->value(EntreGroupes(cle));
  QuitteGroupes(cle);
  return EstNul(valeur) ? defaut : valeur;
}

bool PrefsGeneralesQt::Mets(UniChaine cle, QVariant valeur) {
  if (mode == kPrefsGenCache) {
    // The access level is not consulted: only memory changes, and Ecris makes the check when the
    // file is concerned.
    valeurs.insert(UniformiseSeparateursNatif(cle), valeur);
    return true;
  }
  if (acces == kPrefsGenLecture || !PeutEcrire()) {
    return false;
  }
  reglages->setValue(EntreGroupes(cle), valeur);
  // Qt writes the file later, at a sync or when the object is destroyed, so true means that no
  // error has been met so far.
  QSettings::Status const etat = reglages->status();
  QuitteGroupes(cle);
  return etat == QSettings::NoError;
}

bool PrefsGeneralesQt::Existe(UniChaine cle) const {
  if (mode == kPrefsGenCache || cle.EstVide() || !reglages) {
    return false;
  }
  if (reglages->contains(UniformiseSeparateursNatif(cle))) {
    return true;
  }
  // Not a value, so perhaps a group: for "a/B" the child groups of a are searched for "B" without
  // regard to case.
  QString const dernier = EntreGroupes(cle);
  bool const groupe = reglages->childGroups().contains(dernier, Qt::CaseInsensitive);
  QuitteGroupes(cle);
  return groupe;
}

bool PrefsGeneralesQt::Detruit(UniChaine cle) {
  if (acces == kPrefsGenLecture || !PeutEcrire()) {
    return false;
  }
  reglages->remove(UniformiseSeparateursNatif(cle));
  // The answer is whether the key is gone, so removing a key that was never there also succeeds.
  return !Existe(cle);
}

QStringList PrefsGeneralesQt::DonneEnfants(UniChaine const& cle, QStringList (QSettings::*enfants)() const) const {
  if (mode == kPrefsGenCache || !reglages) {
    return {};
  }
  EntreTousLesGroupes(cle);
  // The names depend on the groups currently entered, so they are taken before these are left.
  QStringList const noms = (reglages.get()->*enfants)();
  QuitteTousLesGroupes(cle);
  return noms;
}

QStringList PrefsGeneralesQt::DonneSousCles(UniChaine const& cle) const {
  return DonneEnfants(cle, &QSettings::childGroups);
}

QStringList PrefsGeneralesQt::DonneSousValeurs(UniChaine const& cle) const {
  return DonneEnfants(cle, &QSettings::childKeys);
}

bool PrefsGeneralesQt::Lis() {
  // The direct mode keeps no map, so there is nothing to load, and a store without a file still
  // answers true.
  if (mode == kPrefsGenDirect) {
    return true;
  }
  if (!reglages) {
    return false;
  }
  reglages->beginGroup(kGroupeAdaptateurs);
  bool const lu = Aide_Lis(reglages.get(), UniChaine(), false);
  reglages->endGroup();
  return lu;
}

bool PrefsGeneralesQt::Aide_Lis(QSettings* source, UniChaine prefixe, bool drapeau) {
  if (mode == kPrefsGenDirect) {
    return true;
  }
  // Both lists are taken before any child group is entered, since they describe the current group.
  QStringList const groupes = source->childGroups();
  QStringList const cles = source->childKeys();
  bool lu = true;
  for (QString const& groupe : groupes) {
    source->beginGroup(groupe);
    if (lu) {
      // The recursion carries the path in the prefix: key "c" in group b of group a is stored as
      // "a/b/c".
      lu = Aide_Lis(source, CleSousPrefixe(prefixe, groupe), drapeau);
    }
    source->endGroup();
  }
  for (QString const& cle : cles) {
    // A key already in the map is replaced; entries that the file does not have stay.
    valeurs.insert(CleSousPrefixe(prefixe, cle), DepuisFichier(source->value(cle)));
  }
  return lu;
}

bool PrefsGeneralesQt::Ecris() {
  if (acces == kPrefsGenLecture || !PeutEcrire()) {
    return false;
  }
  if (mode == kPrefsGenDirect) {
    return true;
  }
  reglages->beginGroup(kGroupeAdaptateurs);
  // Values are set one by one and nothing is removed, so keys of the file that the map lacks
  // remain there.
  for (auto entree = valeurs.constBegin(); entree != valeurs.constEnd(); ++entree) {
    std::list<UniChaine> composants =
        UniChaine(UniformiseSeparateursNatif(entree.key())).JetoniseEnListe(kSeparateur.unicode(), false);
    // A key without any named component has no place in the file.
    if (!composants.empty()) {
      Aide_Ecris(std::move(composants), entree.value(), reglages.get(), false);
    }
  }
  reglages->endGroup();
  return true;
}

void PrefsGeneralesQt::Aide_Ecris(std::list<UniChaine> composants, QVariant valeur, QSettings* destination,
                                  bool drapeau) {
  if (composants.empty()) {
    return;
  }
  QString const premier = composants.front();
  composants.pop_front();
  if (composants.empty()) {
    destination->setValue(premier, VersFichier(valeur));
    return;
  }
  // For the components a, b and c, this enters a, the recursion enters b and sets c, and each
  // level then leaves the group it entered.
  destination->beginGroup(premier);
  Aide_Ecris(std::move(composants), valeur, destination, drapeau);
  destination->endGroup();
}

// The other store arrives as a copy, so a store can be inserted into itself without changing the
// map being walked.
void PrefsGeneralesQt::Insere(PrefsGeneralesQt autre, UniChaine prefixe) {
  if (mode != kPrefsGenCache) {
    return;
  }
  if (!prefixe.EstVide()) {
    // Prefix "a" becomes "a/", and the entry "b" is recorded as "a/b". An empty prefix leaves the
    // keys as they are.
    prefixe += UniChaine(QString(kSeparateur));
  }
  for (auto entree = autre.valeurs.constBegin(); entree != autre.valeurs.constEnd(); ++entree) {
    valeurs.insert(prefixe + entree.key(), entree.value());
  }
}
