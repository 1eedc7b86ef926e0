// Tests of the alert description: titles, normalised texts, error forms and codes, and the
// delegate's answer.
#include "DAlerteInfo.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "OutilsTestsNoyau.h"

namespace {

using OutilsTestsNoyau::NomExecutable;

UniChaine U(QString const& texte) {
  return UniChaine(texte);
}

QString Q(UniChaine const& texte) {
  return QString(texte);
}

// Lets a test pass numbers that may have no enumerator, such as 9 or -1.
DAlerteInfo::eTypeDialogue Type(int valeur) {
  return static_cast<DAlerteInfo::eTypeDialogue>(valeur);
}

// Sets the class's decoration for one test.
struct DecorationTemporaire {
  // Both members are static and so shared by every description in the program; an object of this
  // type has to live as long as the titles it should affect are being built.
  explicit DecorationTemporaire(QString const& texte) {
    DAlerteInfo::avecDecoration = true;
    DAlerteInfo::decoration = U(texte);
  }
  // Runs on each way out of the test, a failed assertion included. It puts back fixed values
  // rather than the earlier ones, so two of these must not be nested.
  ~DecorationTemporaire() {
    DAlerteInfo::avecDecoration = false;
    DAlerteInfo::decoration = UniChaine();
  }
};

// Records what it receives and answers fixed values.
class DelegueEssai : public DAlerteDeleguay {
 public:
  int TraiteDAlerte(DAlerteInfo const& info) override {
    recu = Q(info.DonneMessage());
    // The two methods answer different values and record different texts, so a test can tell which
    // one was called and that its answer came back unchanged.
    return 0x80;
  }
  int TraiteDAlerteRappel(DAlerteInfo const& info, UniChaine const& texte) override {
    recu = Q(info.DonneMessage()) + QLatin1Char('/') + Q(texte);
    return 0x4000;
  }
  QString recu;
};

}  // namespace

TEST(DAlerteInfo, DefaultDescriptionIsNull) {
  DAlerteInfo const info;
  EXPECT_EQ(info.DonneTypeDialogue(), 0);
  EXPECT_TRUE(info.DonneMessage().EstVide());
  EXPECT_TRUE(info.DonneExplication().EstVide());
  EXPECT_TRUE(info.DonneTitreFenetre().EstVide());
  EXPECT_TRUE(info.titreParDefaut);
  // Being null is not a matter of empty texts: the next test passes three empty texts and type 0
  // to the full constructor and gets a description that is not null.
  EXPECT_TRUE(info.EstNULL());
}

TEST(DAlerteInfo, EmptyTitleBecomesTheProgramName) {
  DAlerteInfo const vide(Type(0), UniChaine(), UniChaine(), UniChaine());
  EXPECT_EQ(Q(vide.DonneTitreFenetre()), NomExecutable());
  EXPECT_TRUE(vide.titreParDefaut);
  EXPECT_FALSE(vide.EstNULL());

  DAlerteInfo const espace(DAlerteInfo::kDialogueInformation, U("m"), UniChaine(), U(" "));
  // Only an empty title is replaced; a single space counts as a title the caller chose.
  EXPECT_EQ(Q(espace.DonneTitreFenetre()), QStringLiteral(" "));
  EXPECT_FALSE(espace.titreParDefaut);

  // This form takes no title at all, so it ends up with the program's name as well.
  DAlerteInfoAssertionQt const assertion(DAlerteInfo::kDialogueAlerte, U("a"), U("b"));
  EXPECT_EQ(Q(assertion.DonneTitreFenetre()), NomExecutable());
  EXPECT_TRUE(assertion.titreParDefaut);
}

TEST(DAlerteInfo, DecoratedDefaultTitle) {
  DecorationTemporaire const decoration(QStringLiteral("Quenor's"));
  // The empty title becomes the decoration followed by the program's name in parentheses.
  DAlerteInfo const info(DAlerteInfo::kDialogueAttention, U("m"), UniChaine(), UniChaine());
  // Decorated first, then its apostrophe made typographic like the others.
  EXPECT_EQ(Q(info.DonneTitreFenetre()), QStringLiteral("Quenor\u2019s (") + NomExecutable() + QLatin1Char(')'));
  EXPECT_TRUE(info.titreParDefaut);
  // A copy made while decoration is on no longer counts its title as the default one.
  DAlerteInfo const copie(info);
  // Without decoration a copy keeps the flag, as CopyIsNotNormalisedAgain checks.
  EXPECT_FALSE(copie.titreParDefaut);
}

TEST(DAlerteInfo, TextsAreNormalised) {
  // A carriage return with its line feed makes one line end, and a lone one makes one too. So
  // "\r\r\n" gives two, the lone return and then the pair, and "\n\r" also gives two, because in
  // that order they are no pair.
  struct Cas {
    QString brut;
    QString message;
  } const cas[] = {
      {QStringLiteral("l'index"), QStringLiteral("l\u2019index")},
      {QStringLiteral("a\r\nb\rc"), QStringLiteral("a\nb\nc")},
      {QStringLiteral("\r\r\n"), QStringLiteral("\n\n")},
      {QStringLiteral("\n\r"), QStringLiteral("\n\n")},
      {QStringLiteral("d'a\r\n'"), QStringLiteral("d\u2019a\n\u2019")},
  };
  for (Cas const& c : cas) {
    DAlerteInfo const info(DAlerteInfo::kDialogueAlerte, U(c.brut), U(c.brut), U(QStringLiteral("t'\r\n")));
    EXPECT_EQ(Q(info.DonneMessage()), c.message) << c.brut.toStdString();
    EXPECT_EQ(Q(info.DonneExplication()), c.message) << c.brut.toStdString();
    // The title keeps its carriage returns.
    EXPECT_EQ(Q(info.DonneTitreFenetre()), QStringLiteral("t\u2019\r\n"));
  }
}

TEST(DAlerteInfo, StdExceptionAndLogTexts) {
  DAlerteInfo const info(DAlerteInfo::kDialogueInformation, U("m"), U("e"), U("t"));
  EXPECT_EQ(Q(info.DonneChainePourStdException()), QStringLiteral("m e"));
  // Type, message and explanation are each followed by a tab; the title "t" does not appear.
  EXPECT_EQ(Q(info.DonneMessagePourJournalisation()), QStringLiteral("(Information)\tm\te\t"));

  // Types 0 to 4 have labels of their own and 6 shares that of 3. The other numbers tried,
  // negative or beyond the range, fall back to "(Autre)".
  struct Cas {
    int type;
    char const* etiquette;
  } const cas[] = {{0, "(Inconnu)"}, {1, "(Question)"},  {2, "(Information)"}, {3, "(Attention)"}, {4, "(ALERTE)"},
                   {5, "(Autre)"},   {6, "(Attention)"}, {7, "(Autre)"},       {9, "(Autre)"},     {-1, "(Autre)"}};
  for (Cas const& c : cas) {
    DAlerteInfo const typee(Type(c.type), U("m"), UniChaine(), U("t"));
    EXPECT_EQ(Q(typee.DonneMessagePourJournalisation()), QString::fromLatin1(c.etiquette) + QStringLiteral("\tm\t\t"))
        << c.type;
    // A number without a label of its own is still stored as given.
    EXPECT_EQ(typee.DonneTypeDialogue(), c.type);
  }
}

TEST(DAlerteInfoErreur, CodesFollowTheExplanation) {
  // The value -1 means no code, while 0 and -2 are shown like any other. The heading comes with
  // the first code: 12, -1, 7 gives "Code Erreur: 12; 7;", whereas -1, 5, -1 adds just " 5;" to
  // the explanation.
  struct Cas {
    int code1, code2, code3;
    QString explication;
  } const cas[] = {
      {12, -1, 7, QStringLiteral("e\n\n Code Erreur: 12; 7;")},
      {-1, 5, -1, QStringLiteral("e 5;")},
      {-1, -1, -1, QStringLiteral("e")},
      {0, -2, 3, QStringLiteral("e\n\n Code Erreur: 0; -2; 3;")},
  };
  for (Cas const& c : cas) {
    // The first code goes before the title and the two others after it; a swap among the codes
    // would still compile.
    DAlerteInfoErreur const erreur(DAlerteInfo::kDialogueAlerte, U("m"), U("e"), c.code1, U("t"), c.code2, c.code3);
    EXPECT_EQ(Q(erreur.DonneExplication()), c.explication);
    EXPECT_EQ(Q(erreur.DonneTitreFenetre()), QStringLiteral("t"));
    EXPECT_EQ(Q(erreur.DonneChainePourStdException()), QStringLiteral("m ") + c.explication);
    // The log shows the stored explanation only.
    EXPECT_EQ(Q(erreur.DonneMessagePourJournalisation()), QStringLiteral("(ALERTE)\tm\te\t"));

    // A copy is a plain description whose explanation holds the codes.
    DAlerteInfo const copie(erreur);
    // The plain copy has no codes of its own, so it must take the explanation as the error
    // description gives it, codes included. That text is now the stored one, which is why its log
    // line shows the codes while the original's does not.
    EXPECT_EQ(Q(copie.DonneExplication()), c.explication);
    EXPECT_EQ(Q(copie.DonneMessagePourJournalisation()),
              QStringLiteral("(ALERTE)\tm\t") + c.explication + QLatin1Char('\t'));
    EXPECT_EQ(copie.DonneTypeDialogue(), DAlerteInfo::kDialogueAlerte);
    EXPECT_FALSE(copie.titreParDefaut);
    DAlerteInfo affectee;
    // Assignment has to build the same text as the copy constructor; comparing the two log lines
    // checks type, message and explanation at once.
    affectee = erreur;
    EXPECT_EQ(Q(affectee.DonneMessagePourJournalisation()), Q(copie.DonneMessagePourJournalisation()));

    // A copy that stays an error description carries its codes once, not twice.
    DAlerteInfoErreur const copieErreur(erreur);
    // Starts with other values in every field, so anything the assignment forgot, such as code 98,
    // would show in the checks below.
    DAlerteInfoErreur erreurAffectee(DAlerteInfo::kDialogueQuestion, U("x"), U("y"), 99, U("z"), 98, 97);
    erreurAffectee = erreur;
    std::initializer_list<DAlerteInfoErreur const*> const copies{&copieErreur, &erreurAffectee};
    for (DAlerteInfoErreur const* autre : copies) {
      EXPECT_EQ(Q(autre->DonneExplication()), c.explication);
      // The log still has the bare "e": the codes stayed apart from the text. Had they been merged
      // into it, reading the explanation would add them a second time.
      EXPECT_EQ(Q(autre->DonneMessagePourJournalisation()), QStringLiteral("(ALERTE)\tm\te\t"));
      EXPECT_EQ(Q(autre->DonneTitreFenetre()), QStringLiteral("t"));
      EXPECT_EQ(autre->DonneTypeDialogue(), DAlerteInfo::kDialogueAlerte);
    }
  }
}

TEST(DAlerteInfo, CopyIsNotNormalisedAgain) {
  DAlerteInfo const info(DAlerteInfo::kDialogueQuestion, U("q"), UniChaine(), UniChaine());
  DAlerteInfo const copie(info);
  EXPECT_EQ(copie.DonneTypeDialogue(), DAlerteInfo::kDialogueQuestion);
  EXPECT_EQ(Q(copie.DonneTitreFenetre()), NomExecutable());
  EXPECT_TRUE(copie.titreParDefaut);
}

TEST(DAlerteDeleguay, AnswersZeroWithoutDelegate) {
  DAlerteInfo const info(DAlerteInfo::kDialogueAlerte, U("m"), UniChaine(), UniChaine());
  // Relies on no delegate being set when the test starts, since the registration is shared by the
  // whole program.
  EXPECT_EQ(DAlerteDeleguay::DAlerteParDeleguay(info), 0);
  EXPECT_EQ(DAlerteDeleguay::DAlerteRappelParDeleguay(info, U("cle")), 0);

  DelegueEssai delegue;
  DAlerteDeleguay::MetsDAlerteDeleguay(&delegue);
  EXPECT_EQ(DAlerteDeleguay::DAlerteParDeleguay(info), 0x80);
  EXPECT_EQ(delegue.recu, QStringLiteral("m"));
  EXPECT_EQ(DAlerteDeleguay::DAlerteRappelParDeleguay(info, U("cle")), 0x4000);
  EXPECT_EQ(delegue.recu, QStringLiteral("m/cle"));

  // The delegate is a local object, so it must be unregistered before the test ends, or later
  // alerts would reach a destroyed object. The checks before this line are EXPECT ones, which let
  // the test go on to it after a failure.
  DAlerteDeleguay::MetsDAlerteDeleguay(nullptr);
  // Emptied so that the last check shows the delegate was not called, and not merely that 0 was
  // answered.
  delegue.recu.clear();
  EXPECT_EQ(DAlerteDeleguay::DAlerteParDeleguay(info), 0);
  EXPECT_TRUE(delegue.recu.isEmpty());
}
