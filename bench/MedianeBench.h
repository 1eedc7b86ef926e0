// The median of a benchmark's measures, which its figures report: 0 for none, the mean of the
// two middle values for an even count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

inline double DonneMediane(std::vector<double> valeurs) {
  if (valeurs.empty()) {
    return 0;
  }
  std::sort(valeurs.begin(), valeurs.end());
  std::size_t const milieu = valeurs.size() / 2;
  return valeurs.size() % 2 == 1 ? valeurs[milieu] : (valeurs[milieu - 1] + valeurs[milieu]) / 2;
}
