// BsDiffOutils_test: helpers of the patch writer's and applier's tests: bzip2 blocks, BSDIFF40
// files built or taken apart, argument vectors, files and child processes.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "BsPatch.h"
#include "OutilsFichiersTest.h"

struct Triplet {
  qint64 x;
  qint64 y;
  qint64 z;
  bool operator==(Triplet const&) const = default;
};

// The parts of a BSDIFF40 file, its blocks decompressed.
struct PatchDecode {
  QByteArray magie;
  qint64 longueurControle = 0;
  qint64 longueurDifference = 0;
  qint64 tailleNouveau = 0;
  QByteArray controle;
  QByteArray difference;
  QByteArray supplement;
  QList<Triplet> triplets;
  // Each block is exactly one complete bzip2 stream and the control block whole triples.
  bool blocsComplets = false;
};

// motif repeated up to taille bytes.
QByteArray Periode(QByteArray const& motif, int taille);

QByteArray CompresseBz2(QByteArray const& donnees);
// Decompresses one bzip2 stream; complet tells whether it ended exactly at the end of the input.
QByteArray DecompresseBz2(QByteArray const& flux, bool* complet);

// An 8-byte integer of BSDIFF40 and its bytes in hexadecimal; the writer never makes a row
// that is only read (a negative zero).
struct EncodageEntier {
  qint64 valeur;
  char const* hex;
  bool ecrit = true;
};
// The engine's tests read and write these, each in both directions.
extern std::vector<EncodageEntier> const kEncodagesEntiers;

QByteArray EncodeEntier(qint64 valeur);
QByteArray EncodeTriplets(QList<Triplet> const& triplets);
PatchDecode DecodePatch(QByteArray const& fichier);
// A BSDIFF40 file from its decompressed blocks; the header's lengths are those of the blocks.
QByteArray CreePatch(qint64 tailleNouveau, QByteArray const& controle, QByteArray const& difference,
                     QByteArray const& supplement);

// The engine's applier, never cancelled.
eResultatBsPatch AppliquePatch(QString const& ancien, QString const& nouveau, QString const& patch);

// A folder of the test's own and the three files that an engine call names there.
class FichiersMoteurTest : public ::testing::Test {
 protected:
  QTemporaryDir dossier;
  QString const ancien = dossier.filePath("ancien");
  QString const nouveau = dossier.filePath("nouveau");
  QString const patch = dossier.filePath("patch");
};

// A patch that the writer makes in the folder for a pair whose extra block is not empty, cut
// 10 bytes into that block.
QByteArray DonnePatchCoupeDansSupplement(QString const& dossier);

// An argument vector of owned copies, for the engines' argc/argv calls.
class Arguments {
 public:
  Arguments(std::initializer_list<QString> valeurs);
  int argc() const { return int(pointeurs.size()) - 1; }
  char** argv() { return pointeurs.data(); }

 private:
  std::vector<std::string> textes;
  std::vector<char*> pointeurs;
};

// Calls of the C library and of libbz2 that a test can make fail (the test program links
// with --wrap for them): the rang-th call from now fails, once; rang 0 disarms.
enum class eAppelPanne { kAucun, kFopen, kFclose, kBzReadOpen };
void MetsPanne(eAppelPanne appel, int rang);

// The state of an entry, a link there not followed (a test failure when there is none).
struct stat EtatSansSuivre(QString const& chemin);
// Expects the folder to hold exactly these names, hidden ones included: nothing was left
// beside a target.
void AttendsSeulement(QString const& dossier, QStringList noms);

struct ResultatEnfant {
  int statut = -1;    // exit status, or -1 when the child did not exit normally
  QByteArray erreur;  // what it wrote on standard error
};

// Runs travail in a forked child that ends with status 0 when travail returns.
ResultatEnfant ExecuteDansEnfant(std::function<void()> const& travail);
