// Tests of the update file reader: the constants header, the alignment point, the
// payload's limits and digest, on files built here and on one written by the packager.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

#include "FormatMiseAJour.h"
#include "LecteurFichierMiseAJour.h"
#include "OutilsFichiersTest.h"
#include "VerificationTest.h"

namespace {

using LecteurFichierMiseAJour::eIssue;
using namespace FormatMiseAJour;

// The explicit 17 is the text's own length, with no terminating zero. With the 23 bytes of
// kDonnees and the 4-byte length in front, the default payload is 44 bytes, and its control block,
// prefix included, is 21.
QByteArray const kCorps("corps de controle", 17);

QByteArray const kDonnees("donnees des differences");

// A payload: its 4-byte length L (the control block's, unless forced), the body, the data.
QByteArray Charge(QByteArray const& corps = kCorps, QByteArray const& donnees = kDonnees, qint32 longueur = -1) {
  QByteArray entete(kTailleLongueurControle, '\0');
  // The length counts its own 4 bytes: 17 bytes of body give 21. Any negative argument means
  // "compute it", so a forced value such as 3 or the payload's size plus one reaches the file
  // unchanged, and little-endian order holds whatever the host.
  qToLittleEndian<qint32>(longueur >= 0 ? longueur : static_cast<qint32>(corps.size() + kTailleLongueurControle),
                          entete.data());
  return entete + corps + donnees;
}

QByteArray Md5(QByteArray const& octets) {
  return QCryptographicHash::hash(octets, QCryptographicHash::Md5).toHex();
}

// The four constants of a payload that is read right after the alignment point.
QByteArray Constantes(QByteArray const& charge, int decalage) {
  // The payload's size and digest are taken from the bytes given, so these entries always agree
  // with them. The line count is the caller's to supply: it must include each line before the
  // constants, as nothing here can see them.
  return QByteArray(kClePosDonnees) + "=0\n" + kCleLongDonnees + "=" + QByteArray::number(charge.size()) + "\n" +
         kCleMd5Donnees + "=" + Md5(charge) + "\n" + kCleDecalage + "=" + QByteArray::number(decalage) + "\n";
}

// The header's lines, then zeros up to the payload's offset, then the payload. The offset
// is the alignment point after the end of the first `decalage` lines, plus `position`.
QByteArray Assemble(QByteArray const& entete, int decalage, QByteArray const& charge, qint64 position = 0) {
  qint64 finLignes = 0;
  for (int ligne = 0; ligne < decalage && finLignes < entete.size(); ++ligne) {
    // A last line without a line feed ends at the header's end, which also stops the loop when
    // more lines are asked for than exist.
    qint64 const saut = entete.indexOf('\n', finLignes);
    finLignes = saut < 0 ? entete.size() : saut + 1;
  }
  // The constructed offset follows the line count passed as an argument, not the DECALAGE text in
  // the header. A case can therefore write a wrong value there and still hold a payload at a known
  // place.
  qint64 const debut = DonnePointAlignement(finLignes) + position;
  // The sum must not fall before the header's end. The padding would then be empty, and the
  // payload would start right after the header instead of at the computed offset.
  return entete + QByteArray(debut - entete.size(), '\0') + charge;
}

// A standard file: a shell line, the constants between the markers, the payload aligned.
QByteArray Standard(QByteArray const& charge = Charge()) {
  // Seven lines in all: the shell line, the opening marker, four constants and the closing marker.
  // Adding a line here means changing both 7s, the one written in the header and the one used to
  // place the payload.
  QByteArray const entete = "#!/bin/sh\n__DEBUT_CONSTANTES__\n" + Constantes(charge, 7) + "__FIN_CONSTANTES__\n";
  return Assemble(entete, 7, charge);
}

// A device over bytes that remembers the largest read asked of it.
class TamponSurveille : public QBuffer {
 public:
  explicit TamponSurveille(QByteArray const& octets) {
    setData(octets);
    open(QIODevice::ReadOnly);
  }
  qint64 plusGrandeDemande = 0;

 protected:
  qint64 readData(char* donnees, qint64 taille) override {
    // The size requested is recorded, not the size returned: a huge request on a small buffer
    // returns few bytes but would still show up here.
    plusGrandeDemande = std::max(plusGrandeDemande, taille);
    return QBuffer::readData(donnees, taille);
  }
};

// One row of the table. The two expected blocks are compared only when the outcome is kLu, so rows
// that expect a refusal leave them at their defaults.
struct CasLecture {
  // Becomes part of the test's name, so it must be unique in the table and hold only ASCII
  // letters, digits and underscores.
  char const* nom;
  QByteArray fichier;
  eIssue attendu;
  QByteArray corpsAttendu = kCorps;
  QByteArray donneesAttendues = kDonnees;
};

// The line count given to each file includes every line before the alignment point. After 300
// shell lines it is 306: 300, the opening marker, four constants and the closing marker. Many
// cases stop at 5, before the closing marker, which leads to the same alignment point because
// their headers are short.
std::vector<CasLecture> CasDeLecture() {
  QByteArray const charge = Charge();
  QByteArray const longueur = QByteArray::number(charge.size());
  QByteArray const md5 = Md5(charge);
  // A well-formed digest of other bytes, so the refusal it leads to comes from the comparison and
  // not from the shape of the text.
  QByteArray const autreMd5 = Md5(charge + "x");
  QByteArray shell;
  for (int ligne = 0; ligne < 300; ++ligne) {
    shell += "echo \"ligne " + QByteArray::number(ligne) + " du script qui precede les constantes\"\n";
  }
  // A header that ends on a multiple of 1024 puts the payload one whole block further.
  QByteArray const aligne = "__DEBUT_CONSTANTES__\n" + Constantes(charge, 7) + "__FIN_CONSTANTES__\n";
  // The 2 stands for the "#" and the line feed, which makes this line exactly kAlignement minus
  // the rest of the header. Together they end right on the boundary, and the filler counts as the
  // first of the 7 lines.
  QByteArray const bourrage = "#" + QByteArray(kAlignement - aligne.size() - 2, '-') + "\n";
  auto const avecConstantes = [&](QByteArray const& constantes, int decalage, qint64 position = 0,
                                  QByteArray const& laCharge = Charge()) {
    return Assemble("__DEBUT_CONSTANTES__\n" + constantes + "__FIN_CONSTANTES__\n", decalage, laCharge, position);
  };
  // Takes the values as text so that a case can write blanks, signs or a second "=" in them. The
  // digest entry is present but empty: its key is required, as the case without it shows, while an
  // empty value lets the file be read without a matching digest.
  auto const quatre = [&](QByteArray const& pos, QByteArray const& lon, QByteArray const& decalage) {
    return QByteArray(kClePosDonnees) + "=" + pos + "\n" + kCleLongDonnees + "=" + lon + "\n" + kCleMd5Donnees + "=\n" +
           kCleDecalage + "=" + decalage + "\n";
  };
  // Lines longer than the reader's 64 KiB block and than an entry may be.
  QByteArray const longue(100 * 1024, 'x');
  QByteArray const blancs(100 * 1024, ' ');
  // The first 64 KiB end after ten characters of the marker, "__DEBUT_CO", and the rest opens the
  // next block. A search that looked at each block alone would miss it. The filler and the marker
  // form a single line, hence 6 lines up to the closing marker.
  QByteArray const debutACheval = QByteArray(64 * 1024 - 10, '#') + "__DEBUT_CONSTANTES__\n";
  // Strings with an embedded zero byte are given an explicit length, since a QByteArray built from
  // a plain literal stops at the first zero: 9 for a zero and "DECALAGE", 13 for "DECALAGE=5", a
  // zero and "99". Where POS_DONNEES=999 appears, obeying it would push the payload past the end
  // of the file, so a kLu result shows that the entry was replaced, skipped or never reached. The
  // length 2147483000 still fits a signed 32-bit integer, which leaves the file's size as the
  // reason to refuse it.
  return {
      {"standard", Standard(), LecteurFichierMiseAJour::kLu},
      {"apres_300_lignes_de_shell",
       Assemble(shell + "__DEBUT_CONSTANTES__\n" + Constantes(charge, 306) + "__FIN_CONSTANTES__\n", 306, charge),
       LecteurFichierMiseAJour::kLu},
      {"marqueur_dans_une_ligne_plus_longue",
       Assemble("# ici: __DEBUT_CONSTANTES__ (ouverture)\n" + Constantes(charge, 6) + "# __FIN_CONSTANTES__ fin\n", 6,
                charge),
       LecteurFichierMiseAJour::kLu},
      {"decalage_0_aligne_sur_1024", avecConstantes(quatre("0", longueur, "0"), 0), LecteurFichierMiseAJour::kLu},
      {"fin_de_lignes_multiple_de_1024", Assemble(bourrage + aligne, 7, charge), LecteurFichierMiseAJour::kLu},
      {"position_apres_l_alignement", avecConstantes(quatre("100", longueur, "5"), 5, 100),
       LecteurFichierMiseAJour::kLu},
      {"blancs_apres_le_egal", avecConstantes(quatre(" 0", "\t" + longueur, " 5 "), 5), LecteurFichierMiseAJour::kLu},
      {"entree_suivante_remplace", avecConstantes("POS_DONNEES=999\n" + quatre("0", longueur, "6"), 6),
       LecteurFichierMiseAJour::kLu},
      {"ligne_sans_egal_ignoree", avecConstantes("sans valeur\n" + quatre("0", longueur, "6"), 6),
       LecteurFichierMiseAJour::kLu},
      {"parties_au_dela_de_la_valeur_ignorees", avecConstantes(quatre("0=7", longueur + "=1", "5=2"), 5),
       LecteurFichierMiseAJour::kLu},
      {"md5_texte_quelconque",
       avecConstantes(quatre("0", longueur, "5").replace("MD5_DONNEES=", "MD5_DONNEES=rien"), 5),
       LecteurFichierMiseAJour::kLu},
      {"md5_majuscules", avecConstantes(Constantes(charge, 5).replace(md5, md5.toUpper()), 5),
       LecteurFichierMiseAJour::kLu},
      {"md5_faux", avecConstantes(quatre("0", longueur, "5").replace("MD5_DONNEES=", "MD5_DONNEES=" + autreMd5), 5),
       LecteurFichierMiseAJour::kHorsLimites},
      {"bloc_de_donnees_vide",
       avecConstantes(quatre("0", "21", "5"), 5, 0, Charge(kCorps, {})),
       LecteurFichierMiseAJour::kLu,
       kCorps,
       {}},
      {"sans_fin_des_constantes", Assemble("__DEBUT_CONSTANTES__\n" + Constantes(charge, 5), 5, charge),
       LecteurFichierMiseAJour::kLu},
      {"nul_avant_l_ouverture_arrete_la_recherche",
       Assemble(QByteArray("\0binaire\n", 9) + Constantes(charge, 5), 5, charge), LecteurFichierMiseAJour::kLu},
      {"nul_dans_une_entree_coupe_sa_valeur",
       avecConstantes(quatre("0", longueur, "5")
                          .replace("DECALAGE=5", QByteArray("DECALAGE=5\0"
                                                            "99",
                                                            13)),
                      5),
       LecteurFichierMiseAJour::kLu},

      {"ouverture_a_cheval_sur_deux_blocs",
       Assemble(debutACheval + Constantes(charge, 6) + "__FIN_CONSTANTES__\n", 6, charge),
       LecteurFichierMiseAJour::kLu},
      {"fin_au_bout_d_une_longue_ligne",
       avecConstantes(quatre("0", longueur, "7") + longue + "__FIN_CONSTANTES__\nPOS_DONNEES=999\n", 7),
       LecteurFichierMiseAJour::kLu},
      {"entree_trop_longue_passee", avecConstantes(quatre("0", longueur, "7") + "POS_DONNEES=999" + blancs + "\n", 7),
       LecteurFichierMiseAJour::kLu},
      {"entree_trop_longue_comme_sans_egal",
       avecConstantes("POS_DONNEES=0\nLONG_DONNEES=" + longueur + "\nMD5_DONNEES=\nDECALAGE=5" + blancs + "\n", 5),
       LecteurFichierMiseAJour::kConstanteManquante},

      {"fichier_vide", {}, LecteurFichierMiseAJour::kConstanteManquante},
      {"sans_ouverture", Assemble(Constantes(charge, 4), 4, charge), LecteurFichierMiseAJour::kConstanteManquante},
      {"blanc_avant_le_egal", avecConstantes(quatre("0", longueur, "5").replace("POS_DONNEES=", "POS_DONNEES ="), 5),
       LecteurFichierMiseAJour::kConstanteManquante},
      {"cle_en_minuscules", avecConstantes(quatre("0", longueur, "5").replace("DECALAGE", "decalage"), 5),
       LecteurFichierMiseAJour::kConstanteManquante},
      {"sans_md5", avecConstantes("POS_DONNEES=0\nLONG_DONNEES=" + longueur + "\nDECALAGE=4\n", 4),
       LecteurFichierMiseAJour::kConstanteManquante},
      {"sans_decalage", avecConstantes("POS_DONNEES=0\nLONG_DONNEES=" + longueur + "\nMD5_DONNEES=\n", 4),
       LecteurFichierMiseAJour::kConstanteManquante},
      {"nul_en_tete_de_ligne_arrete_les_entrees",
       avecConstantes(quatre("0", longueur, "5").replace("DECALAGE", QByteArray("\0DECALAGE", 9)), 5),
       LecteurFichierMiseAJour::kConstanteManquante},

      {"longueur_pas_un_nombre", avecConstantes(quatre("0", longueur + "a", "5"), 5),
       LecteurFichierMiseAJour::kHorsLimites},
      {"longueur_negative", avecConstantes(quatre("0", "-" + longueur, "5"), 5), LecteurFichierMiseAJour::kHorsLimites},
      {"position_negative", avecConstantes(quatre("-4", longueur, "5"), 5, -4), LecteurFichierMiseAJour::kHorsLimites},
      {"position_hors_du_fichier", avecConstantes(quatre("2000000", longueur, "5"), 5),
       LecteurFichierMiseAJour::kHorsLimites},
      {"longueur_bien_au_dela_du_fichier", avecConstantes(quatre("0", "2147483000", "5"), 5),
       LecteurFichierMiseAJour::kHorsLimites},
      {"charge_coupee", Standard().chopped(1), LecteurFichierMiseAJour::kHorsLimites},
      {"moins_de_4_octets", avecConstantes(quatre("0", "3", "5"), 5), LecteurFichierMiseAJour::kHorsLimites},
      {"longueur_de_controle_sous_4", avecConstantes(quatre("0", longueur, "5"), 5, 0, Charge(kCorps, kDonnees, 3)),
       LecteurFichierMiseAJour::kHorsLimites},
      {"longueur_de_controle_au_dela_de_la_charge",
       avecConstantes(quatre("0", longueur, "5"), 5, 0, Charge(kCorps, kDonnees, charge.size() + 1)),
       LecteurFichierMiseAJour::kHorsLimites},
      {"decalage_au_dela_des_lignes", avecConstantes(quatre("0", longueur, "100000"), 5),
       LecteurFichierMiseAJour::kHorsLimites},
  };
}

class LecteurFichierMiseAJourTest : public testing::TestWithParam<CasLecture> {};

TEST_P(LecteurFichierMiseAJourTest, LitOuRefuse) {
  CasLecture const& cas = GetParam();
  TamponSurveille tampon(cas.fichier);
  LecteurFichierMiseAJour::Blocs blocs;
  // Stops the case on a wrong outcome, as the checks below depend on which one was expected.
  ASSERT_EQ(LecteurFichierMiseAJour::LisFichier(tampon, blocs), cas.attendu);
  if (cas.attendu == LecteurFichierMiseAJour::kLu) {
    EXPECT_EQ(blocs.corpsControle, cas.corpsAttendu);
    // Equality compares contents, so the empty data block matches whether it comes back null or
    // merely empty.
    EXPECT_EQ(blocs.donnees, cas.donneesAttendues);
  } else {
    // Null is stricter than empty: a refusal must leave both blocks as they were constructed,
    // without even a zero-length result.
    EXPECT_TRUE(blocs.corpsControle.isNull());
    EXPECT_TRUE(blocs.donnees.isNull());
  }
  // Nothing larger than the file itself is ever asked for: a header's lengths are
  // checked before anything is reserved for them.
  EXPECT_LE(tampon.plusGrandeDemande, std::max<qint64>(cas.fichier.size(), 64 * 1024));
}

INSTANTIATE_TEST_SUITE_P(Cas, LecteurFichierMiseAJourTest, testing::ValuesIn(CasDeLecture()),
                         [](testing::TestParamInfo<CasLecture> const& info) { return std::string(info.param.nom); });

// The packager's output, control file and data file joined behind the header, reads back
// as the two blocks.
TEST(LecteurFichierMiseAJour, LitLeFichierDuPaquetage) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  // The first 21 bytes of the default payload: the length prefix, whose value is also 21, and the
  // body. The data goes in its own file, and the packager is left to join the two.
  QByteArray const controle = Charge().left(4 + kCorps.size());
  EcrisFichier(dossier.filePath("maj.controle"), controle);
  EcrisFichier(dossier.filePath("maj.donnees"), kDonnees);
  QProcess paquetage;
  paquetage.start(QStringLiteral(TARNEL_SOURCE_DIR "/tools/package-update"),
                  {dossier.filePath("maj.controle"), dossier.filePath("maj.donnees"), dossier.filePath("maj")});
  // Also false when the tool could not be started, so the exit code below is read only after a
  // process has really ended.
  ASSERT_TRUE(paquetage.waitForFinished(30000));
  ASSERT_EQ(paquetage.exitCode(), 0) << paquetage.readAllStandardError().toStdString();

  QFile fichier(dossier.filePath("maj"));
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  LecteurFichierMiseAJour::Blocs blocs;
  ASSERT_EQ(LecteurFichierMiseAJour::LisFichier(fichier, blocs), LecteurFichierMiseAJour::kLu);
  EXPECT_EQ(blocs.corpsControle, kCorps);
  EXPECT_EQ(blocs.donnees, kDonnees);
}

// A disk image chosen by mistake: several GiB without a line feed end like any file without
// its constants, read block by block. In the normal build the program runs with an address
// space far smaller than the file; in the checking build, which no such limit can hold, no
// single allocation of the program may pass that size instead.
TEST(LecteurFichierMiseAJour, UnFichierDePlusieursGioSansSautDeLigneFinitSurLErreur305) {
  // The LL suffix makes the shift 64-bit; 5 << 30 would overflow an int.
  constexpr qint64 kTailleImage = 5LL << 30;
  constexpr qint64 kLimiteMo = 1024;
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QString const image = dossier.filePath("image.iso");
  {
    QFile fichier(image);
    // Holes only: nothing is written to the disk.
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly) && fichier.resize(kTailleImage));
  }
  QProcess programme;
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  // Lets the Qt program start on a machine without a display.
  environnement.insert("QT_QPA_PLATFORM", "offscreen");
  if (outils_verification::kAvecSanitizers) {
    environnement.insert("ASAN_OPTIONS", outils_verification::OptionsAllocationBornee(kLimiteMo));
  }
  programme.setProcessEnvironment(environnement);
  if (outils_verification::kAvecSanitizers) {
    programme.start(TARNEL_PROGRAMME, {image});
  } else {
    // The limit is in bytes: 1024 << 20 is 1 GiB, a fifth of the image. Because prlimit replaces
    // itself with the program, the exit status and error output read below are the program's own.
    programme.start("prlimit", {"--as=" + QString::number(kLimiteMo << 20), TARNEL_PROGRAMME, image});
  }
  // Two minutes leave time to read 5 GiB of zeros through to the end.
  ASSERT_TRUE(programme.waitForFinished(120000));
  QByteArray const erreurs = programme.readAllStandardError();
  // A program aborted by a failed allocation would end as a crash, so a normal exit is checked
  // apart from the code.
  EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit) << erreurs.toStdString();
  EXPECT_EQ(programme.exitCode(), 1) << erreurs.toStdString();
  // Only the end is compared, which leaves room for other messages printed earlier on the error
  // stream.
  EXPECT_TRUE(erreurs.endsWith("Erreur 305\n")) << erreurs.toStdString();
}

}  // namespace
