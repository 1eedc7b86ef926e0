// ULXExceptions: each exception's message and explanation, and the throwing helpers.
#include "ULXExceptions.h"

namespace ulx::exceptions {

namespace {

// The literals hold accented letters, so their coding is named; with no length given, decoding
// runs to the terminating zero.
UniChaine Texte(char const* utf8) {
  return UniChaine(utf8, UniChaine::kCodageUTF8);
}

// Numbers are shown as their low 32 bits read as a signed value.
UniChaine Nombre(unsigned long valeur) {
  // ListeT's iterator at position 0 passes position - 1, which wraps to the largest unsigned long;
  // its low 32 bits are all ones, so the text shows -1.
  return UniChaine::DepuisNombre(static_cast<int>(static_cast<std::uint32_t>(valeur)));
}

// One substitution pass, so that a marker inside the name or the D-Bus message stays as it is.
QString ExplicationDBus(ExceptionDBus::eTypeException type, QString const& nom, QDBusError const& erreur) {
  // Stays a template until the return: %1 is the name, %2 the D-Bus message and %3 the error type
  // as a number.
  QString modele;
  switch (type) {
    case ExceptionDBus::kEnregistrementObjet:
      modele = QStringLiteral("Erreur %3 a l'enregistrement de l'objet %1 : %2");
      break;
    case ExceptionDBus::kEnregistrementService:
      modele = QStringLiteral("Erreur %3 a l'enregistrement du service %1 : %2");
      break;
    default:
      // A type outside the two values gives an empty explanation; the exception keeps its message.
      return QString();
  }
  // For a service a.b, a message m and an error type 4: "Erreur 4 a l'enregistrement du service
  // a.b : m".
  return modele.arg(nom, erreur.message(), QString::number(static_cast<int>(erreur.type())));
}

}  // namespace

Exception::Exception(UniChaine const& message, UniChaine const& explication)
    : message(message), explication(explication) {}

UniChaine Exception::Message() const {
  return message;
}

UniChaine Exception::Explication() const {
  return explication;
}

UniChaine Exception::MessageComplet() const {
  return message + Texte(" : ") + explication;
}

TableNonValide::TableNonValide(UniChaine const& explication) : Exception(Texte("Table non valide"), explication) {}

ErreurDeserialisation::ErreurDeserialisation(UniChaine const& explication)
    : Exception(Texte("Erreur de désérialisation"), explication) {}

OuvertureEchouee::OuvertureEchouee(UniChaine const& explication) : Exception(Texte("Ouverture échouée"), explication) {}

ValeurIndefinieIterateur::ValeurIndefinieIterateur()
    : Exception(Texte("Impossible d'accéder à la valeur dans l'itérateur"), Texte("L'itérateur doit être à la fin.")) {}

LiberationObjetImpossible::LiberationObjetImpossible()
    : Exception(Texte("Impossible de libérer l'objet dans l'espace mémoire"), UniChaine()) {}

IndexHorsBorne::IndexHorsBorne(unsigned long index, unsigned long min, unsigned long max)
    : Exception(Texte("L'index est hors limite"),
                Texte("index=") + Nombre(index) + Texte(" min=") + Nombre(min) + Texte(" max=") + Nombre(max)) {}

OperationInvalide::OperationInvalide() : Exception(Texte("L'opération est invalide"), UniChaine()) {}

PointeurInvalide::PointeurInvalide() : Exception(Texte("Violation d'accès à la mémoire."), UniChaine()) {}

ExceptionX11::ExceptionX11(unsigned long fenetre)
    : Exception(Texte("Opération illégale sur la fenêtre X11 # ") + Nombre(fenetre), UniChaine()) {}

// The base is initialised first and reads nom and erreur while they are still whole; only then are
// they moved into the members.
ExceptionDBus::ExceptionDBus(eTypeException type, QString nom, QDBusError erreur)
    : Exception(UniChaine(QStringLiteral("Erreur DBus")), UniChaine(ExplicationDBus(type, nom, erreur))),
      type(type),
      nom(std::move(nom)),
      erreur(std::move(erreur)) {}

// Both texts are empty, so MessageComplet() gives the bare separator.
ExceptionModuleCalvoria::ExceptionModuleCalvoria() : Exception(UniChaine(), UniChaine()) {}

ExceptionModuleCalvoria::ExceptionModuleCalvoria(UniChaine const& message, UniChaine const& explication)
    : Exception(message, explication) {}

ExceptionApiDBus::ExceptionApiDBus(QString const& texte, int code)
    : ExceptionModuleCalvoria(UniChaine(QStringLiteral("Exception API DBus.")),
                              UniChaine(QStringLiteral("%1 : code %2").arg(texte, QString::number(code)))) {}

void LanceIndexHorsBorne(unsigned long index, unsigned long min, unsigned long max) {
  throw IndexHorsBorne(index, min, max);
}

}  // namespace ulx::exceptions
