// Tests of UniChaine's numbers, formatting, tokens and escapes, line ends, analyser form and
// transforms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "UniChaine.h"

namespace {

// Narrow literals are read as UTF-8, so the source has to be compiled with UTF-8 literals.
UniChaine U(char const* utf8) {
  return UniChaine(QString::fromUtf8(utf8));
}

// Units as they stand (no byte-order mark is read).
QString Q(char16_t const* unites) {
  // Reads up to the first null unit, so a text with a null inside can't be written this way.
  return QString(reinterpret_cast<QChar const*>(unites));
}

UniChaine U(char16_t const* unites) {
  return UniChaine(Q(unites));
}

std::string Texte(UniChaine const& chaine) {
  return QString(chaine).toStdString();
}

// Plain strings let a failed comparison print the parts in a readable form.
std::vector<std::string> Textes(std::vector<UniChaine> const& chaines) {
  std::vector<std::string> textes;
  for (UniChaine const& chaine : chaines) {
    textes.push_back(Texte(chaine));
  }
  return textes;
}

// Passes C variable arguments on to vFormat, so the compiler does not check them against the
// format, and each must have the type its conversion reads.
std::string Formate(char const* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Starts with text in it, so a vFormat that appended instead of replacing would fail every row,
  // even the one with an empty format.
  UniChaine resultat(QStringLiteral("ancien texte"));
  resultat.vFormat(U(format), arguments);
  va_end(arguments);
  return Texte(resultat);
}

TEST(UniChaineNombres, DepuisNombre) {
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(255, 16)), "ff");
  // A negative number keeps its sign in base 16 instead of turning into its two's complement
  // digits.
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(-255, 16)), "-ff");
  // Base 0 means decimal.
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(-10, 0)), "-10");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(5, 2, 8, true, true)), "101");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(35, 36)), "z");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(4294967295u, 0)), "4294967295");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(255u, 16, 6, true, false)), "ff");
  // A base Qt cannot write in is read as decimal.
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(10, 1)), "10");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(10u, 40)), "10");
  // For a double the second argument is the number of decimals, not a base, and the value is
  // rounded to it.
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(3.14159, 2)), "3.14");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(2.0, 0)), "2");
  EXPECT_EQ(Texte(UniChaine::DepuisNombre(-1.5, 3)), "-1.500");
}

TEST(UniChaineNombres, DonneNombreFormatay) {
  struct Cas {
    double valeur;
    bool entierSeulement;
    int decimales;
    char const* attendu;
  };
  // Rounding carries into the whole part: 0.999 gives "1,00" and 999999.999 gains a digit group.
  // Halves go up, so 2.5 gives "3". When only the whole part is asked for, the decimals argument
  // has no effect. Otherwise at least one decimal is written: with 0 decimals, 7.5 is rounded
  // first and comes out as "8,0". A negative value that rounds to zero keeps its sign.
  Cas const cas[] = {
      {-1234.5, false, 2, "-1 234,50"},
      {0.999, false, 2, "1,00"},
      {2.5, true, 1, "3"},
      {2.4, true, 1, "2"},
      {1005, true, 1, "1 005"},
      {1234567, false, 1, "1 234 567,0"},
      {0.005, false, 3, "0,005"},
      {7.25, false, 0, "7,0"},
      {7.5, false, 0, "8,0"},
      {999999.999, false, 2, "1 000 000,00"},
      {-0.001, false, 2, "-0,00"},
      {12.5, true, 3, "13"},
      {12.49, true, 2, "12"},
      {2147483647, true, 1, "2 147 483 647"},
      {0.0, true, 0, "0"},
      {2.0, true, 0, "2"},
      {2.5, true, 0, "3"},
      {2.49, true, 0, "2"},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.attendu);
    EXPECT_EQ(Texte(UniChaine::DonneNombreFormatay(c.valeur, c.entierSeulement, c.decimales)), c.attendu);
  }
  EXPECT_EQ(Texte(UniChaine::DonneNombreFormatay(1000000)), "1 000 000");
  EXPECT_EQ(Texte(UniChaine::DonneNombreFormatay(-1234)), "-1 234");
  EXPECT_EQ(Texte(UniChaine::DonneNombreFormatay(0)), "0");
  EXPECT_EQ(Texte(UniChaine::DonneNombreFormatay(999)), "999");
}

TEST(UniChaineFormat, Conversions) {
  UniChaine const mot = U("été");
  // Width, minus and zero flags are read but have no effect on integers.
  EXPECT_EQ(Formate("%5d|%-5d|%05d", 42, 42, 42), "42|42|42");
  EXPECT_EQ(Formate("%d %d", -7, 0), "-7 0");
  // %u prints the argument as signed: 3000000000 - 4294967296 = -1294967296.
  EXPECT_EQ(Formate("%u", static_cast<int>(3000000000u)), "-1294967296");
  // %X gives lower-case digits just like %x, and a negative value is written with a sign.
  EXPECT_EQ(Formate("%x %X %x", 255, 255, -255), "ff ff -ff");
  // Without a number %f writes ten decimals. A number before the f is the count of decimals, not a
  // width: %2f gives "2.50", %0f rounds 2.7 to "3", and %03f gives three decimals.
  EXPECT_EQ(Formate("%f", 2.5), "2.5000000000");
  EXPECT_EQ(Formate("%2f", 2.5), "2.50");
  EXPECT_EQ(Formate("%0f", 2.7), "3");
  EXPECT_EQ(Formate("%03f", 1.0), "1.000");
  // %s takes a pointer to a UniChaine, not to characters. A null pointer writes nothing but still
  // uses up its argument, so the %d after it reads 3.
  EXPECT_EQ(Formate("[%s]", &mot), "[été]");
  EXPECT_EQ(Formate("[%s]%d", static_cast<UniChaine const*>(nullptr), 3), "[]3");
  EXPECT_EQ(Formate("100%%"), "100%");
  // %c keeps the low 16 bits: 0x100E9 becomes 0x00E9, é.
  EXPECT_EQ(Formate("%c%c", 0x41, 0x100E9), "Aé");
  EXPECT_EQ(Formate("%p", reinterpret_cast<void*>(0x1234abcd)), "0x1234abcd");
  EXPECT_EQ(Formate("%p", static_cast<void*>(nullptr)), "0x0");
  EXPECT_EQ(Formate("é%d€", 1), "é1€");
  EXPECT_EQ(Formate(""), "");
  // A byte-order mark inside the format is kept as text. The literal is split because b is a
  // hexadecimal digit and would otherwise be taken into the \xBF escape.
  EXPECT_EQ(Formate("a\xEF\xBB\xBF"
                    "b%d",
                    1),
            "a\xEF\xBB\xBF"
            "b1");
}

// An unknown conversion appends nothing and leaves its argument for the next one.
TEST(UniChaineFormat, ConversionsInconnuesEtFin) {
  EXPECT_EQ(Formate("%q%d", 7), "7");
  // The dot is itself the unknown conversion. It is dropped, the scan resumes after it, and "2f"
  // is copied as ordinary text.
  EXPECT_EQ(Formate("%.2f", 1.5), "2f");
  // A conversion cut off by the end of the format vanishes, along with any flags and width already
  // read.
  EXPECT_EQ(Formate("abc%"), "abc");
  EXPECT_EQ(Formate("abc%05"), "abc");
  EXPECT_EQ(Formate("a%-"), "a");
}

TEST(UniChaineFormat, FormatAvecLuiMemeCommeFormat) {
  UniChaine texte = U("x%dy");
  // The format is the very object being overwritten, so it must be read in full, or copied, before
  // the result is stored.
  EXPECT_EQ(Texte(texte.Format(texte, 5)), "x5y");
  EXPECT_EQ(Texte(texte), "x5y");
}

TEST(UniChaineFormat, SprintfQt) {
  UniChaine texte;
  // Unlike Format, this follows the C rules: %05.1f pads 3.1 with zeros to five characters, %3d
  // pads with spaces, and %s reads a UTF-8 byte string.
  EXPECT_EQ(Texte(texte.sprintf("%05.1f|%s|%3d", 3.14159, "\xC3\xA9", 7)), "003.1|é|  7");
  // The format is Latin-1.
  EXPECT_EQ(Texte(texte.sprintf("\xE9t\xE9 %d", 1)), "été 1");
  EXPECT_EQ(Texte(texte), "été 1");
}

// The coded forms read their format in the coding given, then format it.
TEST(UniChaineFormat, SprintfDansUnCodage) {
  UniChaine texte(QStringLiteral("avant"));
  EXPECT_EQ(Texte(texte.sprintf(UniChaine::kCodageWinLatin1, "\x80 %d %s", 5, "x")), "€ 5 x");
  EXPECT_EQ(Texte(texte.sprintf(UniChaine::kCodageUTF8, "\xC3\xA9%04d", 42)), "é0042");
  // The coding applies to the format only: 0xA4 is the euro sign in Latin-9, while the %s argument
  // is still read as UTF-8.
  EXPECT_EQ(Texte(texte.sprintf(UniChaine::kCodageLatin9, "\xA4%s", "\xC3\xA9")), "€é");
  EXPECT_EQ(Texte(texte), "€é");
}

struct CasJetons {
  char const* texte;
  bool garderVides;
  // When true, a backslash keeps the separator after it inside the part, and a doubled backslash
  // stands for one.
  bool echappements;
  std::vector<std::string> jetons;
};

TEST(UniChaineJetons, Jetonise) {
  // An empty text gives one empty part when empty parts are kept and none otherwise. With escapes
  // on, the run of backslashes before a separator decides: two make one backslash and the
  // separator still splits, three make one backslash plus a literal separator. A lone backslash at
  // the end stays as it is.
  CasJetons const cas[] = {
      {"a;", true, false, {"a", ""}},
      {"a;", false, false, {"a"}},
      {";a;;b;", true, false, {"", "a", "", "b", ""}},
      {";a;;b;", false, false, {"a", "b"}},
      {"", true, false, {""}},
      {"", false, false, {}},
      {"a\\;b;c", true, true, {"a;b", "c"}},
      {"a\\\\;b", true, true, {"a\\", "b"}},
      {"a\\\\\\;b", true, true, {"a\\;b"}},
      {"a\\;b\\;c;d", false, true, {"a;b;c", "d"}},
      {"a\\", true, true, {"a\\"}},
      {"a\\;", true, true, {"a;"}},
      {";;", true, true, {"", "", ""}},
      {";;", false, true, {}},
      // Empty parts are dropped only after the escaped separators are joined again.
      {"a\\;;b", false, true, {"a;", "b"}},
      {"a\\;;b", true, true, {"a;", "b"}},
      {"a\\;;;b", false, true, {"a;", "b"}},
      {"a\\;;;b", true, true, {"a;", "", "b"}},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(testing::Message() << c.texte << " vides " << c.garderVides << " echappements " << c.echappements);
    EXPECT_EQ(Textes(U(c.texte).Jetonise(u';', c.garderVides, c.echappements)), c.jetons);
  }
}

TEST(UniChaineJetons, JetoniseEnListe) {
  // Escapes are not handled here: "a\;c" splits after the backslash, which stays in its part.
  std::list<UniChaine> const jetons = U("b;;a\\;c").JetoniseEnListe(u';', true);
  std::vector<std::string> obtenus;
  for (UniChaine const& jeton : jetons) {
    obtenus.push_back(Texte(jeton));
  }
  EXPECT_EQ(obtenus, (std::vector<std::string>{"b", "", "a\\", "c"}));
  EXPECT_EQ(U("b;;a").JetoniseEnListe(u';', false).size(), 2u);
}

TEST(UniChaineJetons, Joindre) {
  // The object itself is the separator; the parts are the argument.
  UniChaine const pointVirgule = U(";");
  EXPECT_EQ(Texte(pointVirgule.Joindre({U("a;b"), U("c")}, true)), "a\\;b;c");
  EXPECT_EQ(Texte(pointVirgule.Joindre({U("a;b"), U("c")}, false)), "a;b;c");
  EXPECT_EQ(Texte(pointVirgule.Joindre({}, true)), "");
  // An empty list and a list of one empty part both join to "", so splitting again can't tell them
  // apart.
  EXPECT_EQ(Texte(pointVirgule.Joindre({U("")}, true)), "");
  // A separator of several units is never escaped.
  EXPECT_EQ(Texte(U(", ").Joindre({U("a, b"), U("c\\")}, true)), "a, b, c\\");
}

TEST(UniChaineJetons, JoindrePuisJetoniserRendLesParties) {
  // The parts are chosen to upset a careless join: empty ones at both ends, a backslash just
  // before the separator, a bare separator, and one that already looks escaped. The backslash
  // ending "x\" has to be doubled, or it would escape the separator that follows.
  std::vector<UniChaine> const parties = {U(""), U("x\\"), U(";"), U("\\;"), U("a;;b\\\\"), U("")};
  UniChaine const joint = U(";").Joindre(parties, true);
  // The round trip needs both flags: dropping empty parts would lose the first and last, and
  // ignoring escapes would split inside ";".
  EXPECT_EQ(Textes(joint.Jetonise(u';', true, true)), Textes(parties));
}

TEST(UniChaineJetons, EncodeEtDecodeBackslash) {
  UniChaine const extras = U(";\\,");
  // The backslash is listed first and only once, although the extras hold it in second place.
  EXPECT_EQ(Texte(extras.ListeCaracteresTraitementBackslashAvecCaracteresSupplementaires()), "\\;,");
  UniChaine const original = U("a\\b;c,d");
  UniChaine const encode = original.EncodeBackslash(extras);
  EXPECT_EQ(Texte(encode), "a\\\\b\\;c\\,d");
  EXPECT_EQ(Texte(original), "a\\b;c,d");
  EXPECT_EQ(Texte(encode.DecodeBackslash(extras)), "a\\b;c,d");
  UniChaine modifie = original;
  // On a text that is not const both calls edit in place and can be chained; the const calls above
  // left the original as it was.
  modifie.EncodeBackslash(extras).DecodeBackslash(extras);
  EXPECT_EQ(Texte(modifie), "a\\b;c,d");
}

TEST(UniChaineFinsDeLigne, ConvertisRetoursDeCharriot) {
  struct Cas {
    UniChaine::eCodage codage;
    char16_t const* attendu;
  };
  // Mixes each kind of ending: \r\n is one break, but \n\r is two. The two U+FFFF units at the end
  // together count as one break.
  char16_t const* const texte = u"a\nb\r\nc\rd\n\re\xFFFF\xFFFF";
  // The coding picks the line ending: \r\n for WinLatin1, \n for Latin9, \r for MacRoman. UTF8 and
  // DOS leave the text as it is, the U+FFFF units included.
  Cas const cas[] = {
      {UniChaine::kCodageWinLatin1, u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"},
      {UniChaine::kCodageLatin9, u"a\nb\nc\nd\n\ne\n"},
      {UniChaine::kCodageMacRoman, u"a\rb\rc\rd\r\re\r"},
      {UniChaine::kCodageUTF8, texte},
      {UniChaine::kCodageDOS, texte},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.codage);
    UniChaine chaine = U(texte);
    EXPECT_EQ(QString(chaine.ConvertisRetoursDeCharriot(c.codage)), Q(c.attendu));
  }
  UniChaine chaine = U("x\ny\r\n");
  // An existing \r\n must not turn into \r\r\n when it meets the same target ending.
  chaine.ConvertisRetoursDeCharriot(UniChaine::kCodageWinLatin1);
  EXPECT_EQ(Texte(chaine), "x\r\ny\r\n");
  EXPECT_EQ(Texte(chaine.ConvertisRetoursDeCharriot(UniChaine::kCodageLatin9)), "x\ny\n");
}

TEST(UniChaineAnalyseur, MarqueLesEspacesFines) {
  int longueur = -1;
  // The array belongs to the caller, who frees it with delete[], hence the unique_ptr of char[].
  std::unique_ptr<char[]> const simple(U(u"a\u2009b\u202Fc d").CreeCStringPourAnalyseur(longueur));
  // Seven bytes: each narrow space becomes the single byte 0x05, and the ordinary space between c
  // and d stays a space.
  EXPECT_EQ(longueur, 7);
  EXPECT_EQ(std::string(simple.get()), std::string("a\x05"
                                                   "b\x05"
                                                   "c d"));

  // After a combining mark the position is the one in the composed text.
  UniChaine const compose = U(u"e\u0301\u2006x\u200A");
  std::unique_ptr<char[]> const octets(compose.CreeCStringPourAnalyseur(longueur));
  EXPECT_EQ(longueur, 4);
  // e and U+0301 become one byte, so U+2006, third in the text, lands on the second byte. Marking
  // it at its original index would overwrite the x.
  EXPECT_EQ(std::string(octets.get()), std::string("\x8E\x05x\x05"));
  EXPECT_EQ(std::string(compose.PreteCStringPourAnalyseur()), std::string("\x8E\x05x\x05"));
}

TEST(UniChaineAnalyseur, ConvertisEspacesAnalyseur) {
  UniChaine chaine =
      U("a\x05"
        "b\x05");
  // Every 0x05 becomes the one unit given. The way out maps several narrow spaces to the same
  // byte, so their original kinds don't come back.
  EXPECT_EQ(QString(chaine.ConvertisEspacesAnalyseur(0x2009)), Q(u"a\u2009b\u2009"));
}

TEST(UniChaineAnalyseur, IntervalleDansComposition) {
  struct Cas {
    char16_t const* texte;
    unsigned int debut, fin, debutTexte, finTexte;
  };
  // The first two numbers index the composed text, the last two the text as stored. Three accented
  // letters followed by x occupy units 0 to 5 with x at 6, so composed 1 to 3 becomes 2 to 6. An
  // index always lands on a base letter, not on its mark.
  Cas const cas[] = {
      {u"abcd", 1, 2, 1, 2},
      {u"e\u0301te\u0301", 0, 0, 0, 0},
      {u"e\u0301te\u0301", 1, 2, 2, 3},
      {u"e\u0301te\u0301", 2, 2, 3, 3},
      {u"e\u0301e\u0301e\u0301x", 1, 3, 2, 6},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(Q(c.texte).toStdString());
    unsigned int debutTexte = 99, finTexte = 99;
    U(c.texte).IntervallePourIntervalleDansComposition(c.debut, c.fin, debutTexte, finTexte);
    EXPECT_EQ(debutTexte, c.debutTexte);
    EXPECT_EQ(finTexte, c.finTexte);
  }
}

TEST(UniChainePourcent, EchappeEtDesechappe) {
  UniChaine const texte = U("a b/é:~");
  // Non-ASCII text is escaped as its UTF-8 bytes, so é gives two triples.
  EXPECT_EQ(Texte(texte.DonneChaineEchappayPourcent(U(""), U(""))), "a%20b/%C3%A9:~");
  // The first list holds characters to leave alone, here the space; the second holds characters to
  // escape although they would normally stay, here a and ~.
  EXPECT_EQ(Texte(texte.DonneChaineEchappayPourcent(U(" "), U("a~"))), "%61 b/%C3%A9:%7E");
  EXPECT_EQ(Texte(U("a%20b%2F%C3%A9%3a").DonneChaineDesechappeePourcent(U("ignoré"))), "a b/é:");
  struct Cas {
    char const* echappe;
    char const* attendu;
  };
  // Only hexadecimal pairs are decoded; anything else stays as it stands.
  Cas const cas[] = {
      {"%zz", "%zz"}, {"%2x", "%2x"}, {"%g1%41", "%g1A"}, {"%4", "%4"}, {"100%", "100%"}, {"%%41", "%A"},
  };
  // A percent sign that starts no valid pair uses up only itself, so the scan goes on right after
  // it: "%%41" gives "%A", and the %41 after "%g1" is still decoded.
  for (auto const& c : cas) {
    EXPECT_EQ(Texte(U(c.echappe).DonneChaineDesechappeePourcent(U(""))), c.attendu) << c.echappe;
  }
}

TEST(UniChaineTransformations, Blancs) {
  UniChaine chaine = U(" \t a  b \n");
  // Only the ends are trimmed; the two spaces between a and b remain.
  EXPECT_EQ(Texte(chaine.NettoieBlancs()), "a  b");
  struct Cas {
    char const* texte;
    char const* attendu;
  };
  // Between letters a run of any blanks becomes one space, so a tab there turns into a space too.
  // The closing \n of the first row stays a \n.
  Cas const cas[] = {
      {"  a\tb\n", " a b\n"},
      {"a  \t b", "a b"},
      {"a", "a"},
      {"", ""},
      // A single blank stays one blank; a run of blanks keeps its first and last.
      {" ", " "},
      {"\t", "\t"},
      {"  ", "  "},
      {"\t \n", "\t\n"},
  };
  for (auto const& c : cas) {
    UniChaine consolide = U(c.texte);
    EXPECT_EQ(Texte(consolide.ConsolideBlancs()), c.attendu) << "[" << c.texte << "]";
  }
}

TEST(UniChaineTransformations, Casse) {
  UniChaine const original = U("ÉtÉ ß");
  // ß becomes SS, so the upper-case text can be longer than the original.
  EXPECT_EQ(Texte(original.Majusculise()), "ÉTÉ SS");
  EXPECT_EQ(Texte(original.Minusculise()), "été ß");
  EXPECT_EQ(Texte(original), "ÉtÉ ß");
  UniChaine modifie = original;
  modifie.Minusculise();
  EXPECT_EQ(Texte(modifie), "été ß");

  struct Cas {
    char const* texte;
    char const* minuscule;
    char const* majuscule;
  };
  // The first letter is changed only if the result is still one unit: ß would become SS, so it
  // stays. Ǆ keeps its full capital form and does not take the title-case one.
  Cas const cas[] = {
      {"École", "école", "École"}, {"été", "été", "Été"}, {"1a", "1a", "1a"},
      {"ßa", "ßa", "ßa"},          {"", "", ""},          {"Ǆx", "ǆx", "Ǆx"},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.texte);
    UniChaine minuscule = U(c.texte);
    EXPECT_EQ(Texte(minuscule.MinusculisePremiereLettre()), c.minuscule);
    UniChaine majuscule = U(c.texte);
    EXPECT_EQ(Texte(majuscule.MajusculisePremiereLettre()), c.majuscule);
    UniChaine const constante = U(c.texte);
    EXPECT_EQ(Texte(constante.DonneChaineMajusculiseePremiereLettre()), c.majuscule);
    EXPECT_EQ(Texte(constante), c.texte);
  }
}

TEST(UniChaineTransformations, Apostrophes) {
  UniChaine chaine = U("l’été `´‘'");
  chaine.NormaliseApostrophe(u'\'');
  EXPECT_EQ(Texte(chaine), "l'été ''''");
  // A text that consists of a single apostrophe is expected back unchanged.
  UniChaine seule = U("’");
  seule.NormaliseApostrophe(u'\'');
  EXPECT_EQ(Texte(seule), "’");
}

TEST(UniChaineTransformations, AccentsEtLigatures) {
  UniChaine const texte = U("Élève à Noël, Ça");
  EXPECT_EQ(Texte(texte.DonneChaineSansAccents()), "Eleve a Noel, Ca");
  EXPECT_EQ(Texte(texte.DonneChaineMinusculiseSansAccents()), "eleve a noel, ca");
  EXPECT_EQ(Texte(texte), "Élève à Noël, Ça");
  UniChaine ligatures = U("Œuvre cœur æ Æ ß");
  // Each ligature expands in its own case, so Œ gives OE and not Oe. ß is left alone.
  EXPECT_EQ(Texte(ligatures.Deligature()), "OEuvre coeur ae AE ß");
}

TEST(UniChaineTransformations, ClefDeTri) {
  // The key is the text in lower case without accents, ligatures, spaces or punctuation, then a
  // space, then the original.
  EXPECT_EQ(Texte(U("L’Œuvre d’été 2!").DonneChainePourTri()), "loeuvredete2 L’Œuvre d’été 2!");
  EXPECT_EQ(Texte(U("").DonneChainePourTri()), " ");
  // Both keys begin with "ete ", so the texts sort next to each other and the original after the
  // space settles their order.
  UniChaine const a = U("Été").DonneChainePourTri();
  UniChaine const b = U("ete").DonneChainePourTri();
  EXPECT_EQ(Texte(a), "ete Été");
  EXPECT_EQ(Texte(b), "ete ete");
}

TEST(UniChaineTransformations, Rot13) {
  UniChaine chaine = U("azN07šм");
  // Letters move by 13 and digits by 5, so 0 gives 5 and 7 gives 2. Letters outside a to z stay as
  // they are.
  EXPECT_EQ(Texte(chaine.CrypterRot13()), "nmA52šм");
  UniChaine phrase = U("Hello, World 2024! Zz9");
  phrase.CrypterRot13();
  EXPECT_EQ(Texte(phrase), "Uryyb, Jbeyq 7579! Mm4");
  // A second pass restores the text, because 13 + 13 = 26 and 5 + 5 = 10.
  EXPECT_EQ(Texte(phrase.CrypterRot13()), "Hello, World 2024! Zz9");
}

TEST(UniChaineTransformations, NettoieHTML) {
  struct Cas {
    char const* texte;
    char const* attendu;
  };
  // A tag runs from a < to the next >, whatever lies between, so in "x<a<b>y" the inner < goes
  // with it. A < that is never closed stays, together with the text after it.
  Cas const cas[] = {
      {"a<b>c</b>", "ac"}, {"мо<i>м</i>о", "момо"}, {"x<a<b>y", "xy"}, {"a<b", "a<b"}, {"a>b", "a>b"},
      {"<i>x</i><", "x<"}, {"a<b>c<d", "ac<d"},     {"<><>", ""},      {"", ""},
  };
  for (auto const& c : cas) {
    UniChaine chaine = U(c.texte);
    EXPECT_EQ(Texte(chaine.NettoieHTML()), c.attendu) << c.texte;
  }
}

TEST(UniChaineTransformations, DonneEntierHex) {
  struct Cas {
    char const* texte;
    unsigned int attendu;
  };
  // Characters that are not hexadecimal digits are skipped, not treated as an end: in "0x1F" the x
  // drops out and 01F gives 31. With more than eight digits the leading ones are shifted out, so
  // nine digits keep the last eight.
  Cas const cas[] = {
      {"ff", 255u}, {"", 0u}, {"0x1F", 31u}, {"G1h2", 0x12u}, {"FFFFFFFF1", 0xFFFFFFF1u}, {"dead BEEF", 0xDEADBEEFu},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(c.texte).DonneEntierHex(), c.attendu) << c.texte;
  }
}

}  // namespace
