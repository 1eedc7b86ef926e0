// Tests of the preference store in both modes and access levels, its keys, lists and
// groups, read back by another process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "OutilsFichiersTest.h"
#include "PrefsGeneralesQt.h"

namespace {

using Prefs = PrefsGeneralesQt;

// In this format a group inside a section is written with a backslash, so the third line holds the
// key Installation/Sous/Feuille.
QByteArray const kFichierProduit =
    "[Installation]\n"
    "DossierCalvoria=/opt/x\n"
    "Sous\\Feuille=1\n"
    "[Autre]\n"
    "Cle=v\n";

class PrefsTest : public ::testing::Test {
 protected:
  // Every test starts from the same content, including those that only use the cached mode, so
  // they can check that foreign groups survive.
  void SetUp() override { EcrisFichier(Chemin(), kFichierProduit); }
  QString Chemin() const { return dossier.filePath(QStringLiteral("calvoria.conf")); }
  std::unique_ptr<Prefs> Cree(Prefs::ePrefsGenMode mode, Prefs::ePrefsGenAcces acces) const {
    return std::make_unique<Prefs>(UniChaine(Chemin()), mode, acces, QSettings::NativeFormat);
  }
  // What a new process reads from the file: Qt keeps a file's values in memory inside one
  // process, so only another one sees what was written to the file.
  QStringList LuParUnAutreProcessus(char const* mode, QStringList const& cles) const {
    // The reader gets the path, the mode and the keys as arguments, and its answers are compared
    // as one "type=value" line per key, in the order asked.
    QProcess lecteur;
    lecteur.start(QStringLiteral(TARNEL_LECTEUR_PREFS), QStringList{Chemin(), QString::fromLatin1(mode)} + cles);
    EXPECT_TRUE(lecteur.waitForFinished(60000));
    EXPECT_EQ(lecteur.exitCode(), 0);
    // Dropping empty parts removes the piece after the last line end. A missing key still counts,
    // since its line reads "Invalid=".
    return QString::fromUtf8(lecteur.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QTemporaryDir dossier;
};

TEST_F(PrefsTest, LectureDirecteDuDossierDuProduit) {
  struct Cas {
    char const* cle;
    QVariant defaut;
    QVariant attendu;
  };
  // A value read from the file comes back as text, hence "1" and not a number. Either separator
  // and a leading slash reach the same key, but a difference of case in a group or a value name
  // gives the default.
  Cas const cas[] = {
      {"Installation/DossierCalvoria", QString(""), QString("/opt/x")},
      {"Installation\\DossierCalvoria", QString(""), QString("/opt/x")},
      {"/Installation/DossierCalvoria", QString(""), QString("/opt/x")},
      {"Installation/Sous/Feuille", QVariant(), QString("1")},
      {"Installation/Absent", QString("d"), QString("d")},
      {"installation/DossierCalvoria", QString(""), QString("")},
      {"Installation/dossiercalvoria", 5, 5},
  };
  for (Prefs::ePrefsGenAcces acces : {Prefs::kPrefsGenLecture, Prefs::kPrefsGenLectureEcriture}) {
    auto prefs = Cree(Prefs::kPrefsGenDirect, acces);
    for (Cas const& c : cas) {
      SCOPED_TRACE(c.cle);
      EXPECT_EQ(prefs->Donne(UniChaine(QString::fromLatin1(c.cle)), c.defaut), c.attendu);
    }
  }
  // The defaults passed above are not recorded in direct mode, not even by the store that may
  // write.
  EXPECT_EQ(LisFichier(Chemin()), kFichierProduit);
}

TEST_F(PrefsTest, CheminAvecBarresInverses) {
  QString inverse = Chemin();
  inverse.replace(QLatin1Char('/'), QLatin1Char('\\'));
  Prefs prefs(UniChaine(inverse), Prefs::kPrefsGenDirect, Prefs::kPrefsGenLecture, QSettings::NativeFormat);
  // The path is given back with forward slashes, so it was converted and not merely kept as
  // received.
  EXPECT_EQ(QString(prefs.DonneChemin()), Chemin());
  EXPECT_EQ(prefs.Donne(UniChaine(QStringLiteral("Autre/Cle")), QVariant()), QString("v"));
  // The copy reads the file through the converted path too, so it does not depend on the spelling
  // first given.
  Prefs copie(prefs);
  EXPECT_EQ(QString(copie.DonneChemin()), Chemin());
  EXPECT_EQ(copie.Donne(UniChaine(QStringLiteral("Autre/Cle")), QVariant()), QString("v"));
}

TEST_F(PrefsTest, ExisteGroupesSansEgardALaCasseValeursALaLettre) {
  struct Cas {
    char const* cle;
    bool existe;
  };
  // A group is found in any case, as "Installation/sous" shows, but the name of a value must match
  // exactly. The empty key does not exist.
  Cas const cas[] = {
      {"Installation", true},
      {"installation", true},
      {"INSTALLATION", true},
      {"Installation/DossierCalvoria", true},
      {"Installation\\DossierCalvoria", true},
      {"Installation/dossiercalvoria", false},
      {"Installation/sous", true},
      {"Installation/Sous/Feuille", true},
      {"Absent", false},
      {"", false},
  };
  auto direct = Cree(Prefs::kPrefsGenDirect, Prefs::kPrefsGenLecture);
  auto cache = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture);
  // The file is loaded first, so the false answers of the cached store below do not come from a
  // missing read: this mode answers false for each of these keys.
  ASSERT_TRUE(cache->Lis());
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.cle);
    EXPECT_EQ(direct->Existe(UniChaine(QString::fromLatin1(c.cle))), c.existe);
    EXPECT_FALSE(cache->Existe(UniChaine(QString::fromLatin1(c.cle))));
  }
}

TEST_F(PrefsTest, SousClesEtSousValeurs) {
  auto prefs = Cree(Prefs::kPrefsGenDirect, Prefs::kPrefsGenLecture);
  // The groups come back sorted, although the file has "Installation" first. Only direct children
  // are listed, and the groups and values of one level are kept apart.
  EXPECT_EQ(prefs->DonneSousCles(kUniChaineNulle), (QStringList{"Autre", "Installation"}));
  EXPECT_EQ(prefs->DonneSousCles(UniChaine(QStringLiteral("Installation"))), QStringList{"Sous"});
  EXPECT_EQ(prefs->DonneSousValeurs(UniChaine(QStringLiteral("Installation"))), QStringList{"DossierCalvoria"});
  EXPECT_EQ(prefs->DonneSousValeurs(UniChaine(QStringLiteral("Installation/Sous"))), QStringList{"Feuille"});
  // The groups are left as they were entered: a plain read still works afterwards.
  EXPECT_EQ(prefs->Donne(UniChaine(QStringLiteral("Autre/Cle")), QVariant()), QString("v"));
  auto cache = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture);
  EXPECT_TRUE(cache->DonneSousCles(kUniChaineNulle).isEmpty());
  EXPECT_TRUE(cache->DonneSousValeurs(UniChaine(QStringLiteral("Installation"))).isEmpty());
}

TEST_F(PrefsTest, LectureSeuleNeChangeRien) {
  for (Prefs::ePrefsGenMode mode : {Prefs::kPrefsGenDirect, Prefs::kPrefsGenCache}) {
    SCOPED_TRACE(mode);
    {
      auto prefs = Cree(mode, Prefs::kPrefsGenLecture);
      EXPECT_FALSE(prefs->PeutEcrire());
      // Only the cached mode takes a value, in memory.
      EXPECT_EQ(prefs->Mets(UniChaine(QStringLiteral("Autre/Cle")), QString("w")), mode == Prefs::kPrefsGenCache);
      EXPECT_FALSE(prefs->Detruit(UniChaine(QStringLiteral("Installation"))));
      // The cached store has just accepted a value, yet it refuses to write it out because of its
      // access level.
      EXPECT_FALSE(prefs->Ecris());
      prefs->Sync();
    }
    // The file is compared after the store is destroyed, so a write made during destruction would
    // be seen as well.
    EXPECT_EQ(LisFichier(Chemin()), kFichierProduit);
  }
}

TEST_F(PrefsTest, EcritureDirecteLueParUnAutreProcessus) {
  {
    auto prefs = Cree(Prefs::kPrefsGenDirect, Prefs::kPrefsGenLectureEcriture);
    EXPECT_TRUE(prefs->PeutEcrire());
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("Installation\\DossierCalvoria")), QString("/opt/y")));
    // The number is written as text, so the other process reads "42" as a string.
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("Nouveau/Groupe/Cle")), 42));
    // Destroying a group takes its values with it, which is why the other process finds Autre/Cle
    // invalid.
    EXPECT_TRUE(prefs->Detruit(UniChaine(QStringLiteral("Autre"))));
    EXPECT_FALSE(prefs->Existe(UniChaine(QStringLiteral("Autre"))));
    // The direct mode has nothing of its own to write.
    EXPECT_TRUE(prefs->Ecris());
  }
  EXPECT_EQ(LuParUnAutreProcessus("direct", {"Installation/DossierCalvoria", "Nouveau/Groupe/Cle", "Autre/Cle",
                                             "Installation/Sous/Feuille"}),
            (QStringList{"QString=/opt/y", "QString=42", "Invalid=", "QString=1"}));
}

// When a key is absent, the cached mode records the default it was asked with. After 5 is
// recorded, a later default of 7 is ignored and 5 comes back. An invalid value and a null text are
// returned but not recorded.
TEST_F(PrefsTest, DefautEnregistreEnModeCache) {
  auto prefs = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLectureEcriture);
  UniChaine const cle(QStringLiteral("Fenetre/Largeur"));
  EXPECT_EQ(prefs->Donne(cle, QVariant()), QVariant());
  // A null text is no value to record, as in Qt 4.
  EXPECT_EQ(prefs->Donne(cle, QVariant(QString())), QVariant(QString()));
  EXPECT_EQ(prefs->Donne(cle, QVariant()), QVariant());
  EXPECT_EQ(prefs->Donne(cle, 5), 5);
  EXPECT_EQ(prefs->Donne(UniChaine(QStringLiteral("Fenetre\\Largeur")), QVariant()), 5);
  EXPECT_EQ(prefs->Donne(cle, 7), 5);
  EXPECT_TRUE(prefs->Ecris());
  prefs.reset();
  // The recorded default reaches the file like any other value, and loses its number type there.
  EXPECT_EQ(LuParUnAutreProcessus("cache", {"Fenetre/Largeur"}), QStringList{"QString=5"});
}

TEST_F(PrefsTest, CacheEcritEtRelitSesListes) {
  {
    auto prefs = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLectureEcriture);
    // The empty element is written as a marker text, so it keeps its place in the list and is
    // turned back when read.
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("Listes/Trois")), QStringList{"a", "", "c"}));
    // A list whose only element is empty does not keep its type: the other process reads it as an
    // empty text.
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("Listes/Vide")), QStringList{""}));
    // The doubled slash is reduced to one when written. After a reload the value is found under
    // "a/b" and no longer under "a//b".
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("a//b")), QString("v")));
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("Texte")), QString("")));
    // Keys without a named component cannot be written; they are left out.
    EXPECT_TRUE(prefs->Mets(UniChaine(QStringLiteral("//")), QString("x")));
    EXPECT_TRUE(prefs->Mets(kUniChaineNulle, QString("y")));
    EXPECT_TRUE(prefs->Ecris());
  }
  QByteArray const contenu = LisFichier(Chemin());
  EXPECT_TRUE(contenu.contains("[Adaptateurs]\n")) << contenu.toStdString();
  EXPECT_TRUE(contenu.contains("\nListes\\Trois=a, ZZZQuenorChaineVideZZZ, c\n")) << contenu.toStdString();
  EXPECT_TRUE(contenu.contains("\na\\b=v\n")) << contenu.toStdString();
  EXPECT_FALSE(contenu.contains("=x\n")) << contenu.toStdString();
  EXPECT_FALSE(contenu.contains("=y\n")) << contenu.toStdString();
  // The cached mode does not find Autre/Cle, which lies outside its own group, though the file
  // still holds it.
  EXPECT_EQ(LuParUnAutreProcessus("cache", {"Listes/Trois", "Listes/Vide", "a/b", "a//b", "Texte", "Autre/Cle"}),
            (QStringList{"QStringList=a||c", "QString=", "QString=v", "Invalid=", "QString=", "Invalid="}));
  // The file's other groups stay.
  EXPECT_EQ(LuParUnAutreProcessus("direct", {"Installation/DossierCalvoria", "Autre/Cle"}),
            (QStringList{"QString=/opt/x", "QString=v"}));
}

TEST_F(PrefsTest, LisAjouteAuContenuDejaEnMemoire) {
  {
    auto prefs = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLectureEcriture);
    prefs->Mets(UniChaine(QStringLiteral("Fichier")), QString("f"));
    ASSERT_TRUE(prefs->Ecris());
  }
  auto prefs = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture);
  prefs->Mets(UniChaine(QStringLiteral("Memoire")), QString("m"));
  prefs->Mets(UniChaine(QStringLiteral("Fichier")), QString("ancien"));
  // Reading merges the file into memory: a key known only to memory stays, and where both have one
  // the file wins, so "ancien" becomes "f".
  EXPECT_TRUE(prefs->Lis());
  EXPECT_EQ(prefs->Donne(UniChaine(QStringLiteral("Memoire")), QVariant()), QString("m"));
  EXPECT_EQ(prefs->Donne(UniChaine(QStringLiteral("Fichier")), QVariant()), QString("f"));
  // Only the group "Adaptateurs" is read.
  EXPECT_EQ(prefs->Donne(UniChaine(QStringLiteral("Autre/Cle")), QVariant()), QVariant());
}

TEST_F(PrefsTest, InsereAvecEtSansPrefixe) {
  struct Cas {
    char const* prefixe;
    char const* cleA;
    char const* cleB;
  };
  // The prefix is joined to each key with a slash, and an empty prefix adds none: "b/c" under
  // "x/y" becomes "x/y/b/c".
  Cas const cas[] = {{"p", "p/a", "p/b/c"}, {"", "a", "b/c"}, {"x/y", "x/y/a", "x/y/b/c"}};
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.prefixe);
    Prefs autre(kUniChaineNulle, Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture, QSettings::NativeFormat);
    autre.Mets(UniChaine(QStringLiteral("a")), 1);
    autre.Mets(UniChaine(QStringLiteral("b/c")), 2);
    Prefs prefs(kUniChaineNulle, Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture, QSettings::NativeFormat);
    // The target already holds 9 under the first key, so the 1 expected below shows that inserted
    // values replace existing ones.
    prefs.Mets(UniChaine(QString::fromLatin1(c.cleA)), 9);
    prefs.Insere(autre, UniChaine(QString::fromLatin1(c.prefixe)));
    EXPECT_EQ(prefs.Donne(UniChaine(QString::fromLatin1(c.cleA)), QVariant()), 1);
    EXPECT_EQ(prefs.Donne(UniChaine(QString::fromLatin1(c.cleB)), QVariant()), 2);
  }
  Prefs autre(kUniChaineNulle, Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture, QSettings::NativeFormat);
  autre.Mets(UniChaine(QStringLiteral("Autre/Cle")), QString("dans l'autre"));
  auto direct = Cree(Prefs::kPrefsGenDirect, Prefs::kPrefsGenLecture);
  // The direct store still answers from its file after the insertion, and not with the value of
  // the other store.
  direct->Insere(autre, kUniChaineNulle);
  EXPECT_EQ(direct->Donne(UniChaine(QStringLiteral("Autre/Cle")), QVariant()), QString("v"));
}

TEST_F(PrefsTest, CacheSansFichier) {
  Prefs prefs(kUniChaineNulle, Prefs::kPrefsGenCache, Prefs::kPrefsGenLectureEcriture, QSettings::NativeFormat);
  // Write access was asked for, but without a path there is nowhere to write, so the store reports
  // that it cannot.
  EXPECT_FALSE(prefs.PeutEcrire());
  EXPECT_TRUE(prefs.DonneChemin().EstVide());
  prefs.Sync();
  EXPECT_FALSE(prefs.Lis());
  EXPECT_TRUE(prefs.Mets(UniChaine(QStringLiteral("a")), 1));
  EXPECT_EQ(prefs.Donne(UniChaine(QStringLiteral("a")), QVariant()), 1);
  EXPECT_FALSE(prefs.Ecris());
  // The refused destruction leaves the value in memory, as the copy made below still finds 1. The
  // next check is false all the same, although the value can be read.
  EXPECT_FALSE(prefs.Detruit(UniChaine(QStringLiteral("a"))));
  EXPECT_FALSE(prefs.Existe(UniChaine(QStringLiteral("a"))));
  EXPECT_TRUE(prefs.DonneSousCles(kUniChaineNulle).isEmpty());
  // The copy shares the values and has no file either.
  Prefs copie(prefs);
  EXPECT_EQ(copie.Donne(UniChaine(QStringLiteral("a")), QVariant()), 1);
  EXPECT_TRUE(copie.DonneChemin().EstVide());
}

TEST_F(PrefsTest, ClesVoisinesRestentDistinctesEnMemoire) {
  // Keys that a locale may order as equal keep values of their own.
  QStringList const cles{"Cle", "cle", "Cl\u00e9", "Cle\u0301", "CLE", "Cle "};
  Prefs prefs(kUniChaineNulle, Prefs::kPrefsGenCache, Prefs::kPrefsGenLecture, QSettings::NativeFormat);
  // All values are stored before any is read, so two keys that fell together would show the later
  // index in place of the earlier one.
  for (qsizetype i = 0; i < cles.size(); ++i) {
    prefs.Mets(UniChaine(cles[i]), int(i));
  }
  for (qsizetype i = 0; i < cles.size(); ++i) {
    EXPECT_EQ(prefs.Donne(UniChaine(cles[i]), QVariant()), int(i)) << cles[i].toStdString();
  }
}

TEST_F(PrefsTest, CopieGardeSesValeursAPart) {
  auto prefs = Cree(Prefs::kPrefsGenCache, Prefs::kPrefsGenLectureEcriture);
  prefs->Mets(UniChaine(QStringLiteral("a")), 1);
  Prefs copie(*prefs);
  // The copy starts with the same values but changes only its own, so the original still gives 1.
  // Its path and its right to write come from the original.
  copie.Mets(UniChaine(QStringLiteral("a")), 2);
  EXPECT_EQ(prefs->Donne(UniChaine(QStringLiteral("a")), QVariant()), 1);
  EXPECT_EQ(copie.Donne(UniChaine(QStringLiteral("a")), QVariant()), 2);
  EXPECT_TRUE(copie.PeutEcrire());
  EXPECT_EQ(QString(copie.DonneChemin()), Chemin());
}

}  // namespace
