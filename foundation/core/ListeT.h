// ulx::ListeT, a growable array read through a 1-based iterator that tests its bounds, and
// ulx::ListeC, a singly linked list.
#pragma once

#include <algorithm>
#include <memory>
#include <utility>

#include "ULXExceptions.h"

namespace ulx {

// A full array grows kCroissance times larger; an array made with capacity 0 grows to kPremier items.
// TypeCompte is the type of counts and positions.
template <typename T, int kCroissance, int kPremier, typename TypeCompte>
class ListeT {
 public:
  // Read-only iterator; position 1 designates the first item.
  template <typename Element, typename Liste>
  class __Iterateur {
   public:
    // On the list at the position, 1 for the first item; the list is not owned.
    explicit __Iterateur(Liste liste, TypeCompte position = 1) : position(position), liste(liste) {}

    // The current item; IndexHorsBorne (position - 1, 0, count) before the first or past the last.
    Element& Objet() const {
      if (position == 0 || position > liste->nombre) {
        exceptions::LanceIndexHorsBorne(position - 1, 0, liste->nombre);
      }
      return liste->elements[position - 1];
    }
    // True past the last item, at once on an empty list.
    bool EstALaFin() const { return position > liste->nombre; }
    // Moves to the next item, also past the last.
    __Iterateur& Avance() {
      ++position;
      return *this;
    }

   private:
    TypeCompte position;
    Liste liste;
  };
  using Iterateur = __Iterateur<T const, ListeT const*>;

  // An empty list whose array, made at the first Ajoute, holds capacite items.
  explicit ListeT(TypeCompte capacite) : capacite(capacite) {}

  // A copy of the items and the capacity.
  ListeT(ListeT const& autre) : nombre(autre.nombre), capacite(autre.capacite) {
    if (autre.elements) {
      elements = std::make_unique<T[]>(capacite);
      std::copy(autre.elements.get(), autre.elements.get() + nombre, elements.get());
    }
  }

  // Takes the items over; the other is left empty with capacity 0.
  ListeT(ListeT&& autre) noexcept
      : elements(std::move(autre.elements)),
        nombre(std::exchange(autre.nombre, 0)),
        capacite(std::exchange(autre.capacite, 0)) {}

  // Takes the items and the capacity of the value given.
  ListeT& operator=(ListeT autre) noexcept {
    std::swap(elements, autre.elements);
    std::swap(nombre, autre.nombre);
    std::swap(capacite, autre.capacite);
    return *this;
  }

  ~ListeT() = default;

  // Appends a copy, a full array grown kCroissance times (kPremier from 0); the value may be an item.
  void Ajoute(T const& valeur) {
    if (!elements && capacite > 0) {
      elements = std::make_unique<T[]>(capacite);
    }
    if (nombre < capacite) {
      elements[nombre] = valeur;
      ++nombre;
      return;
    }
    TypeCompte const nouvelleCapacite = capacite == 0 ? kPremier : capacite * kCroissance;
    auto nouveaux = std::make_unique<T[]>(nouvelleCapacite);
    // The value may be one of the items: it is stored before the old array goes.
    nouveaux[nombre] = valeur;
    std::move(elements.get(), elements.get() + nombre, nouveaux.get());
    elements = std::move(nouveaux);
    capacite = nouvelleCapacite;
    ++nombre;
  }

  // The number of items; 0 for an empty list.
  TypeCompte DonneNombre() const { return nombre; }
  // The number of items the array holds before it grows.
  TypeCompte DonneCapacite() const { return capacite; }
  // True without any item.
  bool EstVide() const { return nombre == 0; }
  // An iterator on the first item (at its end at once on an empty list).
  Iterateur DonneIterateur() const { return Iterateur(this); }

 private:
  std::unique_ptr<T[]> elements;
  TypeCompte nombre = 0;
  TypeCompte capacite;
};

// Singly linked list; traversed from DonneTete() node after node until the null pointer.
template <typename T>
class ListeC {
 public:
  struct Noeud {
    T valeur;
    Noeud* suivant;
  };

  // An empty list: its head is null.
  ListeC() = default;

  // A copy of every node, in order; delegating, so that the nodes already copied are freed
  // when a later copy throws.
  ListeC(ListeC const& autre) : ListeC() {
    for (Noeud const* n = autre.tete; n; n = n->suivant) {
      Ajoute(n->valeur);
    }
  }

  // Takes the nodes over; the other is left empty.
  ListeC(ListeC&& autre) noexcept
      : tete(std::exchange(autre.tete, nullptr)), queue(std::exchange(autre.queue, nullptr)) {}

  // Takes the nodes of the value given.
  ListeC& operator=(ListeC autre) noexcept {
    std::swap(tete, autre.tete);
    std::swap(queue, autre.queue);
    return *this;
  }

  // Frees every node.
  ~ListeC() {
    while (tete) {
      delete std::exchange(tete, tete->suivant);
    }
  }

  // Appends a copy of the value at the end.
  void Ajoute(T const& valeur) {
    Noeud* const noeud = new Noeud{valeur, nullptr};
    (queue ? queue->suivant : tete) = noeud;
    queue = noeud;
  }

  // The first node, null for an empty list; each node's suivant is null at the end.
  Noeud const* DonneTete() const { return tete; }
  // True without any node.
  bool EstVide() const { return tete == nullptr; }

 private:
  Noeud* tete = nullptr;
  Noeud* queue = nullptr;
};

}  // namespace ulx
