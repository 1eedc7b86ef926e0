// DAlerteInfo: the alert description's texts and title, its error forms, and the delegate.
#include "DAlerteInfo.h"

#include "RoutinesGeneralesQt.h"

namespace {

// Null until a receiver is registered; both static dispatchers test it before use. The pointer is
// borrowed, not owned.
DAlerteDeleguay* sDAlerteDeleguay = nullptr;

UniChaine Latin1(char const* texte) {
  return UniChaine(texte, UniChaine::kCodageWinLatin1);
}

// Carriage returns, alone or before a line feed, become line feeds.
void NormaliseRetours(UniChaine& texte) {
  // The pair must go first: were the lone returns replaced before it, "\r\n" would become two line
  // feeds. In this order "a\r\nb\rc" gives "a\nb\nc".
  texte.Remplace(Latin1("\r\n"), Latin1("\n"));
  texte.Remplace(static_cast<unsigned short>(u'\r'), static_cast<unsigned short>(u'\n'));
}

// The format, a CP1252 literal, filled with the code.
UniChaine AvecCode(char const* format, int code) {
  UniChaine texte;
  texte.Format(Latin1(format), code);
  return texte;
}

}  // namespace

bool DAlerteInfo::avecDecoration = false;
UniChaine DAlerteInfo::decoration;

// The title is left empty here although titreParDefaut is true, which is what lets EstNULL
// recognise such an object.
DAlerteInfo::DAlerteInfo() : type(kDialogueIndetermine), titreParDefaut(true) {}

DAlerteInfo::DAlerteInfo(eTypeDialogue type, UniChaine const& message, UniChaine const& explication,
                         UniChaine const& titre)
    : type(type), message(message), explication(explication), titre(titre), titreParDefaut(true) {
  // The parameters hide the members of the same name, hence this-> throughout the body. The
  // default title is chosen now, so a later change of avecDecoration or decoration does not
  // retitle this alert.
  if (!this->titre.EstVide()) {
    titreParDefaut = false;
  } else if (avecDecoration) {
    this->titre = RoutinesGeneralesQt::DonneNomApplicationDecoray(decoration);
  } else {
    this->titre = RoutinesGeneralesQt::DonneNomApplication();
  }
  // Runs after the title is settled, so the default title gets the typographic apostrophe too.
  for (UniChaine* texte : {&this->message, &this->explication, &this->titre}) {
    texte->Remplace(static_cast<unsigned short>(u'\''), static_cast<unsigned short>(u'\u2019'));
  }
  NormaliseRetours(this->message);
  NormaliseRetours(this->explication);
}

// DonneExplication is virtual: a plain DAlerteInfo copied from a DAlerteInfoErreur keeps the error
// codes as part of its text. A copy made while avecDecoration is set is not marked as having a
// default title, even if its source was.
DAlerteInfo::DAlerteInfo(DAlerteInfo const& autre)
    : type(autre.DonneTypeDialogue()),
      message(autre.DonneMessage()),
      explication(autre.DonneExplication()),
      titre(autre.DonneTitreFenetre()),
      titreParDefaut(autre.titreParDefaut && !avecDecoration) {}

DAlerteInfo& DAlerteInfo::operator=(DAlerteInfo const& autre) {
  // Without this test, assigning a DAlerteInfoErreur to itself would write its codes into the
  // stored explanation, and DonneExplication would then add them a second time.
  if (this != &autre) {
    titreParDefaut = autre.titreParDefaut && !avecDecoration;
    type = autre.DonneTypeDialogue();
    message = autre.DonneMessage();
    explication = autre.DonneExplication();
    titre = autre.DonneTitreFenetre();
  }
  return *this;
}

DAlerteInfo::~DAlerteInfo() = default;

DAlerteInfo::eTypeDialogue DAlerteInfo::DonneTypeDialogue() const {
  return type;
}

UniChaine DAlerteInfo::DonneMessage() const {
  return message;
}

UniChaine DAlerteInfo::DonneExplication() const {
  return explication;
}

UniChaine DAlerteInfo::DonneTitreFenetre() const {
  return titre;
}

bool DAlerteInfo::EstNULL() const {
  return type == kDialogueIndetermine && message.EstVide() && explication.EstVide() && titre.EstVide();
}

UniChaine DAlerteInfo::DonneChainePourStdException() const {
  // Goes through the virtual DonneExplication, so error codes appear here, unlike in the log text.
  return message + Latin1(" ") + DonneExplication();
}

UniChaine DAlerteInfo::DonneMessagePourJournalisation() const {
  char const* etiquette;
  switch (type) {
    case kDialogueIndetermine:
      etiquette = "(Inconnu)";
      break;
    case kDialogueQuestion:
      etiquette = "(Question)";
      break;
    case kDialogueInformation:
      etiquette = "(Information)";
      break;
    case kDialogueAttention:
    case kDialogueAttentionBis:
      etiquette = "(Attention)";
      break;
    case kDialogueAlerte:
      etiquette = "(ALERTE)";
      break;
    // Reached by kDialogueAlerteFugitive and kDialogueOccupay, which have no tag of their own.
    default:
      etiquette = "(Autre)";
      break;
  }
  UniChaine const tabulation = Latin1("\t");
  // The stored explanation: the error codes stay out of the log.
  return Latin1(etiquette) + tabulation + message + tabulation + explication + tabulation;
}

DAlerteInfoErreur::DAlerteInfoErreur(eTypeDialogue type, UniChaine const& message, UniChaine const& explication,
                                     int code1, UniChaine const& titre, int code2, int code3)
    : DAlerteInfo(type, message, explication, titre), code1(code1), code2(code2), code3(code3) {}

DAlerteInfoErreur::DAlerteInfoErreur(DAlerteInfoErreur const& autre)
    : DAlerteInfo(autre), code1(autre.code1), code2(autre.code2), code3(autre.code3) {
  // The base copy took the explanation with the codes appended.
  explication = autre.explication;
}

DAlerteInfoErreur& DAlerteInfoErreur::operator=(DAlerteInfoErreur const& autre) {
  // The base assignment must come first: it stores the explanation with the codes appended, and
  // the next line puts the plain one back.
  DAlerteInfo::operator=(autre);
  explication = autre.explication;
  code1 = autre.code1;
  code2 = autre.code2;
  code3 = autre.code3;
  return *this;
}

UniChaine DAlerteInfoErreur::DonneExplication() const {
  // Works on a copy, so repeated calls do not pile up codes. Each code is tested by itself, and
  // the label comes only with the first: codes 5, -1 and 7 append "\n\n Code Erreur: 5; 7;".
  UniChaine resultat = explication;
  if (code1 != -1) {
    resultat += AvecCode("\n\n Code Erreur: %d;", code1);
  }
  if (code2 != -1) {
    resultat += AvecCode(" %d;", code2);
  }
  if (code3 != -1) {
    resultat += AvecCode(" %d;", code3);
  }
  return resultat;
}

DAlerteInfoAssertionQt::DAlerteInfoAssertionQt(eTypeDialogue type, UniChaine const& message,
                                               UniChaine const& explication)
    : DAlerteInfo(type, message, explication, UniChaine()) {}

DAlerteInfoAssertionQt::~DAlerteInfoAssertionQt() = default;

DAlerteDeleguay::~DAlerteDeleguay() = default;

void DAlerteDeleguay::MetsDAlerteDeleguay(DAlerteDeleguay* delegue) {
  // Replaces any earlier receiver. The destructor does not clear this pointer, so a receiver has
  // to be unregistered, with null or another one, before it is destroyed.
  sDAlerteDeleguay = delegue;
}

int DAlerteDeleguay::DAlerteParDeleguay(DAlerteInfo const& info) {
  // The receiver is called directly and its answer passed on as is, so a caller cannot tell an
  // answer of 0 from the absence of a receiver.
  return sDAlerteDeleguay ? sDAlerteDeleguay->TraiteDAlerte(info) : 0;
}

int DAlerteDeleguay::DAlerteRappelParDeleguay(DAlerteInfo const& info, UniChaine const& texte) {
  return sDAlerteDeleguay ? sDAlerteDeleguay->TraiteDAlerteRappel(info, texte) : 0;
}
