// UniCaractere: the routines that read the character table's ligature, variant and
// separator lists.
#include "UniCaractere.h"

#include <algorithm>
#include <iterator>

#include "ListeT.h"

// Ligature, first letter, second letter, 0.
const unsigned short UniCaractere::gInfosLigature[5][4] = {
    {0x0152, 0x004F, 0x0045, 0}, {0x0153, 0x006F, 0x0065, 0}, {0x00C6, 0x0041, 0x0045, 0},
    {0x00E6, 0x0061, 0x0065, 0}, {0x00DF, 0x0073, 0x007A, 0},
};
const std::uint64_t UniCaractere::gNbInfosLigature = 5;

const unsigned short UniCaractere::sFinsDeLigne[3] = {0x0085, 0x2028, 0x2029};
const unsigned short UniCaractere::sEspaces[13] = {0x1680, 0x180E, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                                   0x2005, 0x2006, 0x2008, 0x200A, 0x205F, 0x3000};
const unsigned short UniCaractere::sEspacesInsecables[3] = {0x2007, 0x2009, 0x202F};
const unsigned short UniCaractere::sTraitsDUnion[10] = {0x2010, 0x2011, 0x058A, 0x05BE, 0x1806,
                                                        0x2E17, 0x30FB, 0xFE63, 0xFF0D, 0xFF65};
const unsigned short UniCaractere::sTiretsLongs[7] = {0x2015, 0x2053, 0x301C, 0x3030, 0x30A0, 0xFE31, 0xFE58};
const unsigned short UniCaractere::sTiretsCourts[3] = {0x2012, 0x2212, 0xFE32};

// Index g ties three arrays together: the group here, its size in sNbCarsARemplacer and its
// replacement in UniChaine::sCarsCanoniques. Index 1, for instance, is the 13 spaces, replaced by
// 0x0020. Reordering one means reordering all three.
const unsigned short* const UniCaractere::sCarsARemplacer[6] = {sFinsDeLigne,  sEspaces,     sEspacesInsecables,
                                                                sTraitsDUnion, sTiretsLongs, sTiretsCourts};
// The groups have no terminator, so each count must equal its array's size or the search runs past
// the end.
const std::uint32_t UniCaractere::sNbCarsARemplacer[6] = {3, 13, 3, 10, 7, 3};

// The Latin-1 symbols that Apple Roman lacks.
const unsigned short UniCaractere::sSymbolesLatin1NonMac[7] = {0x00B2, 0x00B3, 0x00B9, 0x00BC, 0x00BD, 0x00BE, 0x00D7};
const std::uint32_t UniCaractere::sNbSymbolesLatin1NonMac = 7;

namespace {

using ListeUnites = ulx::ListeT<unsigned short, 2, 1, unsigned long>;

// Nothing is allocated before the first unit is added; a 17th unit doubles the array to 32.
constexpr unsigned long kCapaciteListe = 16;

// Appends the units of the pool list at the offset, but the one left out.
void AjouteListe(ListeUnites& liste, unsigned short offset, unsigned short laissee) {
  // The unit left out is the one being asked about, so the result holds only other units.
  for (unsigned short const* u = gListesCaracteresInfoExpansion + offset; *u != 0; ++u) {
    if (*u != laissee) {
      liste.Ajoute(*u);
    }
  }
}

}  // namespace

unsigned short const* UniCaractere::DonneCarsSeparateurMots() {
  return gListeSeparateurMots;
}

// For 0x0153 and a size of 3 the buffer receives 0x006F, 0x0065, 0; a size of 2 leaves out the
// terminating 0.
bool UniCaractere::DecompositionLigature(unsigned short unite, unsigned short* tampon, unsigned long taille) {
  if (!(gInfoUniCaractere[unite].drapeaux[2] & kLigature)) {
    return false;
  }
  for (auto const& ligature : gInfosLigature) {
    if (ligature[0] != unite) {
      continue;
    }
    // The two letters and the 0 that ends the record, as far as the buffer goes.
    std::copy_n(ligature + 1, std::min<unsigned long>(taille, 3), tampon);
    return true;
  }
  // A flagged unit without a record also fails, and the buffer stays untouched.
  return false;
}

int UniCaractere::_TrouveInfoExpansion(unsigned short unite) {
  auto const debut = std::begin(gInfoExpansionUniCaractere);
  auto const fin = std::end(gInfoExpansionUniCaractere);
  // The binary search needs the records in ascending order of unite. It stops at the first record
  // not below the unit, hence the equality test that follows.
  auto const info = std::lower_bound(debut, fin, unite,
                                     [](InfoExpansionUniCaractere const& e, unsigned short u) { return e.unite < u; });
  return info != fin && info->unite == unite ? static_cast<int>(info - debut) : -1;
}

ListeUnites UniCaractere::DonneCarsCassesEquivalentes(unsigned short unite) {
  ListeUnites liste(kCapaciteListe);
  if (gInfoUniCaractere[unite].drapeaux[2] & kLettreMinuscule) {
    int const i = _TrouveInfoExpansion(unite);
    if (i >= 0) {
      AjouteListe(liste, gInfoExpansionUniCaractere[i].listeCasses, unite);
    }
    return liste;
  }
  // Case lists are filed under the lower-case unit, so any other unit is looked up through its
  // lower-case form, which is added first.
  unsigned short const minuscule = gInfoUniCaractere[unite].minuscule;
  int const i = _TrouveInfoExpansion(minuscule);
  if (i >= 0) {
    if (minuscule != unite) {
      liste.Ajoute(minuscule);
    }
    AjouteListe(liste, gInfoExpansionUniCaractere[i].listeCasses, unite);
  }
  return liste;
}

ListeUnites UniCaractere::DonneCarsAccentsEquivalents(unsigned short unite) {
  ListeUnites liste(kCapaciteListe);
  unsigned short const base = gInfoUniCaractere[unite].base;
  int const i = _TrouveInfoExpansion(base);
  if (i >= 0) {
    AjouteListe(liste, gInfoExpansionUniCaractere[i].listeAccents, unite);
  }
  // Unlike the lower-case form above, the base is added last, and even when it has no record.
  if (unite != base) {
    liste.Ajoute(base);
  }
  return liste;
}
