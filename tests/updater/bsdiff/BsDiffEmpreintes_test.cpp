// The patch writer's output pinned down: SHA-256 digests of the patches that the writer gave
// for generated pairs, so that any change to its search or sort keeps every byte.
#include "BsDiff.h"
#include "BsDiffGenerateur_test.h"
#include "BsDiffOutils_test.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The two sides of a case: the contents before the update and those the patch must build from
// them.
struct Paire {
  QByteArray ancien;
  QByteArray nouveau;
};

constexpr int kKio = 1 << 10;
constexpr int kMio = 1 << 20;

// Rotates left and keeps the length: "abcde" turned by 2 gives "cdeab". The new file then holds
// the same bytes as the old one in two pieces that have changed places.
QByteArray Tourne(QByteArray const& octets, qsizetype decalage) {
  return octets.mid(decalage) + octets.left(decalage);
}

// Lines of words from a small vocabulary, like a configuration file or a source.
QByteArray Texte(GenerateurContenus& g, qsizetype taille) {
  // The words and their order are part of the expected digests: a word added, removed or moved
  // changes what each draw picks, and so the generated text.
  static char const* const mots[] = {"mise", "à",  "jour",  "fichier", "Calvoria", "dossier",
                                     "=",    "{",  "}",     "retour",  "valeur",   "0",
                                     "1",    "si", "alors", "fin",     ";",        "option"};
  QByteArray texte;
  while (texte.size() < taille) {
    int const n = g.Entre(1, 12);
    for (int i = 0; i < n; i++) {
      texte += mots[g.Entre(0, int(std::size(mots)) - 1)];
      texte += ' ';
    }
    texte += '\n';
  }
  // The loop adds whole lines and so may overshoot; the cut gives the exact size asked for, even
  // in the middle of a word. A size of 0 draws nothing and gives an empty text.
  texte.truncate(taille);
  return texte;
}

// Some lines rewritten, some inserted and some removed.
QByteArray EditeTexte(GenerateurContenus& g, QByteArray texte) {
  for (int k = 0; k < 200; k++) {
    // Starting at least 100 bytes before the end leaves room for the 40 bytes at most that are
    // replaced. The text must therefore be longer than 100 bytes, and the size is read again each
    // time because the edits change it.
    qsizetype const debut = g.Entre(0, int(texte.size()) - 100);
    texte.replace(debut, g.Entre(0, 40), Texte(g, g.Entre(0, 60)));
  }
  return g.EnleveBlocs(texte, 10);
}

// Blocks cut from one place and put back at another, then scattered edits.
QByteArray DeplaceBlocs(GenerateurContenus& g, QByteArray octets, int nombre) {
  for (int k = 0; k < nombre; k++) {
    // The contents must be at least 64 KiB long, or the highest start on the next line could
    // become negative.
    int const longueur = g.Entre(1 * kKio, 64 * kKio);
    qsizetype const debut = g.Entre(0, int(octets.size()) - longueur);
    // Copied out before the removal, which shifts the bytes that follow.
    QByteArray const bloc = octets.mid(debut, longueur);
    octets.remove(debut, longueur);
    // Drawn against the shortened contents, whose size as a position means appending. Each move
    // puts back what it took, so the total size is the same after the loop.
    octets.insert(g.Entre(0, int(octets.size())), bloc);
  }
  return g.ModifieCaParLa(octets, 8 * kKio);
}

// One row of the table. It holds a function rather than the contents, so that the megabytes are
// generated only when a test runs and not when the table is built. The digest is written as toHex
// gives it, in lowercase.
struct Cas {
  char const* quoi;
  std::function<Paire(GenerateurContenus&)> paire;
  char const* empreinte;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Cas.
// Without it, a failure would show the bytes of the structure instead of the case's name.
void PrintTo(Cas const& cas, std::ostream* sortie) {
  *sortie << cas.quoi;
}

class BsDiffEmpreintes : public ::testing::TestWithParam<Cas> {
 protected:
  // The digest of the case's patch written with the helpers of that pool (none when null).
  std::string Empreinte(QThreadPool* auxiliaires) {
    // A new generator with the same seed at each call: the pair is the same whatever pool is
    // given, and the same as in PatchInchange, so one digest serves them all.
    GenerateurContenus g(2718);
    Paire const paire = GetParam().paire(g);
    QTemporaryDir dossier;
    QString const ancien = dossier.filePath("ancien");
    QString const nouveau = dossier.filePath("nouveau");
    QString const patch = dossier.filePath("patch");
    EcrisFichier(ancien, paire.ancien);
    EcrisFichier(nouveau, paire.nouveau);
    Arguments arguments{"bsdiff", ancien, nouveau, patch};
    // EXPECT and not ASSERT, which can only be used in a function returning void.
    EXPECT_EQ(bsdiff_main(arguments.argc(), arguments.argv(), auxiliaires), 0);
    return QCryptographicHash::hash(LisFichier(patch), QCryptographicHash::Sha256).toHex().toStdString();
  }
};

TEST_P(BsDiffEmpreintes, PatchInchange) {
  Cas const& cas = GetParam();
  GenerateurContenus g(2718);
  Paire const paire = cas.paire(g);
  QTemporaryDir dossier;
  QString const ancien = dossier.filePath("ancien");
  QString const nouveau = dossier.filePath("nouveau");
  QString const patch = dossier.filePath("patch");
  EcrisFichier(ancien, paire.ancien);
  EcrisFichier(nouveau, paire.nouveau);
  Arguments arguments{"bsdiff", ancien, nouveau, patch};
  // The third argument is left to its default here; the next test passes it explicitly, null and
  // then a pool.
  ASSERT_EQ(bsdiff_main(arguments.argc(), arguments.argv()), 0);
  EXPECT_EQ(QCryptographicHash::hash(LisFichier(patch), QCryptographicHash::Sha256).toHex().toStdString(),
            cas.empreinte);
}

// All on the writer's thread, then with helpers searching segments ahead and compressing the
// blocks: the same bytes.
TEST_P(BsDiffEmpreintes, PatchInchangeSelonLesFils) {
  EXPECT_EQ(Empreinte(nullptr), GetParam().empreinte);
  QThreadPool auxiliaires;
  // A fixed count, since a pool's default follows the number of cores of the machine.
  auxiliaires.setMaxThreadCount(4);
  EXPECT_EQ(Empreinte(&auxiliaires), GetParam().empreinte);
}

Cas const kCas[] = {
    {"vides",
     [](GenerateurContenus&) {
       return Paire{"", ""};
     },
     "82d27a0bd77c668d2ab2c3ca96aeffae567bd4c8313786c610704410bf2dc42e"},
    {"vide_contre_un_octet",
     [](GenerateurContenus&) {
       return Paire{"", "x"};
     },
     "b3de313ec08f2d40b0c47e4a57243b5d41656a7a9035252e29d97573b1fe480f"},
    {"un_octet_contre_vide",
     [](GenerateurContenus&) {
       // The same digest as "vides": with nothing to build, the patch is a 32-byte header and
       // three empty bzip2 streams of 14 bytes, 74 bytes in all, whatever the old file holds.
       return Paire{"x", ""};
     },
     "82d27a0bd77c668d2ab2c3ca96aeffae567bd4c8313786c610704410bf2dc42e"},
    {"un_octet_change",
     [](GenerateurContenus&) {
       return Paire{"a", "b"};
     },
     "cbaef990f73ccc51e3046ce794ed65526d77bcf067c20095a105f6c9577145af"},
    {"un_octet_egal",
     [](GenerateurContenus&) {
       // A single triple (1, 0, -1) and one zero difference: the patch depends on the byte being
       // equal, not on its value.
       return Paire{"a", "a"};
     },
     "e6234cb811c448e60c0853f7192798cd08584b7787401489cbdf99a2cad55d1b"},
    {"aleatoire_edite",
     [](GenerateurContenus& g) {
       QByteArray const ancien = g.Aleatoire(2 * kMio);
       // The lambda holds the generator by reference, so the inserted blocks are drawn from the
       // same sequence as the edits made before them.
       return Paire{ancien, g.InsereBlocs(g.ModifieCaParLa(ancien, 2 * kKio), 20,
                                          [&g] { return g.Aleatoire(g.Entre(1, 4 * kKio)); })};
     },
     "f9f4214dcf6ce949267729a25eed87011e81b7d3dc9f4862eb9893354304bdfc"},
    {"aleatoires_independants",
     [](GenerateurContenus& g) {
       // Braces evaluate their elements from left to right: the old contents are always drawn
       // first. Swapping the draws would change the digest.
       return Paire{g.Aleatoire(256 * kKio), g.Aleatoire(256 * kKio)};
     },
     "51a89c17718d32dcf3e4e44983c38b73263e051f3a50281107ef0ecdbaee085b"},
    {"aleatoire_identique",
     [](GenerateurContenus& g) {
       QByteArray const octets = g.Aleatoire(kMio);
       return Paire{octets, octets};
     },
     "e8e899805d5d825e424d18d171778737132ef276294a0dff60ae9775786b1a38"},
    {"texte_edite",
     [](GenerateurContenus& g) {
       QByteArray const ancien = Texte(g, kMio);
       return Paire{ancien, EditeTexte(g, ancien)};
     },
     "230036d88cc1be4912c26a2bffe6a5b34d415bf234164d2826c2f8cba89c2652"},
    {"binaire_blocs_deplaces",
     [](GenerateurContenus& g) {
       QByteArray const ancien = g.Binaire(3 * kMio);
       return Paire{ancien, DeplaceBlocs(g, ancien, 30)};
     },
     "8aa252b61d921168f94d1e85948e64bb9ee46b9ad5003bba348627ec2ebb6e9e"},
    {"zeros_plus_un_octet",
     [](GenerateurContenus&) {
       // The new file is one byte longer than the old one, so no single match can cover it, and
       // comparisons between runs of zeros go on for long.
       return Paire{QByteArray(64 * kKio, '\0'), QByteArray(64 * kKio + 1, '\0')};
     },
     "b8d88ddec9081d17870f90644128d2a7b9695f069ae6422c4b33fae093c52897"},
    {"zeros_contre_un_autre_octet",
     [](GenerateurContenus&) {
       // The byte 1 is absent from the old file: it cuts the new one into two runs of 32 KiB that
       // each match at many places.
       return Paire{QByteArray(64 * kKio, '\0'), QByteArray(32 * kKio, '\0') + '\1' + QByteArray(32 * kKio, '\0')};
     },
     "c5735b89f17de0343420cb84c332b75a84007c5f06ad58518e0f509f744bc916"},
    {"un_octet_contre_zeros",
     [](GenerateurContenus&) {
       // No byte in common, so the search finds no match of even one byte.
       return Paire{QByteArray(64 * kKio, 'x'), QByteArray(64 * kKio, '\0')};
     },
     "6f5f5acee9d519a62f7d3606a238b95aca027fb4b50f5699afa556027d5cf1de"},
    {"ab_tourne",
     [](GenerateurContenus&) {
       // The new file starts one byte into the period and ends in "aa", a pair found nowhere in
       // the old one.
       return Paire{Periode("ab", 64 * kKio), Periode("ba", 64 * kKio) + 'a'};
     },
     "bc7e9a683af465d542acc7c0348302d7e4731007d23f1571af57719f37b395b6"},
    {"periode_sept_editee",
     [](GenerateurContenus& g) {
       QByteArray const ancien = Periode("abcdefg", 64 * kKio);
       return Paire{ancien, g.ModifieCaParLa(ancien, kKio)};
     },
     "8dc68c423723d33b6abf62c84fd4b018738c49562a218c5d566aec9db8c9f130"},
    {"periodes_courtes_editees",
     [](GenerateurContenus& g) {
       QByteArray const ancien = g.Periodes(64 * kKio);
       // Each inserted segment is capped at 4 KiB, so the five add 20 KiB at most.
       return Paire{ancien,
                    g.InsereBlocs(g.ModifieCaParLa(ancien, 4 * kKio), 5, [&g] { return g.Segment().left(4 * kKio); })};
     },
     "d081992b0e96a357a5eb77a8fa5b11b05987af880e01dae1766294ee32b5a99f"},
    {"deux_runs_tourne_plus_un",
     [](GenerateurContenus&) {
       QByteArray const ancien = GenerateurContenus::DeuxRuns(16 * kKio);
       // Bytes 5000 to the end come first, then the first 5000, then a "D" that follows neither
       // piece in the old file's order.
       return Paire{ancien, Tourne(ancien, 5000) + 'D'};
     },
     "e3d11e0a367f6562f4dee391e2c7668d3207f9f756e22493cea8fd21c1a207b7"},
    {"deux_runs_64_kio_tourne",
     [](GenerateurContenus&) {
       QByteArray const ancien = GenerateurContenus::DeuxRuns(32 * kKio);
       return Paire{ancien, Tourne(ancien, 32 * kKio + 77)};
     },
     "4a4c12396e4210a842cf1aaba205ba7784616858a4886e872181ba869e968a58"},
    {"deux_runs_contre_un_run",
     [](GenerateurContenus&) {
       return Paire{GenerateurContenus::DeuxRuns(16 * kKio), QByteArray(40 * kKio, 'A') + 'C'};
     },
     "b880a0d3c4c17840012b92cf416943460a0575a25109210f155b3a1a75802834"},
};

// The case's name becomes the end of the test's name, as in PatchInchange/vides. It must therefore
// be unique in the table and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Paires, BsDiffEmpreintes, ::testing::ValuesIn(kCas),
                         [](::testing::TestParamInfo<Cas> const& info) { return std::string(info.param.quoi); });

}  // namespace
