// Scanning folder trees, pairing an old and a new tree, flattening the pairing and
// the relative paths of entries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

#include "Crc32Quenor.h"
#include "OutilsFichiersTest.h"
#include "StructureDeFichiers.h"

using namespace StructureDeFichiers;

namespace {

// A side of a pair may be null, when the entry exists in one tree alone; it is shown as "-".
QString Nom(Fichier const* entree) {
  return entree != nullptr ? QString(entree->nom) : QStringLiteral("-");
}

// "source|destination" per child pair, folders pairs marked with "*".
QStringList DecrisPaires(QList<PaireDeFichiers const*> const& paires) {
  QStringList resultat;
  for (PaireDeFichiers const* paire : paires) {
    // The type of the pair itself tells folders from files, so the mark does not depend on which
    // side is null.
    bool const repertoires = dynamic_cast<PaireDeRepertoires const*>(paire) != nullptr;
    resultat << (repertoires ? QStringLiteral("*") : QString()) + Nom(paire->source) + QLatin1Char('|') +
                    Nom(paire->destination);
  }
  return resultat;
}

class StructureDeFichiersTest : public ::testing::Test {
 protected:
  QString Chemin(QString const& relatif) const { return racine.filePath(relatif); }
  // The scan gives resolved paths, so expected paths start from the canonical form; the temporary
  // folder may itself be reached through a link.
  QString Racine() const { return QDir(racine.path()).canonicalPath(); }
  QTemporaryDir racine;
};

}  // namespace

TEST_F(StructureDeFichiersTest, ScansFilesWithSizeCrcAndPermissionsFoldersFirstHiddenIncluded) {
  // The two contents have well-known CRC-32 values: "123456789" is the usual check string, giving
  // 0xCBF43926, and "abc" gives 0x352441C2.
  EcrisFichier(Chemin("arbre/b.txt"), "abc");
  EcrisFichier(Chemin("arbre/.cache"), "123456789");
  EcrisFichier(Chemin("arbre/A/x"), "");
  EcrisFichier(Chemin("arbre/z/y"), "y");
  // In Qt's flags the owner takes the digit 0x7000, the user 0x0700, the group 0x0070 and others
  // 0x0007. Full owner and user rights plus reading by others therefore make 0x7704.
  QFile::setPermissions(Chemin("arbre/b.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadUser | QFile::WriteUser | QFile::ExeUser |
                                                   QFile::ReadOther);
  // The caller owns the returned tree, so it is held in a smart pointer from the start.
  std::unique_ptr<Repertoire const> arbre(CreeStructure(Chemin("arbre")));
  ASSERT_NE(arbre, nullptr);
  // An entry's folder text ends with a slash, and so does a folder's own name; joining the two
  // gives the full path with no separator to add.
  EXPECT_EQ(QString(arbre->dossier), Racine() + "/");
  EXPECT_EQ(QString(arbre->nom), "arbre/");
  // A folder carries neither size nor checksum: both stay 0 whatever it holds.
  EXPECT_EQ(arbre->crc, 0u);
  EXPECT_EQ(arbre->taille, 0u);

  QStringList noms;
  for (Fichier const* enfant : arbre->enfants) {
    noms << enfant->nom;
  }
  // Folders first, then files, each in the code-unit order of their names.
  EXPECT_EQ(noms, QStringList({"A/", "z/", ".cache", "b.txt"}));

  // Index 2 is the first file, since the two folders come before it.
  Fichier const* cache = arbre->enfants[2];
  EXPECT_FALSE(EstRepertoire(cache));
  EXPECT_EQ(QString(cache->dossier), Racine() + "/arbre/");
  EXPECT_EQ(cache->taille, 9u);
  EXPECT_EQ(cache->crc, 0xCBF43926u);
  Fichier const* b = arbre->enfants[3];
  EXPECT_EQ(b->crc, 0x352441C2u);
  EXPECT_EQ(b->permissions, 0x7704);
  EXPECT_EQ(b->reserve, 0u);

  auto const* a = dynamic_cast<Repertoire const*>(arbre->enfants[0]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(QString(a->dossier), Racine() + "/arbre/");
  ASSERT_EQ(a->enfants.size(), 1);
  EXPECT_EQ(QString(a->enfants[0]->dossier), Racine() + "/arbre/A/");
  EXPECT_EQ(a->enfants[0]->taille, 0u);
  // The CRC-32 of no bytes is 0, so an empty file has the same checksum and size as a folder; the
  // type has to tell them apart.
  EXPECT_EQ(a->enfants[0]->crc, 0u);
}

TEST_F(StructureDeFichiersTest, MissingPathOrFileGivesNoFolder) {
  EcrisFichier(Chemin("fichier"), "x");
  EXPECT_EQ(CreeStructure(Chemin("absent")), nullptr);
  // A path that exists but is a file is refused like a missing one, with null rather than an empty
  // folder.
  EXPECT_EQ(CreeStructure(Chemin("fichier")), nullptr);
}

TEST_F(StructureDeFichiersTest, LinksToFilesAndInnerFoldersAreLeftOutOuterFoldersFollowedInPlace) {
  EcrisFichier(Chemin("ailleurs/cible/f"), "f");
  EcrisFichier(Chemin("arbre/reel/g"), "g");
  EcrisFichier(Chemin("arbre/h"), "h");
  ASSERT_TRUE(QFile::link(Chemin("arbre/h"), Chemin("arbre/lien-h")));
  // The target does not exist, so this link can be taken neither as a file nor as a folder.
  ASSERT_TRUE(QFile::link(Chemin("arbre/absent"), Chemin("arbre/lien-casse")));
  // This target lies outside the scanned tree, so the link is walked as if it were an ordinary
  // folder.
  ASSERT_TRUE(QFile::link(Chemin("ailleurs/cible"), Chemin("arbre/externe")));
  // A link to a folder of the tree, or back to an ancestor, is not walked.
  ASSERT_TRUE(QFile::link(Chemin("arbre/reel"), Chemin("arbre/voisin")));
  // Following this one would lead from arbre to reel and back to arbre without end.
  ASSERT_TRUE(QFile::link(Chemin("arbre"), Chemin("arbre/reel/boucle")));

  std::unique_ptr<Repertoire const> arbre(CreeStructure(Chemin("arbre")));
  ASSERT_NE(arbre, nullptr);
  QStringList noms;
  for (Fichier const* enfant : arbre->enfants) {
    noms << enfant->nom;
  }
  // Of the four links placed directly in arbre, externe alone remains, and it takes its sorted
  // place among the real folders.
  EXPECT_EQ(noms, QStringList({"externe/", "reel/", "h"}));

  QString const racine = Racine() + "/arbre";
  auto const* externe = static_cast<Repertoire const*>(arbre->enfants[0]);
  ASSERT_EQ(externe->enfants.size(), 1);
  // Paths below the followed link go through the link's name, not its target, so they can still be
  // cut at the scanned root.
  EXPECT_EQ(QString(DonneCheminRelatif(*externe, racine)), "externe/");
  EXPECT_EQ(QString(DonneCheminRelatif(*externe->enfants[0], racine)), "externe/f");
  auto const* reel = static_cast<Repertoire const*>(arbre->enfants[1]);
  ASSERT_EQ(reel->enfants.size(), 1);
  EXPECT_EQ(QString(reel->enfants[0]->nom), "g");
}

// Deeper than the scan's steps between the folders it keeps open, with a link out of the tree
// half-way down: every entry keeps its path as walked and its contents, and links back to a
// folder being walked, in the tree or out of it, are left out.
TEST_F(StructureDeFichiersTest, DeepTreeKeepsPathsAndContentsAtEveryLevel) {
  constexpr int kProfondeur = 30;
  constexpr int kNiveauLien = 13;
  // An expected file is described by its relative path and the checksum of what is on disk, so a
  // right path paired with wrong contents still shows.
  auto const decrisFichier = [](QString const& relatif, QString const& chemin) {
    return relatif + " " + QString::number(crc32(0, UniChaine(chemin)));
  };
  QStringList attendu;
  QString relatif;
  for (int niveau = 0; niveau < kProfondeur; ++niveau) {
    // At level 0 the relative path is empty: that is the scanned root, which the walk below does
    // not list.
    if (niveau > 0) {
      attendu << relatif;
    }
    // The content is the level's number, so files read at the wrong depth give another checksum.
    EcrisFichier(Chemin("arbre/" + relatif + "f"), QByteArray::number(niveau));
    attendu << decrisFichier(relatif + "f", Chemin("arbre/" + relatif + "f"));
    if (niveau == kNiveauLien) {
      // Out of the tree: a link above the folder being walked, and one back into the tree.
      EcrisFichier(Chemin("ailleurs/cible/g"), "g");
      ASSERT_TRUE(QFile::link(Chemin("ailleurs/cible"), Chemin("arbre/" + relatif + "externe")));
      // This link leads to the parent of the folder being walked. It is listed as a folder but
      // comes out empty, because its one entry, cible, is already being walked.
      ASSERT_TRUE(QFile::link(Chemin("ailleurs"), Chemin("ailleurs/cible/retour")));
      // The target is inside the scanned tree, so nothing is expected for this link.
      ASSERT_TRUE(QFile::link(Chemin("arbre/d"), Chemin("ailleurs/cible/dedans")));
      attendu << relatif + "externe/" << relatif + "externe/retour/"
              << decrisFichier(relatif + "externe/g", Chemin("ailleurs/cible/g"));
    }
    // Grows after the level's entries are written: "" at level 0, "d/" at level 1, "d/d/" at level
    // 2.
    relatif += "d/";
  }
  std::unique_ptr<Repertoire const> arbre(CreeStructure(Chemin("arbre")));
  ASSERT_NE(arbre, nullptr);
  QString const racine = Racine() + "/arbre";
  QStringList obtenu;
  // A std::function, because the lambda calls itself and needs a named object to capture by
  // reference.
  std::function<void(Repertoire const&)> const decris = [&](Repertoire const& dossier) {
    for (Fichier const* enfant : dossier.enfants) {
      QString const chemin = DonneCheminRelatif(*enfant, racine);
      if (auto const* sous = dynamic_cast<Repertoire const*>(enfant)) {
        obtenu << chemin;
        decris(*sous);
      } else {
        obtenu << chemin + " " + QString::number(enfant->crc);
      }
    }
  };
  decris(*arbre);
  // The expected list is built level by level while the walk goes down into folders before listing
  // files, so both are sorted before they are compared.
  std::sort(obtenu.begin(), obtenu.end());
  std::sort(attendu.begin(), attendu.end());
  EXPECT_EQ(obtenu, attendu);
}

TEST_F(StructureDeFichiersTest, PairsByNameAndKindSourceOrderThenNewEntries) {
  EcrisFichier(Chemin("ancien/commun/f"), "1");
  // A file on the old side and a folder on the new one: the same name with another kind must not
  // be paired.
  EcrisFichier(Chemin("ancien/devient-dossier"), "1");
  EcrisFichier(Chemin("ancien/Readme"), "1");
  EcrisFichier(Chemin("ancien/parti/p"), "1");
  EcrisFichier(Chemin("ancien/garde"), "1");
  EcrisFichier(Chemin("nouveau/commun/f"), "2");
  EcrisFichier(Chemin("nouveau/commun/g"), "2");
  EcrisFichier(Chemin("nouveau/devient-dossier/d"), "2");
  // Differs from the old Readme by case alone, which is enough to make two unpaired entries.
  EcrisFichier(Chemin("nouveau/readme"), "2");
  EcrisFichier(Chemin("nouveau/garde"), "1");
  QDir().mkpath(Chemin("nouveau/vide"));

  std::unique_ptr<PaireDeRepertoires const> paire(CreePaireDeRepertoires(Chemin("ancien"), Chemin("nouveau")));
  ASSERT_NE(paire, nullptr);
  EXPECT_EQ(QString(paire->source->nom), "ancien/");
  EXPECT_EQ(QString(paire->destination->nom), "nouveau/");
  // The first five pairs follow the old tree, folders then files; capital R sorts before small d
  // in code units. The last three are the new entries without a partner, again folders first. The
  // indexes used below rest on this order.
  EXPECT_EQ(DecrisPaires(paire->enfants), QStringList({"*commun/|commun/", "*parti/|-", "Readme|-", "devient-dossier|-",
                                                       "garde|garde", "*-|devient-dossier/", "*-|vide/", "-|readme"}));
  auto const* commun = static_cast<PaireDeRepertoires const*>(paire->enfants[0]);
  EXPECT_EQ(DecrisPaires(commun->enfants), QStringList({"f|f", "-|g"}));
  auto const* vide = static_cast<PaireDeRepertoires const*>(paire->enfants[6]);
  EXPECT_TRUE(vide->enfants.isEmpty());
  auto const* nouveauDossier = static_cast<PaireDeRepertoires const*>(paire->enfants[5]);
  // A new folder is still walked: its contents are paired with nothing on the source side.
  EXPECT_EQ(DecrisPaires(nouveauDossier->enfants), QStringList({"-|d"}));
  // The pairs hold copies of the scanned entries, with every field.
  Fichier const* garde = paire->enfants[4]->destination;
  EXPECT_EQ(QString(garde->dossier), Racine() + "/nouveau/");
  EXPECT_EQ(garde->crc, crc32(0, reinterpret_cast<unsigned char const*>("1"), 1));
}

TEST_F(StructureDeFichiersTest, MissingSidePairsEveryEntryWithNothing) {
  EcrisFichier(Chemin("nouveau/d/f"), "x");
  std::unique_ptr<PaireDeRepertoires const> paire(CreePaireDeRepertoires(Chemin("absent"), Chemin("nouveau")));
  // A missing folder leaves a null side in the root pair instead of making the whole pairing fail.
  EXPECT_EQ(paire->source, nullptr);
  EXPECT_EQ(DecrisPaires(paire->enfants), QStringList({"*-|d/"}));
  std::unique_ptr<PaireDeRepertoires const> inverse(CreePaireDeRepertoires(Chemin("nouveau"), Chemin("absent")));
  EXPECT_EQ(DecrisPaires(inverse->enfants), QStringList({"*d/|-"}));
}

TEST_F(StructureDeFichiersTest, FlattensInPostOrder) {
  // A holds B (holding b1) and a1; then f1.
  EcrisFichier(Chemin("ancien/A/B/b1"), "1");
  EcrisFichier(Chemin("ancien/A/a1"), "1");
  EcrisFichier(Chemin("ancien/f1"), "1");
  EcrisFichier(Chemin("nouveau/n/m"), "1");
  std::unique_ptr<PaireDeRepertoires const> paire(CreePaireDeRepertoires(Chemin("ancien"), Chemin("nouveau")));
  // A folder's contents come before the folder itself: b1, then B/, then a1, then A/. The new
  // folder n/ also follows its file m. The root pair is not in the list.
  EXPECT_EQ(DecrisPaires(DonnePairesAplaties(*paire)),
            QStringList({"b1|-", "*B/|-", "a1|-", "*A/|-", "f1|-", "-|m", "*-|n/"}));
}

// The entries are built by hand, without a scan, since the cut works on the text alone.
TEST(StructureDeFichiersCheminRelatif, CutsTheRootTextAndOneSeparator) {
  Fichier fichier;
  fichier.dossier = UniChaine(QStringLiteral("/r/sub/"));
  fichier.nom = UniChaine(QStringLiteral("name"));
  Repertoire dossier;
  dossier.dossier = UniChaine(QStringLiteral("/r/"));
  dossier.nom = UniChaine(QStringLiteral("sub/"));
  struct Cas {
    Fichier const* entree;
    char const* racine;
    char const* attendu;
  } const cas[] = {
      {&fichier, "/r", "sub/name"}, {&fichier, "/r/", "sub/name"},  // the separator is cut with the root
      {&dossier, "/r", "sub/"},     {&fichier, "", "r/sub/name"},  {&fichier, "/r/sub/name/longer", ""},
  };
  for (Cas const& c : cas) {
    // The root is added to the failure message so that the failing row can be found.
    EXPECT_EQ(QString(DonneCheminRelatif(*c.entree, UniChaine(QString::fromUtf8(c.racine)))),
              QString::fromUtf8(c.attendu))
        << c.racine;
  }
}
