// Descripteur: one open file descriptor owned by one object, closed once.
#include "Descripteur.h"

#include <unistd.h>

#include <cerrno>

Descripteur& Descripteur::operator=(Descripteur&& autre) noexcept {
  if (this != &autre) {
    int const erreur = errno;
    Ferme();
    errno = erreur;
    fd = autre.Libere();
  }
  return *this;
}

Descripteur::~Descripteur() {
  int const erreur = errno;
  Ferme();
  errno = erreur;
}

int Descripteur::Libere() {
  int const libere = fd;
  fd = kAucun;
  return libere;
}

bool Descripteur::Ferme() {
  if (fd == kAucun) {
    return true;
  }
  // Linux releases the descriptor even when close answers EINTR: closing again could close
  // a descriptor another thread has just been given.
  return ::close(Libere()) == 0;
}
