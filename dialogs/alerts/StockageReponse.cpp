// StockageReponse: the remembered answers, read and written in the settings file of each store
// kind.
#include "StockageReponse.h"

namespace {

char const* const kGroupe = "messageMemoire";

// Opens the group for the object's lifetime.
class GroupeOuvert {
 public:
  explicit GroupeOuvert(QSettings* reglages) : reglages(reglages) { reglages->beginGroup(kGroupe); }
  ~GroupeOuvert() { reglages->endGroup(); }
  // A copy would end the group twice.
  GroupeOuvert(GroupeOuvert const&) = delete;
  GroupeOuvert& operator=(GroupeOuvert const&) = delete;

 private:
  QSettings* reglages;
};

}  // namespace

std::map<DDialogue::eTypStockeur, std::pair<UniChaine, QSettings::Format>> StockageReponse::assocTypQSettings;
std::map<DDialogue::eTypStockeur, StockageReponse*>& StockageReponse::laListeStockeurDefaut =
    *new std::map<DDialogue::eTypStockeur, StockageReponse*>;

StockageReponse::StockageReponse(DDialogue::eTypStockeur type, QSettings* autres)
    : avecCaseACocher(type == DDialogue::kStockeurNePlusMAviser),
      type(type),
      reglages(new QSettings(autres->fileName(), autres->format(), autres->parent())) {}

// The copy opens its own settings object on the same file, because each destructor deletes the one
// it holds.
StockageReponse::StockageReponse(StockageReponse const& autre)
    : avecCaseACocher(autre.avecCaseACocher),
      guid(autre.guid),
      type(autre.type),
      reglages(new QSettings(autre.reglages->fileName(), autre.reglages->format(), autre.reglages->parent())) {}

StockageReponse::~StockageReponse() {
  delete reglages;
}

void StockageReponse::Initialise(DDialogue::eTypStockeur type, UniChaine const& chemin, QSettings::Format format) {
  assocTypQSettings[type] = {chemin, format};
}

StockageReponse* StockageReponse::Instance(DDialogue::eTypStockeur type, UniChaine const& guid) {
  // A reference into the map: a new kind gets a null slot here, and the assignment below fills it.
  StockageReponse*& instance = laListeStockeurDefaut[type];
  if (instance == nullptr) {
    auto enregistre = assocTypQSettings.find(type);
    UniChaine chemin = enregistre == assocTypQSettings.end() ? UniChaine() : enregistre->second.first;
    QSettings::Format format =
        enregistre == assocTypQSettings.end() ? QSettings::NativeFormat : enregistre->second.second;
    // Only lends its file name and format; the constructor opens a settings object of its own, so
    // this one may end with the block.
    QSettings temporaire(QString(chemin), format);
    instance = new StockageReponse(type, &temporaire);
  }
  instance->guid = guid;
  return instance;
}

void StockageReponse::ReinitialiseToutLeStockeur(DDialogue::eTypStockeur type) {
  Instance(type, UniChaine())->Reinitialise(UniChaine());
}

void StockageReponse::Reinitialise(UniChaine const& cle) {
  GroupeOuvert groupe(reglages);
  if (cle.EstVide()) {
    // An empty name removes the keys of the open group only; without the group it would clear the
    // whole file.
    reglages->remove("");
  } else {
    reglages->remove(QString(cle));
  }
}

void StockageReponse::ReinitialiseSelonGuid() {
  Reinitialise(guid);
}

void StockageReponse::ActualiseReponse(int reponse) {
  if (guid.EstVide()) {
    return;
  }
  GroupeOuvert groupe(reglages);
  reglages->setValue(QString(guid), reponse);
}

int StockageReponse::DonneReponseEnregistree() const {
  if (guid.EstVide()) {
    return 0;
  }
  GroupeOuvert groupe(reglages);
  // A stored value that is not a number also gives 0, and so counts as unanswered.
  return reglages->value(QString(guid), 0).toInt();
}

bool StockageReponse::UtilisateurADejaRepondu() const {
  return DonneReponseEnregistree() != 0;
}

UniChaine StockageReponse::DonneMessagePourJournalisation() const {
  UniChaine texte;
  if (UtilisateurADejaRepondu()) {
    texte += UniChaine("TypeDeStockeur: ", UniChaine::kCodageWinLatin1);
    if (type == DDialogue::kStockeurParDefaut) {
      texte += UniChaine("StockeurParDefaut", UniChaine::kCodageWinLatin1);
    } else if (type == DDialogue::kStockeurNePlusMAviser) {
      texte += UniChaine("StockeurNePlusMAviser", UniChaine::kCodageWinLatin1);
    }
    texte += UniChaine("\t", UniChaine::kCodageWinLatin1);
  }
  texte += UniChaine("GUID: ", UniChaine::kCodageWinLatin1);
  texte += guid;
  texte += UniChaine("\t", UniChaine::kCodageWinLatin1);
  return texte;
}

bool StockageReponse::DonneAvecCaseACocher() const {
  return avecCaseACocher;
}

DDialogue::eTypStockeur StockageReponse::DonneType() const {
  return type;
}
