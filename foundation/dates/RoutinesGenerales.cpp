// RoutinesGenerales: the foundation's small helpers.
#include "RoutinesGenerales.h"

#include <QDir>

#include <cmath>

#include "RoutinesGeneralesNoyauLinux.h"

namespace {

constexpr int kBitsGibioctet = 30;

}  // namespace

UniChaine DonneLangueApplicationCourante() {
  return UniChaine(QStringLiteral("fr"));
}

double DonneGoSelonOctets(std::int64_t octets) {
  // The cast to unsigned comes first: -1 becomes 2^64 - 1, which rounds to 2^64 as a double, and
  // 2^64 scaled by 2^-30 is 2^34. An ordinary count such as 3221225472 gives 3.0.
  return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(octets)), -kBitsGibioctet);
}

double DonneMemCentraleEnGo() {
  return DonneGoSelonOctets(DonneMemCentrale());
}

void ConvertionUniChaine(char const* source, int longueur, UniChaine::eCodage codageSource, char* destination,
                         int taille, UniChaine::eCodage codageDestination) {
  // Without room for a terminator nothing can be written, so the destination keeps its contents.
  if (!destination || taille <= 0) {
    return;
  }
  UniChaine(source, codageSource, longueur)
      .PreteCString(codageDestination, static_cast<unsigned int>(taille), destination);
}

bool DonneProchainJeton(char const** curseur, char separateur, char fin, char* jeton) {
  char const* const depart = *curseur;
  char const* position = depart;
  while (*position != fin && *position != separateur && *position != '\0') {
    *jeton++ = *position++;
  }
  *jeton = '\0';
  // With ';' as separator, "a;b" gives "a", then "b", each with true, and then an empty token with
  // false. An empty token before a separator still answers true, since stepping over the separator
  // moves the cursor.
  if (*position == separateur && *position != fin && *position != '\0') {
    ++position;
  }
  *curseur = position;
  return position != depart;
}

namespace RoutinesGenerales {

UniChemin DonneCheminPourTypRep(QString dossier, UniChemin const& nom) {
  return UniChemin(QDir::toNativeSeparators(dossier)).AjouteComposantChemin(nom);
}

}  // namespace RoutinesGenerales
