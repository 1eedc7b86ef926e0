// Tests of ChaineN's storage (sharing, growth, threads), editing with its range errors,
// comparisons and searches.
#include "ChaineN.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "OutilsChaineNTest.h"
#include "ULXExceptions.h"

namespace {

using ulx::ChaineN;

// Whether the units are followed by the zero unit the block always keeps.
bool EstTerminee(ChaineN const& chaine) {
  // The null test comes first because a string without storage has no unit to read. Otherwise the
  // index is one past the last unit, where the zero must stand.
  return !chaine.PreteUniCString() || chaine.PreteUniCString()[chaine.Longueur()] == 0;
}

// There are two empty states: no block at all, and a block holding no units. They are equal under
// ==, yet Compare puts the one without a block first, so a zero from Compare and == are not
// interchangeable here.
TEST(ChaineNStockage, EmptyWithAndWithoutStorage) {
  ChaineN const sans;
  ChaineN videe = N(u"abc");
  videe.Vide();
  EXPECT_TRUE(sans.EstVide());
  EXPECT_TRUE(videe.EstVide());
  EXPECT_EQ(sans.PreteUniCString(), nullptr);
  EXPECT_NE(videe.PreteUniCString(), nullptr);
  EXPECT_TRUE(sans == videe);
  EXPECT_EQ(sans.Compare(videe), -1);
  EXPECT_EQ(videe.Compare(sans), 1);
  EXPECT_EQ(sans.Compare(ChaineN()), 0);
  // Three units were stored with a capacity of 2 * 3 + 1 = 7, and Vide leaves that unchanged.
  EXPECT_EQ(videe.DonneCapacite(), 7u) << "emptying keeps the block";
}

// The capacity counts the final zero unit. Two units and the zero fit in 3; a third unit needs 4,
// so the block grows to 2 * 3 + 1 = 7. In the same way the seventh unit brings 15 and the
// fifteenth 31.
TEST(ChaineNStockage, CapacityGrowsAsTwiceAndOne) {
  ChaineN chaine;
  std::vector<std::pair<std::size_t, std::uint64_t>> const attendu = {{1, 3}, {2, 3},  {3, 7},
                                                                      {6, 7}, {7, 15}, {15, 31}};
  std::size_t longueur = 0;
  for (auto const& [cible, capacite] : attendu) {
    // The string is kept from one row to the next and only the missing units are added, so the
    // targets must be in rising order.
    while (longueur < cible) {
      chaine.AjouteFin(static_cast<unsigned short>('a'));
      ++longueur;
    }
    EXPECT_EQ(chaine.DonneCapacite(), capacite) << cible;
    EXPECT_TRUE(EstTerminee(chaine));
  }
}

// Address comparisons tell sharing from copying: equal addresses mean one block, and a real change
// must first give the changed string a block of its own.
TEST(ChaineNStockage, CopiesShareUntilOneChanges) {
  ChaineN original = N(u"abc");
  ChaineN copie(original);
  EXPECT_EQ(copie.PreteUniCString(), original.PreteUniCString());
  copie.AjouteFin(static_cast<unsigned short>('d'));
  EXPECT_EQ(U(original), u"abc");
  EXPECT_EQ(U(copie), u"abcd");
  EXPECT_NE(copie.PreteUniCString(), original.PreteUniCString());

  ChaineN autre(original);
  autre.MetsCarAIndex('a', 0);
  EXPECT_EQ(autre.PreteUniCString(), original.PreteUniCString()) << "an unchanged unit copies nothing";
  autre.MetsCarAIndex('z', 0);
  EXPECT_EQ(U(original), u"abc");
  EXPECT_EQ(U(autre), u"zbc");

  ChaineN affectee;
  affectee = original;
  // Assigning a string to itself must keep its block, still shared with the original.
  affectee = affectee;
  EXPECT_EQ(affectee.PreteUniCString(), original.PreteUniCString());
  ChaineN const constante = N(u"xy");
  // On a const string AjouteFin returns the longer text; on a modifiable one it changes the string
  // in place.
  ChaineN const allongee = constante.AjouteFin(N(u"z"));
  EXPECT_EQ(U(constante), u"xy");
  EXPECT_EQ(U(allongee), u"xyz");
}

// The threads take and drop references to one block at the same time, which works only if the
// count is updated atomically. In each round one copy breaks away while the other is released
// still sharing.
TEST(ChaineNStockage, CopiesUsedFromSeveralThreads) {
  ChaineN const partagee = N(u"texte partagé entre les fils");
  std::vector<std::thread> fils;
  for (int f = 0; f < 8; ++f) {
    // The shared string is captured by reference, as it outlives the joined threads. The index is
    // captured by value, because the loop goes on changing it.
    fils.emplace_back([&partagee, f] {
      for (int k = 0; k < 2000; ++k) {
        ChaineN copie(partagee);
        ChaineN seconde = copie;
        // Adding f to the parity makes neighbouring threads alternate in opposite order, so
        // appends and unit writes can overlap.
        if ((k + f) % 2 == 0) {
          copie.AjouteFin(static_cast<unsigned short>('!'));
        } else {
          // The text starts with a small t, so this is a real change and forces a copy.
          seconde.MetsCarAIndex('T', 0);
        }
      }
    });
  }
  // A std::thread destroyed while still joinable ends the program, and the check below must run
  // after the last change.
  for (auto& f : fils) {
    f.join();
  }
  EXPECT_EQ(U(partagee), u"texte partagé entre les fils");
}

// The source lies inside the block being changed. An edit that moves units or releases the old
// block before it has read the source would copy wrong or freed data.
TEST(ChaineNStockage, AppendingAndReplacingWithItself) {
  ChaineN chaine = N(u"abc");
  chaine.AjouteFin(chaine);
  EXPECT_EQ(U(chaine), u"abcabc");
  chaine.AjouteDebut(chaine);
  EXPECT_EQ(U(chaine), u"abcabcabcabc");
  ChaineN seule = N(u"xyz");
  seule.AjouteFin(seule.PreteUniCString(), seule.Longueur());
  EXPECT_EQ(U(seule), u"xyzxyz");
  // The two units after the first x are replaced with the six of the old text: 1 + 6 + 3 = 10
  // units.
  seule.Remplace(1, 2, seule);
  EXPECT_EQ(U(seule), u"xxyzxyzxyz");
  ChaineN partie = N(u"abcd");
  // Source and destination overlap here, so the units must be moved in a way that allows it.
  partie.Mets(partie.PreteUniCString() + 1, 2);
  EXPECT_EQ(U(partie), u"bc");
  partie.Mets(partie.PreteUniCString());
  EXPECT_EQ(U(partie), u"bc");
  ChaineN motif = N(u"ab");
  // The pattern is the string being edited, so it has to remain readable until the search is over.
  motif.Remplace(motif, N(u"abab"));
  EXPECT_EQ(U(motif), u"abab");
  ChaineN mot = N(u"le");
  mot.RemplaceMotEntier(mot, mot);
  EXPECT_EQ(U(mot), u"le");
}

// The last argument of the pointer form counts units in UTF-16 and bytes in the other codings. A
// coding value outside the enumeration, 42 here, is read as Mac Roman.
TEST(ChaineNStockage, BytesInEachCoding) {
  struct Cas {
    std::string octets;
    ChaineN::eCodage codage;
    std::u16string texte;
  };
  Cas const cas[] = {
      {"\xC3\xA9t\xC3\xA9", ChaineN::kCodageUTF8, u"été"},
      {"\xE9t\xE9", ChaineN::kCodageWinLatin1, u"été"},
      {"\xA4", ChaineN::kCodageLatin9, u"€"},
      {"\x8E", ChaineN::kCodageMacRoman, u"é"},
      {"\x8E", static_cast<ChaineN::eCodage>(42), u"é"},
      {"\x82", ChaineN::kCodageDOS, u"é"},
      {std::string("\x00\x41\x00\x42", 4), ChaineN::kCodageUTF16BE, u"AB"},
      {std::string("\x41\x00\x42\x00", 4), ChaineN::kCodageUTF16LE, u"AB"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(U(ChaineN(c.octets, c.codage)), c.texte) << c.octets;
    // The values 5 and 6 are taken as the UTF-16 codings, whose byte count is halved. The upper
    // bound matters for the row with 42: its single byte divided by 2 would give a length of 0.
    EXPECT_EQ(U(ChaineN(c.octets.data(), c.codage, c.octets.size() / (c.codage >= 5 && c.codage <= 6 ? 2 : 1))),
              c.texte)
        << c.octets;
  }
  // The zero-terminated forms stop at the zero byte, or the zero unit in UTF-16.
  EXPECT_EQ(U(ChaineN("\x00\x41\x00\x42\x00\x00", ChaineN::kCodageUTF16BE)), u"AB");
  // Without a length the zero byte ends the text; with a length of 5 it is an ordinary unit and
  // the letters after it are kept.
  EXPECT_EQ(U(ChaineN("ab\0cd", ChaineN::kCodageUTF8)), u"ab");
  EXPECT_EQ(U(ChaineN("ab\0cd", ChaineN::kCodageUTF8, 5)), std::u16string(u"ab\0cd", 5));
  EXPECT_TRUE(ChaineN(static_cast<char const*>(nullptr), ChaineN::kCodageUTF8).EstVide());

  ChaineN chaine = N(u"cd");
  chaine.AjouteDebut("ab", ChaineN::kCodageUTF8, 2);
  EXPECT_EQ(U(chaine), u"abcd");
  EXPECT_EQ(chaine.Longueur(), 4u);
  EXPECT_TRUE(EstTerminee(chaine));
  chaine.AjouteDebut("\xC3\xA9", ChaineN::kCodageUTF8);
  // The second argument repeats the unit, here three times.
  chaine.AjouteFin(static_cast<unsigned short>('!'), 3);
  EXPECT_EQ(U(chaine), u"éabcd!!!");
}

// A range is valid when its start is at most the length and its count at most what remains. So (6,
// 0) gives an empty text, while (7, 0) is refused even though it asks for nothing.
TEST(ChaineNEdition, RangesAndTheirErrors) {
  ChaineN const texte = N(u"abcdef");
  struct Cas {
    unsigned long debut;
    unsigned long n;
    char16_t const* attendu;  // null: IndexHorsBorne
  };
  // In the last row 1 + ~0ul wraps round to 0, so a check on the sum would accept it. Comparing
  // the count with the length minus the start refuses it.
  Cas const sousChaines[] = {
      {0, 6, u"abcdef"}, {6, 0, u""},     {2, 3, u"cde"},  {5, 1, u"f"},
      {6, 1, nullptr},   {5, 2, nullptr}, {7, 0, nullptr}, {1, ~0ul, nullptr},
  };
  for (auto const& c : sousChaines) {
    if (c.attendu) {
      EXPECT_EQ(U(texte.SousChaine(c.debut, c.n)), c.attendu) << c.debut << "," << c.n;
      // std::u16string::erase supplies the expected text, so the same rows check taking a range
      // out and keeping it.
      EXPECT_EQ(U(texte.EnleveIntervalle(c.debut, c.n)), U(texte).erase(c.debut, c.n)) << c.debut << "," << c.n;
    } else {
      EXPECT_THROW(texte.SousChaine(c.debut, c.n), ulx::exceptions::IndexHorsBorne) << c.debut << "," << c.n;
      EXPECT_THROW(texte.EnleveIntervalle(c.debut, c.n), ulx::exceptions::IndexHorsBorne) << c.debut << "," << c.n;
    }
  }
  // Asking for the whole text shares the block.
  EXPECT_EQ(texte.SousChaine(0, 6).PreteUniCString(), texte.PreteUniCString());
  ChaineN const un = N(u"a");
  EXPECT_TRUE(un.SousChaine(1).EstVide());
  EXPECT_THROW(un.SousChaine(2), ulx::exceptions::IndexHorsBorne);
  EXPECT_THROW(texte.EnleveFin(7), ulx::exceptions::IndexHorsBorne);
  EXPECT_EQ(U(texte.EnleveFin(2)), u"abcd");
  EXPECT_EQ(U(texte.EnleveDebut(2)), u"cdef");
  // Remplace needs a start on an existing unit: the end position is refused even with a count of
  // 0, unlike in SousChaine. An empty string therefore has no valid start.
  EXPECT_THROW(texte.Remplace(6, 0, N(u"x")), ulx::exceptions::IndexHorsBorne);
  EXPECT_THROW(ChaineN().Remplace(0, 0, static_cast<unsigned short>('x')), ulx::exceptions::IndexHorsBorne);
  // The final zero unit is in the block but cannot be reached by index.
  EXPECT_THROW(texte[6], ulx::exceptions::IndexHorsBorne);
  // The range must be checked before the first write, or a refused edit would leave the text half
  // changed.
  ChaineN modifiee = texte;
  EXPECT_THROW(modifiee.MetsCarAIndex('x', 6), ulx::exceptions::IndexHorsBorne);
  EXPECT_THROW(modifiee.Remplace(4, 5, static_cast<unsigned short>('x')), ulx::exceptions::IndexHorsBorne);
  EXPECT_EQ(U(modifiee), u"abcdef") << "a refused edit changes nothing";
  EXPECT_EQ(U(texte.Remplace(1, 2, static_cast<unsigned short>('X'))), u"aXdef");
  EXPECT_EQ(U(texte.Remplace(1, 0, N(u"XY"))), u"aXYbcdef");
  // The limit reported as max is the length itself, 6, not the last index. FAIL is reached if
  // nothing was thrown.
  try {
    texte.SousChaine(9, 1);
    FAIL();
  } catch (ulx::exceptions::IndexHorsBorne const& e) {
    EXPECT_EQ(QString(e.Explication()), "index=9 min=0 max=6");
  }
}

// Matches are taken from left to right without overlap: in "aaa" the first two units become b and
// the last stays, giving "ba". An empty pattern matches nothing. A start of 1 in "abcabc" skips
// the first match and keeps the text before the start.
TEST(ChaineNEdition, BatchReplacement) {
  struct Cas {
    std::u16string texte, motif, remplacement;
    unsigned int options;
    unsigned long debut;
    std::u16string attendu;
  };
  Cas const cas[] = {
      {u"aaa", u"aa", u"b", 0, 0, u"ba"},
      {u"abab", u"ab", u"xyz", 0, 0, u"xyzxyz"},
      {u"xx", u"x", u"y", 0, 0, u"yy"},
      {u"abc", u"", u"z", 0, 0, u"abc"},
      {u"abcabc", u"abc", u"X", 0, 1, u"abcX"},
      {u"aBc", u"b", u"--", ChaineN::kIgnoreCasse, 0, u"a--c"},
      // A ligature match is replaced over the units it really covers.
      {u"cœur", u"oe", u"o", ChaineN::kIgnoreLigatures, 0, u"cour"},
      {u"coeur", u"œ", u"o", ChaineN::kIgnoreLigatures, 0, u"cour"},
      {u"abc", u"zz", u"y", 0, 0, u"abc"},
  };
  for (auto const& c : cas) {
    ChaineN const resultat = N(c.texte).Remplace(N(c.motif), N(c.remplacement), c.options, c.debut);
    EXPECT_EQ(U(resultat), c.attendu);
    EXPECT_TRUE(EstTerminee(resultat));
  }
  EXPECT_EQ(U(N(u"abca").Remplace(u'a', u'z', 0, 1)), u"abcz");
  // Both options are needed together: É differs from e by accent and by case.
  EXPECT_EQ(U(N(u"ÉeE").Remplace(u'e', u'x', ChaineN::kIgnoreAccents | ChaineN::kIgnoreCasse)), u"xxx");
  EXPECT_EQ(U(N(u"le lexique").RemplaceMotEntier(N(u"le"), N(u"la"))), u"la lexique");
  // The replacement contains the word being sought, so the search must go on after the inserted
  // text; otherwise it would not end.
  EXPECT_EQ(U(N(u"le le").RemplaceMotEntier(N(u"le"), N(u"le le"))), u"le le le le");
  EXPECT_EQ(U(N(u"abc").RemplaceMotEntier(ChaineN(), N(u"x"))), u"abc");
}

// Comparisons that both strings make alike.
TEST(ChaineNComparaison, OptionsAsUniChaine) {
  // The option bits are 0x1 for ligatures, 0x2 for accents, 0x4 for case and 0x8 for apostrophes.
  // The same number goes to both classes, so their bits must stay aligned.
  struct Cas {
    std::u16string a, b;
    unsigned int options;
    bool egal;
  };
  // With ligatures ignored, a difference in length does not settle the answer: "oeuvre" has six
  // units and equals "œuvre" with five. "ab" and "abc" must still differ.
  Cas const cas[] = {
      {u"é", u"e", 0x2, true},          {u"é", u"e", 0, false},           {u"E", u"e", 0x4, true},
      {u"É", u"e", 0x6, true},          {u"É", u"e", 0x4, false},         {u"’", u"'", 0x8, true},
      {u"oeuvre", u"œuvre", 0x1, true}, {u"œuvre", u"oeuvre", 0x1, true}, {u"oe", u"œ", 0, false},
      {u"OEuvre", u"œuvre", 0x5, true}, {u"abc", u"abd", 0x1, false},     {u"", u"", 0x1, true},
      {u"ab", u"abc", 0, false},        {u"ab", u"abc", 0x1, false},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(N(c.a).Egal(N(c.b), c.options), c.egal) << c.options;
    QString const a = QString::fromUtf16(c.a.data(), static_cast<qsizetype>(c.a.size()));
    QString const b = QString::fromUtf16(c.b.data(), static_cast<qsizetype>(c.b.size()));
    EXPECT_EQ(UniChaine(a).Egal(UniChaine(b), static_cast<int>(c.options)), c.egal) << c.options;
  }
}

// Options combine: Œ against "oe" needs ligatures and case both ignored. A start beyond the end
// gives false here rather than an exception.
TEST(ChaineNComparaison, PrefixSuffixAndSearch) {
  ChaineN const oeuvre = N(u"Œuvre");
  EXPECT_TRUE(oeuvre.CommencePar(N(u"oeu"), ChaineN::kIgnoreLigatures | ChaineN::kIgnoreCasse));
  EXPECT_FALSE(oeuvre.CommencePar(N(u"oeu"), ChaineN::kIgnoreLigatures));
  EXPECT_TRUE(N(u"sœur").TerminePar(N(u"oeur"), ChaineN::kIgnoreLigatures));
  EXPECT_TRUE(N(u"soeur").TerminePar(N(u"œur"), ChaineN::kIgnoreLigatures));
  EXPECT_FALSE(N(u"soeur").TerminePar(N(u"œur")));
  EXPECT_TRUE(N(u"abc").TerminePar(N(u"BC"), ChaineN::kIgnoreCasse));
  EXPECT_FALSE(N(u"abc").CommencePar(N(u"b"), 0, 4));
  EXPECT_TRUE(N(u"abc").CommencePar(N(u"c"), 0, 2));

  unsigned long position = 99;
  // The position counts units of the searched text, so the match is at 3 even though œ stands for
  // two letters of the pattern.
  EXPECT_TRUE(N(u"un cœur").Contient(N(u"coe"), &position, 0, ChaineN::kIgnoreLigatures));
  EXPECT_EQ(position, 3u);
  EXPECT_TRUE(N(u"abcabc").Contient(N(u"bc"), &position, 2));
  EXPECT_EQ(position, 4u);
  position = 99;
  EXPECT_FALSE(N(u"abc").Contient(N(u"x"), &position));
  EXPECT_FALSE(ChaineN().Contient(N(u"a")));
  EXPECT_TRUE(N(u"aÉ").Contient(u'e', &position, 0, ChaineN::kIgnoreAccents | ChaineN::kIgnoreCasse));
  EXPECT_EQ(position, 1u);
  EXPECT_TRUE(N(u"abc;d").ContientUnCarDe(N(u",;"), &position));
  EXPECT_EQ(position, 3u);
  // The "le" in "les" is rejected because a letter follows it, so the search goes on to unit 4.
  EXPECT_TRUE(N(u"les le").ContientMotEntier(N(u"le"), &position));
  EXPECT_EQ(position, 4u);
  EXPECT_FALSE(N(u"lexique").ContientMotEntier(N(u"le")));
  EXPECT_FALSE(N(u"abc").ContientMotEntier(ChaineN()));
  // The word begins with a hyphen, so the letter before it does not prevent a match.
  EXPECT_TRUE(N(u"a-b").ContientMotEntier(N(u"-b"), &position));
  EXPECT_EQ(position, 1u);
}

// The order follows unit values, so B (0x42) comes before a (0x61). Compare stops at a zero unit,
// which makes "ab" equal to a longer text that has a zero after ab.
TEST(ChaineNComparaison, OrderPrefixesAndHash) {
  EXPECT_LT(N(u"B"), N(u"a"));
  EXPECT_EQ(N(std::u16string(u"ab\0c", 4)).Compare(N(u"ab")), 0);
  EXPECT_GT(N(u"abc"), N(u"ab"));
  EXPECT_LE(N(u"ab"), N(u"ab"));
  EXPECT_EQ(N(u"abcd").LongueurPrefixeCommun(N(u"abxd")), 2u);
  EXPECT_EQ(N(u"abcd").LongueurSuffixeCommun(N(u"xbcd")), 3u);
  EXPECT_EQ(ChaineN().LongueurPrefixeCommun(N(u"a")), 0u);
  EXPECT_EQ(ChaineN().hash(), 0u);
  EXPECT_EQ(N(u"a").hash(), 113u);
}

// The string it is called on is the separator, placed between elements and not after the last. The
// three container types must give the same form, and an empty container gives an empty text.
TEST(ChaineNComparaison, Join) {
  ChaineN const separateur = N(u", ");
  std::vector<ChaineN> const elements = {N(u"a"), N(u"b"), N(u"c")};
  EXPECT_EQ(U(separateur.Joindre(elements)), u"a, b, c");
  EXPECT_TRUE(separateur.Joindre(std::vector<ChaineN>()).EstVide());
  ulx::ListeC<ChaineN> listeC;
  EXPECT_TRUE(separateur.Joindre(listeC).EstVide());
  listeC.Ajoute(N(u"x"));
  listeC.Ajoute(N(u"y"));
  EXPECT_EQ(U(separateur.Joindre(listeC)), u"x, y");
  ulx::ListeT<ChaineN, 2, 1, unsigned long> listeT(1);
  EXPECT_TRUE(separateur.Joindre(listeT).EstVide());
  listeT.Ajoute(N(u"p"));
  listeT.Ajoute(N(u"q"));
  EXPECT_EQ(U(separateur.Joindre(listeT)), u"p, q");
}

// T carries the units over by length and so keeps the zero in the middle. The UniChaine
// constructor goes through the UTF-8 bytes and loses what follows it.
TEST(ChaineNConversions, WithUniChaine) {
  std::u16string const unites(u"été\0€", 5);
  UniChaine const uni(QString::fromUtf16(unites.data(), 5));
  ChaineN const n = T(uni);
  EXPECT_EQ(U(n), unites) << "every unit, the zero one too";
  EXPECT_EQ(QString(T(n)), QString(uni));
  EXPECT_EQ(QString(UniChaine(n)), QString::fromUtf8("été")) << "the UTF-8 form stops at its zero byte";
  EXPECT_TRUE(T(ChaineN()).EstVide());
  EXPECT_TRUE(T(UniChaine()).EstVide());

  struct Codages {
    ChaineN::eCodage n;
    UniChaine::eCodage uni;
  };
  // These pairs map both ways. Big-endian UTF-16 is tested apart: it goes to the one UTF-16 value
  // of UniChaine, which comes back as little-endian.
  Codages const allerRetour[] = {
      {ChaineN::kCodageMacRoman, UniChaine::kCodageMacRoman},   {ChaineN::kCodageLatin9, UniChaine::kCodageLatin9},
      {ChaineN::kCodageWinLatin1, UniChaine::kCodageWinLatin1}, {ChaineN::kCodageDOS, UniChaine::kCodageDOS},
      {ChaineN::kCodageUTF8, UniChaine::kCodageUTF8},           {ChaineN::kCodageUTF16LE, UniChaine::kCodageUTF16}};
  for (auto const& c : allerRetour) {
    EXPECT_EQ(T(c.n), c.uni);
    EXPECT_EQ(T(c.uni), c.n);
  }
  EXPECT_EQ(T(ChaineN::kCodageUTF16BE), UniChaine::kCodageUTF16);
  // Here an unknown coding becomes UTF-8, while the ChaineN constructor reads the same value 42 as
  // Mac Roman.
  EXPECT_EQ(T(static_cast<ChaineN::eCodage>(42)), UniChaine::kCodageUTF8);
  EXPECT_EQ(T(static_cast<UniChaine::eCodage>(0)), ChaineN::kCodageUTF8);
}

}  // namespace
