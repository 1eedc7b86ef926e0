// Helpers of the ChaineN tests: a ChaineN made from UTF-16 literal units, and the units of
// a ChaineN back, so that a test compares against a u"" literal.
#pragma once

#include <string>

#include "ChaineN.h"

inline ulx::ChaineN N(std::u16string const& unites) {
  return ulx::ChaineN(reinterpret_cast<unsigned short const*>(unites.data()), unites.size());
}

inline std::u16string U(ulx::ChaineN const& chaine) {
  auto const* unites = reinterpret_cast<char16_t const*>(chaine.PreteUniCString());
  return unites ? std::u16string(unites, chaine.Longueur()) : std::u16string();
}
