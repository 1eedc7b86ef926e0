// Tests of the lists: growth and order, the bounds-tested iterator, appending an own item,
// independent copies.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ListeT.h"

namespace {

// The capacities expected below hold for these template arguments; other arguments may grow
// differently.
template <typename T>
using Liste = ulx::ListeT<T, 2, 1, unsigned long>;

// Reads through the iterator, so it also tests that EstALaFin is true at once on an empty list.
template <typename T>
std::vector<T> Contenu(Liste<T> const& liste) {
  std::vector<T> contenu;
  for (auto it = liste.DonneIterateur(); !it.EstALaFin(); it.Avance()) {
    contenu.push_back(it.Objet());
  }
  return contenu;
}

// The linked list is read by its nodes, from the head until a null link; an empty list has a null
// head and gives an empty vector.
template <typename T>
std::vector<T> Contenu(ulx::ListeC<T> const& liste) {
  std::vector<T> contenu;
  for (auto const* n = liste.DonneTete(); n; n = n->suivant) {
    contenu.push_back(n->valeur);
  }
  return contenu;
}

TEST(ListeT, GrowsByDoublingAndKeepsTheOrder) {
  Liste<int> liste(16);
  EXPECT_EQ(liste.DonneCapacite(), 16u);
  std::vector<int> attendu;
  for (int i = 1; i <= 17; ++i) {
    liste.Ajoute(i * 10);
    attendu.push_back(i * 10);
    // The sixteenth item still fits; the seventeenth finds the list full and doubles it to 32.
    EXPECT_EQ(liste.DonneCapacite(), i <= 16 ? 16u : 32u) << i;
  }
  EXPECT_EQ(liste.DonneNombre(), 17u);
  EXPECT_EQ(Contenu(liste), attendu);
}

// Doubling zero would stay at zero, so the first growth has to go to one. The capacities then run
// 1, 2, 4, 4, 8: the fourth item fits in the room made for the third, and the fifth doubles again.
TEST(ListeT, ZeroCapacityGrowsToOneThenDoubles) {
  Liste<int> liste(0);
  std::vector<unsigned long> capacites;
  for (int i = 0; i < 5; ++i) {
    liste.Ajoute(i);
    capacites.push_back(liste.DonneCapacite());
  }
  EXPECT_EQ(capacites, (std::vector<unsigned long>{1, 2, 4, 4, 8}));
  EXPECT_EQ(Contenu(liste), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Positions count from 1 while the exception reports an index from 0, so position 3 is told as
// index 2. Returning a text when nothing is thrown makes a missing exception show up as a plain
// mismatch.
std::string ExplicationDe(Liste<int> const& liste, unsigned long position) {
  try {
    Liste<int>::Iterateur(&liste, position).Objet();
  } catch (ulx::exceptions::IndexHorsBorne const& e) {
    return QString(e.Explication()).toStdString();
  }
  return "no exception";
}

TEST(ListeT, IteratorOutsideTheListThrows) {
  Liste<int> vide(16);
  // The bound is the number of items, not the capacity of 16, and max is exclusive.
  EXPECT_EQ(ExplicationDe(vide, 1), "index=0 min=0 max=0");

  Liste<int> liste(2);
  liste.Ajoute(7);
  liste.Ajoute(8);
  EXPECT_EQ(ExplicationDe(liste, 3), "index=2 min=0 max=2");
  // Position 0 gives the unsigned index below zero, which the exception prints as -1.
  EXPECT_EQ(ExplicationDe(liste, 0), "index=-1 min=0 max=2");
  EXPECT_EQ((Liste<int>::Iterateur(&liste, 2).Objet()), 8);
}

// The appended value is an item of the list itself, and the append moves the items away.
TEST(ListeT, AppendingOneOfItsOwnItems) {
  // With room for two, the third append has to grow the list while its argument still refers to
  // the first item. Strings of 40 characters are too long for the usual in-object storage, so a
  // read of a freed item is likely to show.
  Liste<std::string> liste(2);
  liste.Ajoute(std::string(40, 'a'));
  liste.Ajoute(std::string(40, 'b'));
  liste.Ajoute(liste.DonneIterateur().Objet());
  liste.Ajoute(std::string(40, 'c'));
  // Position 4 is the last item of a full list of four, so this append grows the list too.
  liste.Ajoute(Liste<std::string>::Iterateur(&liste, 4).Objet());
  // Going from 2 to 4 to 8 confirms that both appends of an own item happened during a growth.
  EXPECT_EQ(liste.DonneCapacite(), 8u);
  EXPECT_EQ(Contenu(liste), (std::vector<std::string>{std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'a'),
                                                      std::string(40, 'c'), std::string(40, 'c')}));
}

TEST(ListeT, CopiesAreIndependent) {
  Liste<std::string> original(1);
  original.Ajoute("un");
  original.Ajoute("deux");

  Liste<std::string> copie(original);
  copie.Ajoute("trois");
  Liste<std::string> affectee(4);
  affectee.Ajoute("autre");
  // Assigned over a list that already holds an item, which must disappear.
  affectee = original;
  // Done after both copies, so storage shared with either one would show in the contents below.
  original.Ajoute("quatre");

  EXPECT_EQ(Contenu(copie), (std::vector<std::string>{"un", "deux", "trois"}));
  EXPECT_EQ(Contenu(affectee), (std::vector<std::string>{"un", "deux"}));
  EXPECT_EQ(Contenu(original), (std::vector<std::string>{"un", "deux", "quatre"}));

  Liste<std::string> deplacee(std::move(original));
  EXPECT_EQ(deplacee.DonneNombre(), 3u);
  EXPECT_TRUE(original.EstVide());
  // A moved-from list stays usable, not merely destructible.
  original.Ajoute("reprise");
  EXPECT_EQ(Contenu(original), (std::vector<std::string>{"reprise"}));

  Liste<std::string> vide(8);
  Liste<std::string> copieVide(vide);
  copieVide.Ajoute("x");
  EXPECT_TRUE(vide.EstVide());
  // A copy takes over the capacity even when there is no item to copy.
  EXPECT_EQ(copieVide.DonneCapacite(), 8u);
}

TEST(ListeC, AppendsInOrderAndCopiesAreIndependent) {
  ulx::ListeC<std::string> liste;
  EXPECT_TRUE(liste.EstVide());
  EXPECT_EQ(liste.DonneTete(), nullptr);
  liste.Ajoute("a");
  liste.Ajoute("b");

  ulx::ListeC<std::string> copie(liste);
  copie.Ajoute("c");
  ulx::ListeC<std::string> affectee;
  affectee.Ajoute("z");
  affectee = liste;
  // The value appended belongs to the list's own head node.
  liste.Ajoute(liste.DonneTete()->valeur);

  EXPECT_EQ(Contenu(liste), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(Contenu(copie), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Contenu(affectee), (std::vector<std::string>{"a", "b"}));

  ulx::ListeC<std::string> deplacee(std::move(liste));
  EXPECT_EQ(Contenu(deplacee), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_TRUE(liste.EstVide());
  // An append after the move must start a new chain; a link kept to the nodes given away would
  // show here.
  liste.Ajoute("d");
  EXPECT_EQ(Contenu(liste), (std::vector<std::string>{"d"}));
}

// Counts its live objects; a copy throws once the copies allowed are spent.
struct Compteur {
  static inline int vivants = 0;
  static inline int copiesPermises = 1000;
  Compteur() { ++vivants; }
  Compteur(Compteur const&) {
    // The test comes before the count goes up: an object whose constructor throws is not
    // destroyed, so counting it first would leave vivants too high. With 2 copies allowed, the
    // first two pass and the third throws.
    if (copiesPermises-- <= 0) {
      throw std::runtime_error("copie refusée");
    }
    ++vivants;
  }
  // Assignment creates no object, so the count stays as it is.
  Compteur& operator=(Compteur const&) = default;
  ~Compteur() { --vivants; }
};

TEST(ListeC, ACopyThatThrowsHalfwayLeavesNothingBehind) {
  {
    ulx::ListeC<Compteur> liste;
    for (int i = 0; i < 4; ++i) {
      // The temporary dies at the end of the statement, leaving one live object per item.
      liste.Ajoute(Compteur());
    }
    EXPECT_EQ(Compteur::vivants, 4);
    Compteur::copiesPermises = 2;
    // Braces are needed: with parentheses the statement would declare a new variable named liste
    // instead of copying the list.
    EXPECT_THROW(ulx::ListeC<Compteur>{liste}, std::runtime_error);
    // The allowance is static, so it is put back for whatever copies follow.
    Compteur::copiesPermises = 1000;
    // The two items copied before the throw are gone again and the four originals remain.
    EXPECT_EQ(Compteur::vivants, 4);
  }
  EXPECT_EQ(Compteur::vivants, 0);
}

}  // namespace
