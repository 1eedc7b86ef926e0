// Tests of the paths: the constants, joining, components and extensions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UniChemin.h"

namespace {

// Runs UniChemin's joining, cutting and extension methods over tables of paths and compares the
// results as UTF-8 text. C turns a UTF-8 literal into a path and Texte turns a result back, both
// by way of QString, so accented names compare octet for octet. The paths are treated as text:
// results follow from the separators and points they hold. Where a method has a const and a
// modifying form, the tests call both and check that the first leaves its path alone.
UniChemin C(char const* utf8) {
  return UniChemin(QString::fromUtf8(utf8));
}

std::string Texte(UniChaine const& chaine) {
  return QString(chaine).toStdString();
}

// The second text is the component or the extension to add, depending on the test.
struct CasDeux {
  char const* chemin;
  char const* autre;
  char const* attendu;
};

TEST(UniChemin, Constantes) {
  EXPECT_EQ(Texte(kUniCheminSeparationChemin), "/");
  EXPECT_EQ(Texte(kUniCheminSeparationExtension), ".");
  EXPECT_TRUE(kUniCheminNul.EstVide());
  EXPECT_EQ(Texte(UniChemin::DonneUniChaineSeparationChemin()), "/");
  EXPECT_EQ(QString(C("/données/été.txt")), QString::fromUtf8("/données/été.txt"));
  EXPECT_EQ(Texte(C("a/b").NormaliseSeparateurs()), "a/b");
}

TEST(UniChemin, AjouteComposant) {
  // One separator stands at the junction: the added part loses all its leading ones, so "/a/" and
  // "///b" give "/a/b". An empty path gets none, which makes "/b" the relative "b", while an empty
  // component after "a" still adds one.
  CasDeux const cas[] = {
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a/", "///b", "/a/b"}, {"", "/b", "b"},     {"a", "", "a/"},
      {"", "", ""},        {"/", "b", "/b"},     {"a", "b/c/", "a/b/c/"}, {"/é", "ü", "/é/ü"},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(std::string(c.chemin) + " + " + c.autre);
    UniChemin const original = C(c.chemin);
    EXPECT_EQ(Texte(original.DonneChaineEnAjoutantComposantChemin(C(c.autre))), c.attendu);
    EXPECT_EQ(Texte(original), c.chemin);
    UniChemin modifie = C(c.chemin);
    EXPECT_EQ(Texte(modifie.AjouteComposantChemin(C(c.autre))), c.attendu);
    // The modifying form must change the path itself, not just return the joined text.
    EXPECT_EQ(Texte(modifie), c.attendu);
  }
}

// One row per path: parent, last component, last component without extension,
// path without extension, extension.
TEST(UniChemin, ComposantsEtExtension) {
  struct Cas {
    char const* chemin;
    char const* parent;
    char const* dernier;
    char const* dernierSansExtension;
    char const* sansExtension;
    char const* extension;
  };
  // The parent ends before the last separator, so "/a" has an empty parent and "/a/b/" an empty
  // last component. The extension is sought in the whole path: "/x.y/z" gives "y/z". The last
  // component is isolated before its own extension is removed, and so stays "z". A point at its
  // very start does not count there: ".profile" is kept whole.
  Cas const cas[] = {
      {"/a/b", "/a", "b", "b", "/a/b", ""},
      {"/a", "", "a", "a", "/a", ""},
      {"a", "", "a", "a", "a", ""},
      {"/a/b/", "/a/b", "", "", "/a/b/", ""},
      {"/a/b.txt", "/a", "b.txt", "b", "/a/b", "txt"},
      {"b.txt", "", "b.txt", "b", "b", "txt"},
      {"/a/.profile", "/a", ".profile", ".profile", "/a/", "profile"},
      {"/x.y/z", "/x.y", "z", "z", "/x", "y/z"},
      {"f.tar.gz", "", "f.tar.gz", "f.tar", "f.tar", "gz"},
      {"f.", "", "f.", "f", "f", ""},
      {"/", "", "", "", "/", ""},
      {"", "", "", "", "", ""},
      {"/données/été.ogg", "/données", "été.ogg", "été", "/données/été", "ogg"},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.chemin);
    UniChemin const chemin = C(c.chemin);
    EXPECT_EQ(Texte(chemin.DonneChaineEnEnlevantDernierComposantChemin()), c.parent);
    EXPECT_EQ(Texte(chemin.DonneDernierComposantChemin()), c.dernier);
    EXPECT_EQ(Texte(chemin.DonneDernierComposantCheminSaufExtension()), c.dernierSansExtension);
    EXPECT_EQ(Texte(chemin.DonneChaineEnEnlevantExtension()), c.sansExtension);
    EXPECT_EQ(Texte(chemin.DonneExtension()), c.extension);
    EXPECT_EQ(Texte(chemin), c.chemin);
  }
}

TEST(UniChemin, AjouteExtension) {
  // A point is added unless the path already ends with one, and an empty extension changes
  // nothing. A point at the head of the extension is not removed, hence "f..txt".
  CasDeux const cas[] = {
      {"f", "txt", "f.txt"}, {"f.", "txt", "f.txt"}, {"f", ".txt", "f..txt"}, {"f", "", "f"}, {"", "txt", ".txt"},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(std::string(c.chemin) + " + " + c.autre);
    UniChemin const original = C(c.chemin);
    EXPECT_EQ(Texte(original.AjouteExtension(C(c.autre))), c.attendu);
    EXPECT_EQ(Texte(original), c.chemin);
    UniChemin modifie = C(c.chemin);
    modifie.AjouteExtension(C(c.autre));
    EXPECT_EQ(Texte(modifie), c.attendu);
  }
}

// The point is added in every case, also before an empty extension.
TEST(UniChemin, DonneChaineEnAjoutantExtension) {
  // Unlike AjouteExtension, a point already at the end is not taken into account: "f." and "txt"
  // give two points.
  CasDeux const cas[] = {
      {"f", "txt", "f.txt"},
      {"f", "", "f."},
      {"f.", "txt", "f..txt"},
      {"", "", "."},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(std::string(c.chemin) + " + " + c.autre);
    EXPECT_EQ(Texte(C(c.chemin).DonneChaineEnAjoutantExtension(UniChaine(QString::fromUtf8(c.autre)))), c.attendu);
  }
}

TEST(UniChemin, DonneLesComposants) {
  struct Cas {
    char const* chemin;
    std::vector<std::string> composants;
  };
  // Empty components are kept, so a path with n separators gives n + 1 parts: the four in "/a//b/"
  // give five.
  Cas const cas[] = {
      {"/a//b/", {"", "a", "", "b", ""}},
      {"a/b", {"a", "b"}},
      {"a", {"a"}},
      {"/", {"", ""}},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.chemin);
    std::vector<std::string> obtenus;
    // The path made by C is a temporary that may be gone before the first turn of the loop, so the
    // list must not refer into it.
    for (UniChemin const& composant : C(c.chemin).DonneLesComposantsChemin()) {
      obtenus.push_back(Texte(composant));
    }
    EXPECT_EQ(obtenus, c.composants);
  }
}

}  // namespace
