// Descripteur: one open file descriptor owned by one object, closed once when the object
// ends; moved, never copied.
#pragma once

class Descripteur {
 public:
  static constexpr int kAucun = -1;

  Descripteur() = default;
  // Takes the descriptor over; kAucun (or any negative value) holds nothing.
  explicit Descripteur(int fd) : fd(fd < 0 ? kAucun : fd) {}
  Descripteur(Descripteur&& autre) noexcept : fd(autre.Libere()) {}
  Descripteur& operator=(Descripteur&& autre) noexcept;
  Descripteur(Descripteur const&) = delete;
  Descripteur& operator=(Descripteur const&) = delete;
  ~Descripteur();

  int Donne() const { return fd; }
  bool EstOuvert() const { return fd != kAucun; }
  // Hands the descriptor to the caller, who closes it; this object then holds nothing.
  int Libere();
  // Closes now; false, with errno set, when the system reports a failure (a write that a
  // network file system flushes at close, say). The descriptor is released in every case:
  // it is never closed twice, not even after EINTR.
  bool Ferme();

 private:
  int fd = kAucun;
};
