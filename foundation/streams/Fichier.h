// ulx::Fichier, a file on disk read and written as a byte stream: opening with a coding
// for its texts, byte-order marks, lines, whole contents, and static tests on paths.
#pragma once

#include <bit>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>

#include "ChaineN.h"
#include "Flux.h"
#include "TamponMemoire.h"
#include "UniChaine.h"
#include "UniChemin.h"

namespace ulx {

class Fichier : public FluxEntree, public FluxSortie {
 public:
  // Mode bits; reading wins when both reading and writing are asked for.
  enum eMode { kEcriture = 1, kLecture = 2, kAjout = 4 };

  Fichier();
  Fichier(UniChemin const& chemin, int mode, UniChaine::eCodage codage, bool sansBOM = false);
  Fichier(UniChemin const& chemin, int mode, ChaineN::eCodage codage, bool sansBOM = false);
  Fichier(Fichier const&) = delete;
  Fichier& operator=(Fichier const&) = delete;
  ~Fichier() override;

  // The coding given is that of the texts of its kind; the other kind's coding follows it.
  void Ouvre(UniChemin const& chemin, int mode, UniChaine::eCodage codage, bool sansBOM = false);
  void Ouvre(UniChemin const& chemin, int mode, ChaineN::eCodage codage, bool sansBOM = false);
  // With adopte, a byte-order mark chooses the codings of the texts.
  void Init(bool sansBOM, bool adopte);
  // False when the data written could not all reach the file.
  bool Ferme();
  bool EstEnBonEtat() const;

  bool EstALaFin() const override;
  // -1 on a failed or closed file.
  std::uint64_t DonnePosition() const override;
  unsigned char Donne() override;
  unsigned long Donne(unsigned long n, unsigned char* octets) override;
  // What can be read without waiting, at most n bytes.
  unsigned long DonneLePlus(unsigned long n, unsigned char* octets);
  // Puts the last byte read back.
  void RetireDonne();
  void PositionneAuDebut() override;
  void Positionne(unsigned long position) override;
  void PositionneALaFin() override;

  // A line ends at LF, CR or CR LF: bytes of those values, or in the UTF-16 codings units of
  // them, read in the coding's byte order (UniChaine's: the order its mark gave, else the
  // host's); false at the end of the file.
  bool DonneLigne(UniChaine& ligne);
  bool DonneLigne(ChaineN& ligne);
  // Into the caller's buffer of n bytes; a longer line comes in pieces.
  bool DonneLigne(char* tampon, long n);

  unsigned long Mets(unsigned char octet) override;
  unsigned long Mets(unsigned char const* octets, unsigned long n) override;
  // Writes without testing the state first; false when the stream failed.
  bool Ecris(char const* octets, long n);

  // The whole contents; null with a negative size when the file gives none or is no regular file.
  std::unique_ptr<char[]> DonneToutLeFichier(long* taille);
  // The whole contents followed by a zero byte, always a readable block; empty for anything but
  // a regular file.
  std::unique_ptr<char[]> DonneToutLeTexte(long* lu);

  Fichier& operator<<(UniChaine const& texte);
  Fichier& operator<<(ChaineN const& texte);
  Fichier& operator<<(Fichier& (*manipulateur)(Fichier&));
  Fichier& operator<<(decltype(std::setprecision(0)) precision);

  UniChaine::eCodage DonneCodageUniChaine() const { return codageUniChaine; }
  ChaineN::eCodage DonneCodageChaineN() const { return codageChaineN; }
  std::fstream* DonneFlux() const { return flux.get(); }

  static bool FichierExiste(UniChemin const& chemin, bool* estDossier = nullptr);
  static std::int64_t TailleFichier(UniChemin const& chemin);
  static bool SupprimeFichier(UniChemin const& chemin);
  static std::unique_ptr<char[]> DonneBOMUTF8(int& taille);

 private:
  void LisBOM(bool adopte);
  // The next line's bytes, followed by two zero bytes, in the line buffer.
  bool LisOctetsLigne();
  // The same by 16-bit units read in the file's order and kept in the line's.
  bool LisUnitesLigne(std::endian ordreFichier, std::endian ordreLigne);
  bool LisUnite(std::endian ordre, char16_t& unite);
  void TermineLigne();
  // An open stream on what the path named as a regular file when it opened.
  bool EstFichierOrdinaire() const;
  void EcrisTexte(char const* octets, bool deuxOctets);

  std::unique_ptr<std::fstream> flux;
  UniChemin chemin;
  int mode = 0;
  UniChaine::eCodage codageUniChaine = UniChaine::kCodageUTF8;
  ChaineN::eCodage codageChaineN = ChaineN::kCodageDefautPlateforme;
  // The byte order of the UTF-16 mark that opening skipped, if any.
  std::optional<std::endian> ordreMarqueUTF16;
  // What the path named when it opened was a regular file.
  bool ordinaire = false;
  TamponMemoire ligne{kCapaciteLigne};

  static constexpr unsigned long kCapaciteLigne = 256;
};

// The standard manipulators, for a Fichier.
Fichier& endl(Fichier& fichier);
Fichier& fixed(Fichier& fichier);
Fichier& setprecision(Fichier& fichier, int precision);

}  // namespace ulx
