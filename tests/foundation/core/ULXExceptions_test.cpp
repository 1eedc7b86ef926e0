// Tests of the exceptions: each class's texts, numbers, substituted markers, and one thrown
// and caught.
#include <gtest/gtest.h>

#include <QDBusError>
#include <QString>

#include <functional>

#include "ULXExceptions.h"

namespace {

using namespace ulx::exceptions;

// Uses the implicit conversion to QString, so that the checks compare and print one type.
QString Q(UniChaine const& texte) {
  return texte;
}

struct Textes {
  char const* nom;
  // Returning an Exception by value slices the derived object, so the texts compared are those the
  // base class keeps by itself.
  std::function<Exception()> cree;
  char const* message;
  char const* explication;
};

// The rows pair each constructor with its two texts. The lambdas capture donnee by reference,
// which works because they are called only inside this test.
TEST(ULXExceptions, EveryClassCarriesItsTexts) {
  UniChaine const donnee(QStringLiteral("détail"));
  Textes const cas[] = {
      {"TableNonValide", [&] { return TableNonValide(donnee); }, "Table non valide", "détail"},
      {"ErreurDeserialisation", [&] { return ErreurDeserialisation(donnee); }, "Erreur de désérialisation", "détail"},
      {"OuvertureEchouee", [&] { return OuvertureEchouee(donnee); }, "Ouverture échouée", "détail"},
      {"ValeurIndefinieIterateur", [] { return ValeurIndefinieIterateur(); },
       "Impossible d'accéder à la valeur dans l'itérateur", "L'itérateur doit être à la fin."},
      {"LiberationObjetImpossible", [] { return LiberationObjetImpossible(); },
       "Impossible de libérer l'objet dans l'espace mémoire", ""},
      {"IndexHorsBorne", [] { return IndexHorsBorne(5, 0, 3); }, "L'index est hors limite", "index=5 min=0 max=3"},
      {"OperationInvalide", [] { return OperationInvalide(); }, "L'opération est invalide", ""},
      {"PointeurInvalide", [] { return PointeurInvalide(); }, "Violation d'accès à la mémoire.", ""},
      {"ExceptionX11", [] { return ExceptionX11(977); }, "Opération illégale sur la fenêtre X11 # 977", ""},
      {"ExceptionApiDBus", [] { return ExceptionApiDBus(QStringLiteral("appel refusé"), -5); }, "Exception API DBus.",
       "appel refusé : code -5"},
      {"ExceptionModuleCalvoria", [] { return ExceptionModuleCalvoria(); }, "", ""},
  };
  for (auto const& c : cas) {
    // Names the class in a failure message, since all rows share the checks below.
    SCOPED_TRACE(c.nom);
    Exception const e = c.cree();
    EXPECT_EQ(Q(e.Message()), QString::fromUtf8(c.message));
    EXPECT_EQ(Q(e.Explication()), QString::fromUtf8(c.explication));
    // The separator stays even when a part is empty: with both empty, the full message is " : ".
    EXPECT_EQ(Q(e.MessageComplet()), QString::fromUtf8(c.message) + " : " + QString::fromUtf8(c.explication));
  }
}

// Where long has 32 bits, the values above 32 bits arrive already cut to their low half.
TEST(ULXExceptions, NumbersAreTheirLow32BitsSigned) {
  // 0xFFFFFFFF has all its low 32 bits set, which reads as -1 when signed.
  EXPECT_EQ(Q(IndexHorsBorne(0xFFFFFFFFul, 0, 2).Explication()), "index=-1 min=0 max=2");
  // 2^32 + 7 keeps only 7, and 0x80000000 is the lowest signed 32-bit value.
  EXPECT_EQ(Q(IndexHorsBorne(static_cast<unsigned long>((1ull << 32) + 7), 1, 0x80000000ul).Explication()),
            "index=7 min=1 max=-2147483648");
  EXPECT_EQ(Q(ExceptionX11(static_cast<unsigned long>(0x100000003ull)).Message()),
            QString::fromUtf8("Opération illégale sur la fenêtre X11 # 3"));
}

TEST(ULXExceptions, DBusExplanationByKind) {
  QDBusError const erreur(QDBusError::AccessDenied, QStringLiteral("refusé"));
  // Taken from the enum, so the expected texts don't depend on Qt's numbering.
  QString const type = QString::number(static_cast<int>(QDBusError::AccessDenied));

  // The kind chooses the wording around the name, object here and service below; the error gives
  // the number at the start and the text at the end.
  ExceptionDBus const objet(ExceptionDBus::kEnregistrementObjet, QStringLiteral("/quenor/calvoria"), erreur);
  EXPECT_EQ(Q(objet.Message()), "Erreur DBus");
  EXPECT_EQ(Q(objet.Explication()),
            "Erreur " + type + QString::fromUtf8(" a l'enregistrement de l'objet /quenor/calvoria : refusé"));

  ExceptionDBus const service(ExceptionDBus::kEnregistrementService, QStringLiteral("com.quenor.calvoria"), erreur);
  EXPECT_EQ(Q(service.Explication()),
            "Erreur " + type + QString::fromUtf8(" a l'enregistrement du service com.quenor.calvoria : refusé"));

  // A kind that is neither of the two above keeps the general message but gets an empty
  // explanation. The kind, name and error handed in can still be read back.
  ExceptionDBus const autre(static_cast<ExceptionDBus::eTypeException>(2), QStringLiteral("nom"), erreur);
  EXPECT_EQ(Q(autre.Message()), "Erreur DBus");
  EXPECT_TRUE(Q(autre.Explication()).isEmpty());
  EXPECT_EQ(autre.DonneType(), 2);
  EXPECT_EQ(autre.DonneNom(), "nom");
  EXPECT_EQ(autre.DonneErreur().type(), QDBusError::AccessDenied);
  EXPECT_EQ(autre.DonneErreur().message(), QString::fromUtf8("refusé"));
}

// Markers inside the substituted texts are not substituted again.
TEST(ULXExceptions, SubstitutedTextsKeepTheirMarkers) {
  QDBusError const erreur(QDBusError::Failed, QStringLiteral("raté %1"));
  QString const type = QString::number(static_cast<int>(QDBusError::Failed));
  // If the arguments were put in one after another, the %2 and %3 inside this name would be taken
  // for markers and replaced by later arguments. The name must come out as it went in.
  ExceptionDBus const e(ExceptionDBus::kEnregistrementObjet, QStringLiteral("objet%2%3"), erreur);
  EXPECT_EQ(Q(e.Explication()),
            "Erreur " + type + QString::fromUtf8(" a l'enregistrement de l'objet objet%2%3 : raté %1"));
  // The same rule with a number as the later argument: the %2 in the text must not become 4.
  EXPECT_EQ(Q(ExceptionApiDBus(QStringLiteral("texte %2"), 4).Explication()), "texte %2 : code 4");
}

TEST(ULXExceptions, ThrownIndexOutOfRangeIsCaughtWithItsTexts) {
  // Built directly, as the reference for the texts of the one thrown by the function.
  IndexHorsBorne const attendue(9, 0, 4);
  try {
    LanceIndexHorsBorne(9, 0, 4);
    // Reached only if nothing was thrown; FAIL also leaves the test function.
    FAIL() << "no exception";
  } catch (Exception const& lancee) {
    // The copy is a plain Exception, so the texts must survive both the copy and the loss of the
    // derived part.
    Exception const copie = lancee;
    EXPECT_EQ(Q(copie.Message()), Q(attendue.Message()));
    EXPECT_EQ(Q(copie.Explication()), "index=9 min=0 max=4");
    EXPECT_EQ(Q(copie.MessageComplet()), Q(attendue.MessageComplet()));
  }
  // Checks the thrown type itself, which the catch by base class above doesn't tell.
  EXPECT_THROW(LanceIndexHorsBorne(0, 0, 0), IndexHorsBorne);
}

}  // namespace
