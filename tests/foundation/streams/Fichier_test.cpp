// Tests of the file stream: byte-order marks and codings, lines, opening modes, empty or
// missing files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

#include "Fichier.h"
#include "OutilsFichiersTest.h"

using ulx::Fichier;

namespace {

// Files of known bytes are put in a temporary folder, opened through Fichier, and what it reads,
// decodes or refuses is compared with tables of cases. Writing goes the other way: a Fichier
// writes, its block ends or Ferme is called so that buffered bytes reach the disk, and LisFichier
// then gives the raw result. GoogleTest builds a new fixture for each test, so the folder and its
// file names are not shared between tests. Within a test, the loops reuse a name, and each case
// replaces the file of the case before.
class FichierTest : public ::testing::Test {
 protected:
  // Builds the path without creating anything, so it also serves for missing files and for
  // outputs.
  UniChemin Chemin(QString const& nom) const { return UniChemin(dossier.filePath(nom)); }

  // A second call with the same name overwrites the first file; give nom when two contents must
  // exist together.
  UniChemin Cree(QByteArray const& contenu, QString const& nom = "f") const {
    EcrisFichier(dossier.filePath(nom), contenu);
    return Chemin(nom);
  }

  // Reads from the current position to the first refusal, so the stream is at its end afterwards.
  static std::vector<QString> Lignes(Fichier& fichier) {
    std::vector<QString> lignes;
    UniChaine ligne;
    while (fichier.DonneLigne(ligne)) {
      lignes.push_back(ligne);
    }
    return lignes;
  }

  // The whole-file readers find nothing: null with a negative size, and the empty text.
  static void AttendsRienDuFichierEntier(Fichier& fichier) {
    long taille = 0;
    EXPECT_EQ(fichier.DonneToutLeFichier(&taille), nullptr);
    EXPECT_LT(taille, 0);
    // A start value that no result equals: the 0 checked below must have been stored by the call.
    long lu = -5;
    auto const texte = fichier.DonneToutLeTexte(&lu);
    EXPECT_EQ(lu, 0);
    // The text must be a real empty string, since EXPECT_STREQ does not take a null pointer as
    // equal to "".
    EXPECT_STREQ(texte.get(), "");
  }

  QTemporaryDir dossier;
};

TEST_F(FichierTest, LaMarqueDOrdreDesOctetsEstSautee) {
  struct Cas {
    QByteArray contenu;
    // Compared as an unsigned byte: 0xFF is 255, not -1.
    int premierOctetLu;
  };
  // The literals are split where a letter that is also a hex digit follows an escape, as "\xBF"
  // "a" would otherwise be one escape. Incomplete marks (EF BB, or FF alone) and the four-byte
  // UTF-32 marks are not skipped, so their own first byte is what gets read.
  Cas const cas[] = {
      {QByteArray("\xEF\xBB\xBF"
                  "a",
                  4),
       'a'},
      {QByteArray("\xFE\xFF\x00"
                  "A",
                  4),
       0x00},
      {QByteArray("\xFF\xFE"
                  "A\x00",
                  4),
       'A'},
      // U+4E00 starts with a zero byte: still UTF-16, not the UTF-32 mark.
      {QByteArray("\xFF\xFE\x00\x4E", 4), 0x00},
      {QByteArray("\xFF\xFE\x00\x00", 4), 0xFF},
      {QByteArray("\x00\x00\xFE\xFF", 4), 0x00},
      {QByteArray("\xEF\xBB", 2), 0xEF},
      {QByteArray("\xFF", 1), 0xFF},
      {QByteArray("ab", 2), 'a'},
  };
  for (auto const& c : cas) {
    // Without a fourth argument the mark is passed over on opening, and the first Donne gives the
    // byte behind it.
    Fichier fichier(Cree(c.contenu), Fichier::kLecture, UniChaine::kCodageUTF8);
    EXPECT_TRUE(fichier.EstEnBonEtat()) << c.contenu.toHex().toStdString();
    EXPECT_EQ(fichier.Donne(), c.premierOctetLu) << c.contenu.toHex().toStdString();
  }
}

TEST_F(FichierTest, UneMarqueAdopteeChoisitLeCodage) {
  struct Cas {
    QByteArray contenu;
    UniChaine::eCodage codage;
    QString premiereLigne;
  };
  // The last case has no mark: Init then settles on UTF-8 and not on the WinLatin1 given to Ouvre.
  // E9 alone is an incomplete UTF-8 sequence and decodes to the replacement character, EF BF BD.
  Cas const cas[] = {
      {QByteArray("\xEF\xBB\xBF\xC3\xA9", 5), UniChaine::kCodageUTF8, QString::fromUtf8("é")},
      {QByteArray("\xFF\xFE"
                  "a\x00"
                  "b\x00",
                  6),
       UniChaine::kCodageUTF16, "ab"},
      {QByteArray("\xE9", 1), UniChaine::kCodageUTF8, QString::fromUtf8("\xEF\xBF\xBD")},
  };
  for (auto const& c : cas) {
    Fichier fichier;
    // The fourth argument leaves the mark alone on opening; the Init call that follows examines it
    // and changes the coding.
    fichier.Ouvre(Cree(c.contenu), Fichier::kLecture, UniChaine::kCodageWinLatin1, true);
    fichier.Init(false, true);
    EXPECT_EQ(fichier.DonneCodageUniChaine(), c.codage) << c.contenu.toHex().toStdString();
    UniChaine ligne;
    ASSERT_TRUE(fichier.DonneLigne(ligne));
    EXPECT_EQ(QString(ligne), c.premiereLigne);
  }
  // Ouvre keeps the coding it was given.
  Fichier fichier(Cree(QByteArray("\xFF\xFE"
                                  "a\x00",
                                  4)),
                  Fichier::kLecture, UniChaine::kCodageWinLatin1);
  EXPECT_EQ(fichier.DonneCodageUniChaine(), UniChaine::kCodageWinLatin1);
}

TEST_F(FichierTest, LesLignesFinissentParLFCROuCRLF) {
  struct Cas {
    QByteArray contenu;
    std::vector<QString> lignes;
  };
  // CR LF counts as one end, so the first case has four lines and no empty one. Two LF in a row do
  // give an empty line, but an end at the very end of the file opens no further line: "\n" is one
  // empty line, and "" is none.
  Cas const cas[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r", {"a"}},
      {"", {}},
      {QByteArray("\xEF\xBB\xBF"
                  "a\nb",
                  6),
       {"a", "b"}},
  };
  for (auto const& c : cas) {
    Fichier fichier(Cree(c.contenu), Fichier::kLecture, UniChaine::kCodageUTF8);
    EXPECT_EQ(Lignes(fichier), c.lignes) << c.contenu.toHex().toStdString();
    // A refused read must leave the caller's string as it was, so a loop can still use the last
    // line after it stops.
    UniChaine ligne("inchangée", UniChaine::kCodageUTF8);
    EXPECT_FALSE(fichier.DonneLigne(ligne));
    EXPECT_EQ(QString(ligne), QString::fromUtf8("inchangée"));
  }
}

TEST_F(FichierTest, LesLignesSontDecodeesDansLeCodageDuFichier) {
  struct Cas {
    UniChaine::eCodage codage;
    QByteArray octets;
    QString texte;
  };
  Cas const cas[] = {
      {UniChaine::kCodageUTF8, "\xC3\xA9t\xC3\xA9", QString::fromUtf8("été")},
      {UniChaine::kCodageWinLatin1, "\x80\xE9", QString::fromUtf8("€é")},
      {UniChaine::kCodageLatin9, "\xA4", QString::fromUtf8("€")},
      {UniChaine::kCodageMacRoman, "\x8E", QString::fromUtf8("é")},
      {UniChaine::kCodageDOS, "\x82", QString::fromUtf8("é")},
      {UniChaine::kCodageUTF16, QByteArray("h\x00i\x00", 4), "hi"},
  };
  for (auto const& c : cas) {
    // The added end is one byte in each coding. For UTF-16 the file is 68 00 69 00 0A: the lone 0A
    // is half a unit, so "hi" is ended by the end of the data and the odd byte is dropped.
    Fichier fichier(Cree(c.octets + "\n"), Fichier::kLecture, c.codage, true);
    UniChaine ligne;
    ASSERT_TRUE(fichier.DonneLigne(ligne)) << c.codage;
    EXPECT_EQ(QString(ligne), c.texte) << c.codage;
  }
}

// The 16-bit units of the text in one byte order.
QByteArray Utf16(QString const& texte, bool grandBoutiste) {
  QByteArray octets;
  // A character beyond U+FFFF passes as its two surrogates, each written as a unit of its own.
  for (QChar const unite : texte) {
    char const fort = static_cast<char>(unite.unicode() >> 8);
    char const faible = static_cast<char>(unite.unicode() & 0xFF);
    // For U+010A this gives 01 0A in big-endian order and 0A 01 in little-endian order.
    octets.append(grandBoutiste ? fort : faible).append(grandBoutiste ? faible : fort);
  }
  return octets;
}

// In UTF-16 a line ends at the units LF and CR, never at a byte of that value inside another
// unit (U+010A, U+0D0A); the units are read in the coding's byte order, and for UniChaine's
// UTF-16 in the order its mark gave.
TEST_F(FichierTest, LesLignesUTF16SeCoupentAuxUnites) {
  // Both special letters hold bytes that look like line ends: U+010A has an 0A, and U+0D0A in
  // big-endian order is the bytes 0D 0A. A search by bytes would cut the second line in pieces.
  QString const texte = QString::fromUtf8("a\n\u010A\u0D0A\r\nc\rd");
  std::vector<QString> const lignes = {"a", QString::fromUtf8("\u010A\u0D0A"), "c", "d"};
  QByteArray const marqueLE("\xFF\xFE", 2);
  QByteArray const marqueBE("\xFE\xFF", 2);
  struct Cas {
    char const* nom;
    QByteArray contenu;
    bool chaineN;
    // An int, because the two string classes have separate coding enums; chaineN tells which one
    // to cast back to.
    int codage;
    std::vector<QString> lignes;
  };
  // Without a mark, UniChaine's UTF-16 is read here as little-endian; with FE FF the same coding
  // value is read as big-endian.
  Cas const cas[] = {
      {"ChaineN petit-boutiste", Utf16(texte, false), true, ulx::ChaineN::kCodageUTF16LE, lignes},
      {"ChaineN gros-boutiste", Utf16(texte, true), true, ulx::ChaineN::kCodageUTF16BE, lignes},
      {"ChaineN après sa marque", marqueLE + Utf16(texte, false), true, ulx::ChaineN::kCodageUTF16LE, lignes},
      {"UniChaine sans marque", Utf16(texte, false), false, UniChaine::kCodageUTF16, lignes},
      {"UniChaine marquée petit-boutiste", marqueLE + Utf16(texte, false), false, UniChaine::kCodageUTF16, lignes},
      {"UniChaine marquée gros-boutiste", marqueBE + Utf16(texte, true), false, UniChaine::kCodageUTF16, lignes},
      // An odd last byte is no unit.
      {"octet seul à la fin", Utf16("a\nb", false) + "c", true, ulx::ChaineN::kCodageUTF16LE, {"a", "b"}},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.nom);
    UniChemin const chemin = Cree(c.contenu);
    std::vector<QString> lues;
    // The coding's type picks the constructor, and the line's type picks the DonneLigne, so the
    // two classes need separate loops.
    if (c.chaineN) {
      Fichier fichier(chemin, Fichier::kLecture, static_cast<ulx::ChaineN::eCodage>(c.codage));
      ulx::ChaineN ligne;
      while (fichier.DonneLigne(ligne)) {
        lues.push_back(QString(T(ligne)));
      }
    } else {
      Fichier fichier(chemin, Fichier::kLecture, static_cast<UniChaine::eCodage>(c.codage));
      lues = Lignes(fichier);
    }
    EXPECT_EQ(lues, c.lignes);
  }
}

// The 5000 bytes must come back as one line whatever size is read at a time, and "fin" shows that
// the next read resumes just after the LF.
TEST_F(FichierTest, UneLignePlusLongueQueLeTampon) {
  QByteArray const longue(5000, 'x');
  Fichier fichier(Cree(longue + "\nfin"), Fichier::kLecture, UniChaine::kCodageUTF8);
  EXPECT_EQ(Lignes(fichier), (std::vector<QString>{QString(longue), "fin"}));
}

TEST_F(FichierTest, LigneDansUnTamponDuDemandeur) {
  Fichier fichier(Cree("abcdefgh\nij"), Fichier::kLecture, UniChaine::kCodageUTF8);
  // Room for three characters and the closing zero. "abcdefgh" therefore comes as "abc", "def" and
  // "gh"; the LF is consumed without being stored, and nothing in the result tells a piece from a
  // whole line.
  char tampon[4];
  std::vector<std::string> morceaux;
  while (fichier.DonneLigne(tampon, sizeof tampon)) {
    morceaux.emplace_back(tampon);
  }
  // The long line comes in pieces instead of failing the next call.
  EXPECT_EQ(morceaux, (std::vector<std::string>{"abc", "def", "gh", "ij"}));
  EXPECT_FALSE(fichier.DonneLigne(tampon, sizeof tampon));
}

TEST_F(FichierTest, LesModesDOuverture) {
  UniChemin const chemin = Cree("abc");
  {
    // Reading wins over writing.
    Fichier fichier(chemin, Fichier::kLecture | Fichier::kEcriture, UniChaine::kCodageUTF8);
    EXPECT_EQ(fichier.Donne(), 'a');
    // A refused write shows as a count of 0 bytes; the file is checked after the block to have
    // kept its content.
    EXPECT_EQ(fichier.Mets(static_cast<unsigned char>('z')), 0u);
  }
  EXPECT_EQ(LisFichier(chemin), "abc");
  {
    // With kAjout the bytes go after the existing "abc"; kEcriture alone, in the next block,
    // empties the file first.
    Fichier fichier(chemin, Fichier::kEcriture | Fichier::kAjout, UniChaine::kCodageUTF8);
    EXPECT_EQ(fichier.Mets(reinterpret_cast<unsigned char const*>("de"), 2), 2u);
    EXPECT_TRUE(fichier.Ferme());
  }
  EXPECT_EQ(LisFichier(chemin), "abcde");
  {
    Fichier fichier(chemin, Fichier::kEcriture, UniChaine::kCodageUTF8);
    EXPECT_TRUE(fichier.Ecris("x", 1));
  }
  EXPECT_EQ(LisFichier(chemin), "x");
  // kAjout only modifies kEcriture: alone it opens nothing, and the file stays as it was.
  Fichier sansMode(chemin, Fichier::kAjout, UniChaine::kCodageUTF8);
  EXPECT_FALSE(sansMode.EstEnBonEtat());
  EXPECT_EQ(LisFichier(chemin), "x");
}

TEST_F(FichierTest, UnFichierVideOuAbsent) {
  // An empty file is not in a good state either, so EstEnBonEtat does not tell it from a missing
  // one. DonneToutLeFichier does: a block with size 0 here, null with a negative size for the
  // missing file.
  Fichier vide(Cree(""), Fichier::kLecture, UniChaine::kCodageUTF8);
  EXPECT_FALSE(vide.EstEnBonEtat());
  UniChaine ligne;
  EXPECT_FALSE(vide.DonneLigne(ligne));
  long taille = -5;
  EXPECT_NE(vide.DonneToutLeFichier(&taille), nullptr);
  EXPECT_EQ(taille, 0);

  Fichier absent(Chemin("absent"), Fichier::kLecture, UniChaine::kCodageUTF8);
  EXPECT_FALSE(absent.EstEnBonEtat());
  EXPECT_FALSE(absent.DonneLigne(ligne));
  EXPECT_EQ(absent.Mets(static_cast<unsigned char>('a')), 0u);
  AttendsRienDuFichierEntier(absent);

  // A Fichier that was never opened can be used without harm: reads give nothing, and Ferme
  // succeeds because there is nothing to close.
  Fichier ferme;
  EXPECT_FALSE(ferme.EstEnBonEtat());
  EXPECT_FALSE(ferme.DonneLigne(ligne));
  EXPECT_TRUE(ferme.Ferme());
  EXPECT_EQ(ferme.Donne(), 0);
}

TEST_F(FichierTest, ToutLeFichierEtToutLeTexte) {
  // The zero inside shows that the length comes from the file and not from a search for a
  // terminator.
  QByteArray const contenu("a\0bc", 4);
  Fichier fichier(Cree(contenu), Fichier::kLecture, UniChaine::kCodageUTF8);
  UniChaine ligne;
  // The lines are read to the end first, so the whole-file readers below must go back to the start
  // by themselves. The second one does so again after the first.
  while (fichier.DonneLigne(ligne)) {
  }
  long taille = 0;
  auto const tout = fichier.DonneToutLeFichier(&taille);
  ASSERT_EQ(taille, 4);
  EXPECT_EQ(QByteArray(tout.get(), 4), contenu);
  long lu = 0;
  auto const texte = fichier.DonneToutLeTexte(&lu);
  ASSERT_EQ(lu, 4);
  // One byte more than lu is compared: the text is followed by a zero, which lu does not count.
  EXPECT_EQ(QByteArray(texte.get(), 5), contenu + '\0');
}

// A folder is a file that does not open; for the whole-file readers so is anything but a
// regular file, whatever size its end gives (on ext4 a folder ends at 2^63 - 1).
TEST_F(FichierTest, UnDossierOuUnPeripheriqueNEstPasUnFichier) {
  ASSERT_TRUE(QDir(dossier.path()).mkdir("d"));
  ASSERT_TRUE(QFile::link(dossier.filePath("d"), dossier.filePath("lien")));
  // Both ways of opening must notice the folder, with and without the look for a mark at the
  // start.
  for (bool const sansBOM : {true, false}) {
    Fichier fichier(Chemin("d"), Fichier::kLecture, UniChaine::kCodageUTF8, sansBOM);
    EXPECT_FALSE(fichier.EstEnBonEtat()) << sansBOM;
    UniChaine ligne;
    EXPECT_FALSE(fichier.DonneLigne(ligne)) << sansBOM;
  }
  struct Cas {
    char const* nom;
    UniChemin chemin;
  };
  // The link is followed to the folder it names. The device differs from the empty regular file,
  // which gives a block and size 0: here the result is null and a negative size.
  Cas const cas[] = {
      {"dossier", Chemin("d")},
      {"lien vers un dossier", Chemin("lien")},
      {"périphérique", UniChemin(QString("/dev/null"))},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.nom);
    Fichier fichier(c.chemin, Fichier::kLecture, UniChaine::kCodageUTF8, true);
    AttendsRienDuFichierEntier(fichier);
  }
}

// Where long has 32 bits, a file of 4 GiB and 4 bytes must not read as its 4 last bytes.
TEST_F(FichierTest, UnFichierTropLongPourUnLong) {
  if (sizeof(long) > 4) {
    GTEST_SKIP() << "long holds any file length here";
  }
  // Cut to 32 bits, 2^32 + 4 would become 4. The 1 is a qint64 because shifting a 32-bit int by 32
  // is undefined.
  constexpr qint64 kLongueur = (qint64{1} << 32) + 4;
  QFile creux(dossier.filePath("creux"));
  ASSERT_TRUE(creux.open(QIODevice::WriteOnly));
  // Sets the length without writing the content, so on a file system with sparse files the 4 GiB
  // take almost no room.
  ASSERT_TRUE(creux.resize(kLongueur));
  creux.close();
  Fichier fichier(Chemin("creux"), Fichier::kLecture, UniChaine::kCodageUTF8);
  AttendsRienDuFichierEntier(fichier);
}

TEST_F(FichierTest, LesTextesEcritsDansLeCodageDuFichier) {
  struct Cas {
    UniChaine::eCodage codage;
    QByteArray attendu;
  };
  UniChaine const texte("é€", UniChaine::kCodageUTF8);
  // No mark is written by itself: the UTF-16 output starts directly with E9 00, the little-endian
  // "é".
  Cas const cas[] = {
      {UniChaine::kCodageUTF8, "\xC3\xA9\xE2\x82\xAC"},
      {UniChaine::kCodageWinLatin1, "\xE9\x80"},
      {UniChaine::kCodageUTF16, QByteArray("\xE9\x00\xAC\x20", 4)},
  };
  for (auto const& c : cas) {
    UniChemin const chemin = Chemin("sortie");
    {
      Fichier fichier(chemin, Fichier::kEcriture, c.codage);
      // The text is converted to the file's coding but ulx::endl is not: it adds the single byte
      // 0A even in UTF-16, as the comparison below expects.
      fichier << texte << ulx::endl;
    }
    EXPECT_EQ(LisFichier(chemin), c.attendu + "\n") << c.codage;
  }
  UniChemin const chemin = Chemin("nombre");
  {
    Fichier fichier(chemin, Fichier::kEcriture, UniChaine::kCodageUTF8);
    // The manipulators act on the same stream that DonneFlux lends, so the number written next
    // comes out with two decimals, 3.14.
    fichier << ulx::fixed << std::setprecision(2);
    *fichier.DonneFlux() << 3.14159;
  }
  EXPECT_EQ(LisFichier(chemin), "3.14");
}

TEST_F(FichierTest, UneEcritureQuiEchoueLeDit) {
  // On Linux this device opens normally but fails each write as if the disk were full.
  Fichier fichier(UniChemin(QString("/dev/full")), Fichier::kEcriture, UniChaine::kCodageUTF8);
  ASSERT_TRUE(fichier.EstEnBonEtat());
  // 1 MiB, too much to stay in a buffer: the failure already shows in the count that Mets returns.
  std::string const gros(1 << 20, 'x');
  EXPECT_LT(fichier.Mets(reinterpret_cast<unsigned char const*>(gros.data()), gros.size()), gros.size());
  EXPECT_FALSE(fichier.Ferme());

  Fichier petit(UniChemin(QString("/dev/full")), Fichier::kEcriture, UniChaine::kCodageUTF8);
  // One byte is accepted into the buffer and counted as written; the failure appears when Ferme
  // flushes it. Code that must know its data was stored has to check Ferme, not just Mets.
  EXPECT_EQ(petit.Mets(static_cast<unsigned char>('a')), 1u);
  EXPECT_FALSE(petit.Ferme());
}

TEST_F(FichierTest, LesTestsStatiques) {
  QDir(dossier.path()).mkdir("d");
  bool estDossier = false;
  EXPECT_TRUE(Fichier::FichierExiste(Chemin("d"), &estDossier));
  EXPECT_TRUE(estDossier);
  UniChemin const fichier = Cree("12345");
  EXPECT_TRUE(Fichier::FichierExiste(fichier, &estDossier));
  EXPECT_FALSE(estDossier);
  EXPECT_TRUE(Fichier::FichierExiste(fichier));
  // Set to true beforehand to show that a missing path leaves the flag untouched; it has a meaning
  // only when the result is true.
  estDossier = true;
  EXPECT_FALSE(Fichier::FichierExiste(Chemin("absent"), &estDossier));
  EXPECT_TRUE(estDossier);

  EXPECT_EQ(Fichier::TailleFichier(fichier), 5);
  // A missing file has size 0, as an empty one would; only FichierExiste separates them.
  EXPECT_EQ(Fichier::TailleFichier(Chemin("absent")), 0);
  EXPECT_TRUE(Fichier::SupprimeFichier(fichier));
  EXPECT_FALSE(Fichier::FichierExiste(fichier));

  int taille = 0;
  auto const marque = Fichier::DonneBOMUTF8(taille);
  EXPECT_EQ(taille, 3);
  // Four bytes are compared for a size of 3: a zero follows the mark, so it can be used as a C
  // string.
  EXPECT_EQ(QByteArray(marque.get(), 4), QByteArray("\xEF\xBB\xBF\x00", 4));
}

}  // namespace

namespace {

TEST_F(FichierTest, LesTextesChaineN) {
  struct Cas {
    QByteArray contenu;
    ulx::ChaineN::eCodage codage;
    QString ligne;
  };
  // As for UniChaine, a file without a mark is taken as UTF-8 by Init, here in place of MacRoman.
  Cas const cas[] = {
      {QByteArray("\xFE\xFF\x00"
                  "A\x00\xE9",
                  6),
       ulx::ChaineN::kCodageUTF16BE, QString::fromUtf8("Aé")},
      {QByteArray("\xFF\xFE"
                  "A\x00",
                  4),
       ulx::ChaineN::kCodageUTF16LE, "A"},
      {QByteArray("\xEF\xBB\xBF\xC3\xA9", 5), ulx::ChaineN::kCodageUTF8, QString::fromUtf8("é")},
      {QByteArray("\xC3\xA9", 2), ulx::ChaineN::kCodageUTF8, QString::fromUtf8("é")},
  };
  for (auto const& c : cas) {
    Fichier fichier(Cree(c.contenu), Fichier::kLecture, ulx::ChaineN::kCodageMacRoman, true);
    // Opening has not yet changed the coding; it changes with the Init below.
    EXPECT_EQ(fichier.DonneCodageUniChaine(), UniChaine::kCodageMacRoman);
    fichier.Init(false, true);
    EXPECT_EQ(fichier.DonneCodageChaineN(), c.codage);
    ulx::ChaineN ligne;
    ASSERT_TRUE(fichier.DonneLigne(ligne));
    EXPECT_EQ(QString(T(ligne)), c.ligne);
    EXPECT_FALSE(fichier.DonneLigne(ligne));
  }

  UniChemin const chemin = Chemin("sortie");
  {
    Fichier fichier(chemin, Fichier::kEcriture, ulx::ChaineN::kCodageUTF16BE);
    // UniChaine has one UTF-16 value for both orders, so this getter does not show the big-endian
    // choice. The file still keeps it: the bytes checked below are 00 E9 20 AC, high byte first.
    EXPECT_EQ(fichier.DonneCodageUniChaine(), UniChaine::kCodageUTF16);
    fichier << T(UniChaine("é€", UniChaine::kCodageUTF8));
  }
  EXPECT_EQ(LisFichier(chemin), QByteArray("\x00\xE9\x20\xAC", 4));
  {
    Fichier fichier(chemin, Fichier::kEcriture, ulx::ChaineN::kCodageWinLatin1);
    fichier << T(UniChaine("é€", UniChaine::kCodageUTF8));
  }
  EXPECT_EQ(LisFichier(chemin), "\xE9\x80");
}

}  // namespace

namespace {

// Counts the entries Linux lists for the process's open descriptors. The number includes those
// opened elsewhere in the process, so only the difference between two calls has a meaning.
int NombreDescripteursOuverts() {
  return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

TEST_F(FichierTest, RouvrirFermeLeFluxPrecedent) {
  UniChemin const chemin = Cree("abc");
  Fichier fichier(chemin, Fichier::kLecture, UniChaine::kCodageUTF8);
  int const avant = NombreDescripteursOuverts();
  // If Ouvre kept the previous stream open, the count would have grown by 20 after the loop.
  for (int k = 0; k < 20; ++k) {
    fichier.Ouvre(chemin, Fichier::kLecture, UniChaine::kCodageUTF8);
  }
  EXPECT_EQ(NombreDescripteursOuverts(), avant);
  EXPECT_EQ(fichier.Donne(), 'a');
}

TEST_F(FichierTest, PositionsEtLecturesDeBas) {
  Fichier lecture(Cree("abcdef"), Fichier::kLecture, UniChaine::kCodageUTF8);
  lecture.Positionne(2);
  EXPECT_EQ(lecture.DonnePosition(), 2u);
  EXPECT_EQ(lecture.Donne(), 'c');
  // Puts back the byte just read: "c" is read twice, then "de", which leaves the position at 5.
  lecture.RetireDonne();
  EXPECT_EQ(lecture.Donne(), 'c');
  unsigned char octets[8] = {};
  EXPECT_EQ(lecture.Donne(2, octets), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(octets), 2), "de");
  // Only "f" is left, so 1 is the most there can be; DonneLePlus may also give fewer, even 0.
  EXPECT_LE(lecture.DonneLePlus(8, octets), 1u);
  lecture.PositionneALaFin();
  EXPECT_EQ(lecture.DonnePosition(), 6u);
  lecture.PositionneAuDebut();
  // Asking for 8 bytes of 6 is no error: the count tells how many were stored, and the stream is
  // then at its end.
  EXPECT_EQ(lecture.Donne(8, octets), 6u);
  EXPECT_TRUE(lecture.EstALaFin());

  UniChemin const sortie = Chemin("sortie");
  {
    Fichier ecriture(sortie, Fichier::kEcriture, UniChaine::kCodageUTF8);
    ecriture.Mets(reinterpret_cast<unsigned char const*>("xyz"), 3);
    EXPECT_EQ(ecriture.DonnePosition(), 3u);
    // Going back and writing replaces "y" alone and keeps "z", unlike TamponMemoire, where a write
    // ends the data.
    ecriture.Positionne(1);
    ecriture.Mets(static_cast<unsigned char>('Y'));
  }
  EXPECT_EQ(LisFichier(sortie), "xYz");
}

}  // namespace
