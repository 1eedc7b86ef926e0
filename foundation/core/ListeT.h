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
    explicit __Iterateur(Liste liste, TypeCompte position = 1) : position(position), liste(liste) {}

    Element& Objet() const {
      if (position == 0 || position > liste->nombre) {
        exceptions::LanceIndexHorsBorne(position - 1, 0, liste->nombre);
      }
      return liste->elements[position - 1];
    }
    bool EstALaFin() const { return position > liste->nombre; }
    __Iterateur& Avance() {
      ++position;
      return *this;
    }

   private:
    TypeCompte position;
    Liste liste;
  };
  using Iterateur = __Iterateur<T const, ListeT const*>;

  explicit ListeT(TypeCompte capacite) : capacite(capacite) {}

  ListeT(ListeT const& autre) : nombre(autre.nombre), capacite(autre.capacite) {
    if (autre.elements) {
      elements = std::make_unique<T[]>(capacite);
      std::copy(autre.elements.get(), autre.elements.get() + nombre, elements.get());
    }
  }

  ListeT(ListeT&& autre) noexcept
      : elements(std::move(autre.elements)),
        nombre(std::exchange(autre.nombre, 0)),
        capacite(std::exchange(autre.capacite, 0)) {}

  ListeT& operator=(ListeT autre) noexcept {
    std::swap(elements, autre.elements);
    std::swap(nombre, autre.nombre);
    std::swap(capacite, autre.capacite);
    return *this;
  }

  ~ListeT() = default;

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

  TypeCompte DonneNombre() const { return nombre; }
  TypeCompte DonneCapacite() const { return capacite; }
  bool EstVide() const { return nombre == 0; }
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

  ListeC() = default;

  // Delegating, so that the nodes already copied are freed when a later copy throws.
  ListeC(ListeC const& autre) : ListeC() {
    for (Noeud const* n = autre.tete; n; n = n->suivant) {
      Ajoute(n->valeur);
    }
  }

  ListeC(ListeC&& autre) noexcept
      : tete(std::exchange(autre.tete, nullptr)), queue(std::exchange(autre.queue, nullptr)) {}

  ListeC& operator=(ListeC autre) noexcept {
    std::swap(tete, autre.tete);
    std::swap(queue, autre.queue);
    return *this;
  }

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

  Noeud const* DonneTete() const { return tete; }
  bool EstVide() const { return tete == nullptr; }

 private:
  Noeud* tete = nullptr;
  Noeud* queue = nullptr;
};

}  // namespace ulx
