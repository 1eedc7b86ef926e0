// The per-unit character table (Unicode 6.0.0) with its side tables, and the
// UniCaractere routines that read the ligature, variant and separator lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ulx {
template <typename T, int kCroissance, int kPremier, typename TypeCompte>
class ListeT;
}

// One record per UTF-16 unit.
struct InfoUniCaractere {
  unsigned short majuscule;
  unsigned short minuscule;
  unsigned short base;
  unsigned short typographique;
  unsigned short blanc;
  unsigned short reserve;
  unsigned char drapeaux[4];
};
static_assert(sizeof(InfoUniCaractere) == 16);

// Flag bits, by byte of InfoUniCaractere::drapeaux.
enum eDrapeaux1 : unsigned char {
  kControle = 0x01,
  kControleNonBlanc = 0x02,
  kBlanc = 0x04,
  kBlancOuPonctuation = 0x08,
  kSeparateurMot = 0x10,
  kRetourChariot = 0x20,
  kSautDePage = 0x40,
  kFinDePhrase = 0x80
};
enum eDrapeaux2 : unsigned char {
  kPonctuationDelimitante = 0x01,
  kApostrophe = 0x02,
  kTraitDUnion = 0x04,
  kTraitOuTiret = 0x08,
  kChiffreDecimal = 0x10,
  kLettreOuChiffre = 0x20,
  kLettreMajuscule = 0x40,
  kLettre = 0x80
};
enum eDrapeaux3 : unsigned char {
  kLettreBis = 0x01,
  kVoyelle = 0x02,
  kVoyelleOuH = 0x04,
  kVoyelleSansY = 0x08,
  kConsonne = 0x10,
  kLettreMinuscule = 0x20,
  kLettreTildeLatin1 = 0x40,
  kLigature = 0x80
};
enum eDrapeaux4 : unsigned char { kTiret = 0x01 };

// Accent and case lists of one unit, as offsets into gListesCaracteresInfoExpansion.
struct InfoExpansionUniCaractere {
  unsigned short unite;
  unsigned short listeAccents;
  unsigned short listeCasses;
};

inline constexpr std::size_t kNbUnitesUniCaractere = 65536;

// Indexed by the unit: one read per property.
extern const std::array<InfoUniCaractere, kNbUnitesUniCaractere> gInfoUniCaractere;
extern const unsigned short gListeSeparateurMots[64];
extern const InfoExpansionUniCaractere gInfoExpansionUniCaractere[1913];
extern const unsigned short gListesCaracteresInfoExpansion[5530];
// The number of units in gListesCaracteresInfoExpansion, whatever its name says.
extern const std::uint32_t gTailleListeSeparateurMots;

// The properties of one unit.
inline InfoUniCaractere const& DonneInfoUniCaractere(unsigned short unite) {
  return gInfoUniCaractere[unite];
}

class UniCaractere {
 public:
  UniCaractere() = default;

  static constexpr unsigned short kAposCourbeFerme = 0x2019;
  static constexpr unsigned short kEGrave = 0x00E8;
  static constexpr unsigned short kEAcute = 0x00E9;
  static constexpr unsigned short kszLig = 0x00DF;
  static constexpr unsigned short kaeLig = 0x00E6;
  static constexpr unsigned short koeLig = 0x0153;
  static constexpr unsigned short kAELig = 0x00C6;
  static constexpr unsigned short kOELig = 0x0152;

  // Ligature, first letter, second letter, 0.
  static const unsigned short gInfosLigature[5][4];
  static const std::uint64_t gNbInfosLigature;

  // The typographic groups that the legacy codings lack, in replacement order.
  static const unsigned short sFinsDeLigne[3];
  static const unsigned short sEspaces[13];
  static const unsigned short sEspacesInsecables[3];
  static const unsigned short sTraitsDUnion[10];
  static const unsigned short sTiretsLongs[7];
  static const unsigned short sTiretsCourts[3];
  static const unsigned short* const sCarsARemplacer[6];
  static const std::uint32_t sNbCarsARemplacer[6];

  static const unsigned short sSymbolesLatin1NonMac[7];
  static const std::uint32_t sNbSymbolesLatin1NonMac;

  static unsigned short const* DonneCarsSeparateurMots();
  static bool DecompositionLigature(unsigned short unite, unsigned short* tampon, unsigned long taille);
  static int _TrouveInfoExpansion(unsigned short unite);
  static ulx::ListeT<unsigned short, 2, 1, unsigned long> DonneCarsCassesEquivalentes(unsigned short unite);
  static ulx::ListeT<unsigned short, 2, 1, unsigned long> DonneCarsAccentsEquivalents(unsigned short unite);
};
