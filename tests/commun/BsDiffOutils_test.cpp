// BsDiffOutils_test: helpers of the patch writer's and applier's tests.
#include "BsDiffOutils_test.h"

#include "BsDiff.h"
#include "FormatBsDiff40.h"

#include <QDir>
#include <QFile>

#include <bzlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>

namespace {

// Makes one chosen call to fopen, fclose or BZ2_bzReadOpen fail, and builds, applies and takes
// apart BSDIFF40 patches for the tests. MetsPanne arms the two globals below, and the wrapped
// functions consult them through EstEnPanne around the real call. CreePatch and DecodePatch mirror
// each other: a 32-byte header, then the control, difference and extra blocks, each compressed
// with bzip2. ExecuteDansEnfant runs work in a forked child and brings back its exit status and
// error output.
eAppelPanne gAppelEnPanne = eAppelPanne::kAucun;
int gAppelsAvantPanne = 0;

bool EstEnPanne(eAppelPanne appel) {
  // Only the armed call counts down: with rank 3, two calls pass and the third fails, which also
  // disarms the failure.
  if (appel != gAppelEnPanne || --gAppelsAvantPanne > 0) {
    return false;
  }
  gAppelEnPanne = eAppelPanne::kAucun;
  return true;
}

FILE* OuvreSaufPanne(FILE* (*ouvre)(char const*, char const*), char const* chemin, char const* mode) {
  if (EstEnPanne(eAppelPanne::kFopen)) {
    errno = EMFILE;
    return nullptr;
  }
  return ouvre(chemin, mode);
}

}  // namespace

void MetsPanne(eAppelPanne appel, int rang) {
  // A rank of 0 or less disarms whatever was set.
  gAppelEnPanne = rang > 0 ? appel : eAppelPanne::kAucun;
  gAppelsAvantPanne = rang;
}

extern "C" {
FILE* __real_fopen(char const* chemin, char const* mode);
FILE* __real_fopen64(char const* chemin, char const* mode);
int __real_fclose(FILE* fichier);
BZFILE* __real_BZ2_bzReadOpen(int* bzerror, FILE* fichier, int verbosity, int small, void* unused, int nUnused);

// The linker's wrap option sends calls to fopen here and gives the C library's own function the
// __real_ name.
FILE* __wrap_fopen(char const* chemin, char const* mode) {
  return OuvreSaufPanne(__real_fopen, chemin, mode);
}

// With 64-bit file offsets on a 32-bit system, the C library's headers turn fopen into this.
FILE* __wrap_fopen64(char const* chemin, char const* mode) {
  return OuvreSaufPanne(__real_fopen64, chemin, mode);
}

int __wrap_fclose(FILE* fichier) {
  // The file is closed for real even when a failure is announced, so no descriptor leaks and the
  // caller must not close it again.
  int const resultat = __real_fclose(fichier);
  if (!EstEnPanne(eAppelPanne::kFclose)) {
    return resultat;
  }
  errno = EIO;
  return EOF;
}

BZFILE* __wrap_BZ2_bzReadOpen(int* bzerror, FILE* fichier, int verbosity, int small, void* unused, int nUnused) {
  if (EstEnPanne(eAppelPanne::kBzReadOpen)) {
    *bzerror = BZ_MEM_ERROR;
    return nullptr;
  }
  return __real_BZ2_bzReadOpen(bzerror, fichier, verbosity, small, unused, nUnused);
}
}

// motif must not be empty when taille is positive, or the loop never ends. "abc" over 7 bytes
// gives "abcabca".
QByteArray Periode(QByteArray const& motif, int taille) {
  QByteArray octets;
  while (octets.size() < taille) {
    octets += motif;
  }
  octets.truncate(taille);
  return octets;
}

QByteArray CompresseBz2(QByteArray const& donnees) {
  // Room for data that bzip2 cannot shrink and so makes slightly longer: 10000 bytes get a buffer
  // of 11124.
  QByteArray sortie(donnees.size() + donnees.size() / 100 + 1024, '\0');
  unsigned int longueur = unsigned(sortie.size());
  int const resultat = BZ2_bzBuffToBuffCompress(sortie.data(), &longueur, const_cast<char*>(donnees.data()),
                                                unsigned(donnees.size()), 9, 0, 0);
  if (resultat != BZ_OK) {
    // Empty means failure without ambiguity, since even empty data compresses to a stream of some
    // bytes.
    return {};
  }
  sortie.resize(int(longueur));
  return sortie;
}

// complet becomes true only if the stream reaches its end with no byte left after it. What was
// decoded before a cut or an error is still returned.
QByteArray DecompresseBz2(QByteArray const& flux, bool* complet) {
  *complet = false;
  bz_stream etat{};
  if (BZ2_bzDecompressInit(&etat, 0, 0) != BZ_OK) {
    return {};
  }
  QByteArray sortie;
  etat.next_in = const_cast<char*>(flux.data());
  etat.avail_in = unsigned(flux.size());
  int resultat = BZ_OK;
  while (resultat == BZ_OK) {
    char morceau[65536];
    etat.next_out = morceau;
    etat.avail_out = sizeof morceau;
    resultat = BZ2_bzDecompress(&etat);
    sortie.append(morceau, int(sizeof morceau - etat.avail_out));
    // No input left and room left in the output: the stream is cut, and another turn would make no
    // progress. A full output buffer may still have bytes pending, so the loop goes on.
    if (resultat == BZ_OK && etat.avail_in == 0 && etat.avail_out != 0) {
      break;
    }
  }
  *complet = resultat == BZ_STREAM_END && etat.avail_in == 0;
  BZ2_bzDecompressEnd(&etat);
  return sortie;
}

// Sign and magnitude, low byte first, with the sign in the last byte's top bit: -1 is 1 with a
// final 80. Zero therefore has two forms, and the lowest qint64 has none.
std::vector<EncodageEntier> const kEncodagesEntiers = {
    {0, "0000000000000000"},
    {0, "0000000000000080", false},
    {1, "0100000000000000"},
    {-1, "0100000000000080"},
    {256, "0001000000000000"},
    {0x1234, "3412000000000000"},
    {-0x80000000LL, "0000008000000080"},
    {qint64(1) << 56, "0000000000000001"},
    {std::numeric_limits<qint64>::max(), "ffffffffffffff7f"},
    {-std::numeric_limits<qint64>::max(), "ffffffffffffffff"},
};

QByteArray EncodeEntier(qint64 valeur) {
  unsigned char buf[8];
  offtout(valeur, buf);
  return QByteArray(reinterpret_cast<char*>(buf), 8);
}

// Each triplet takes 24 bytes, the step at which DecodePatch reads them back.
QByteArray EncodeTriplets(QList<Triplet> const& triplets) {
  QByteArray controle;
  for (Triplet const& t : triplets) {
    controle += EncodeEntier(t.x) + EncodeEntier(t.y) + EncodeEntier(t.z);
  }
  return controle;
}

eResultatBsPatch AppliquePatch(QString const& ancien, QString const& nouveau, QString const& patch) {
  std::atomic<bool> const sansAnnulation = false;
  return AppliqueBsPatch(ancien.toUtf8().constData(), nouveau.toUtf8().constData(), patch.toUtf8().constData(),
                         sansAnnulation, [](qint64) {});
}

PatchDecode DecodePatch(QByteArray const& fichier) {
  PatchDecode patch;
  if (fichier.size() < 32) {
    return patch;
  }
  auto champ = [&](int position) {
    return FormatBsDiff40::LisEntier(reinterpret_cast<unsigned char const*>(fichier.data()) + position);
  };
  patch.magie = fichier.left(8);
  patch.longueurControle = champ(8);
  patch.longueurDifference = champ(16);
  patch.tailleNouveau = champ(24);
  // The extra block has no length in the header and runs to the end of the file. With lengths of
  // 50 and 70 it starts at 152.
  qint64 const debutSupplement = 32 + patch.longueurControle + patch.longueurDifference;
  // Header fields already read are returned even when the lengths do not fit the file; the blocks
  // are then left undecoded.
  if (patch.longueurControle < 0 || patch.longueurDifference < 0 || debutSupplement > fichier.size()) {
    return patch;
  }
  bool completControle = false;
  bool completDifference = false;
  bool completSupplement = false;
  patch.controle = DecompresseBz2(fichier.mid(32, patch.longueurControle), &completControle);
  patch.difference =
      DecompresseBz2(fichier.mid(32 + patch.longueurControle, patch.longueurDifference), &completDifference);
  patch.supplement = DecompresseBz2(fichier.mid(debutSupplement), &completSupplement);
  // An incomplete last triplet is skipped: 50 bytes give two triplets, and the remainder makes
  // blocsComplets false.
  for (qsizetype i = 0; i + 24 <= patch.controle.size(); i += 24) {
    auto valeur = [&](qsizetype decalage) {
      return FormatBsDiff40::LisEntier(reinterpret_cast<unsigned char const*>(patch.controle.constData()) + i +
                                       decalage);
    };
    patch.triplets.append({valeur(0), valeur(8), valeur(16)});
  }
  patch.blocsComplets = completControle && completDifference && completSupplement && patch.controle.size() % 24 == 0;
  return patch;
}

QByteArray CreePatch(qint64 tailleNouveau, QByteArray const& controle, QByteArray const& difference,
                     QByteArray const& supplement) {
  QByteArray const blocControle = CompresseBz2(controle);
  QByteArray const blocDifference = CompresseBz2(difference);
  // tailleNouveau is written as given, without comparing it with the blocks, so a test can
  // announce a size that they do not produce.
  return "BSDIFF40" + EncodeEntier(blocControle.size()) + EncodeEntier(blocDifference.size()) +
         EncodeEntier(tailleNouveau) + blocControle + blocDifference + CompresseBz2(supplement);
}

Arguments::Arguments(std::initializer_list<QString> valeurs) {
  for (QString const& valeur : valeurs) {
    textes.push_back(valeur.toStdString());
  }
  // Pointers are taken only once every string is in place: a growing vector moves its strings, and
  // short ones carry their characters with them.
  for (std::string& texte : textes) {
    pointeurs.push_back(texte.data());
  }
  pointeurs.push_back(nullptr);
}

struct stat EtatSansSuivre(QString const& chemin) {
  struct stat etat {};
  EXPECT_EQ(::lstat(QFile::encodeName(chemin).constData(), &etat), 0) << chemin.toStdString();
  return etat;
}

// Both lists are sorted, so order does not count. Hidden and system entries are included, so
// leftover hidden files and broken links show up too.
void AttendsSeulement(QString const& dossier, QStringList noms) {
  QStringList presents = QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  presents.sort();
  noms.sort();
  EXPECT_EQ(presents, noms);
}

QByteArray DonnePatchCoupeDansSupplement(QString const& dossier) {
  QString const ancien = QDir(dossier).filePath("ancien-coupe");
  QString const nouveau = QDir(dossier).filePath("nouveau-coupe");
  QString const patch = QDir(dossier).filePath("patch-coupe");
  EcrisFichier(ancien, QByteArray(20000, 'a') + "b");
  // The old file holds no 'c', so this run has nothing to match and should fill the extra block,
  // as checked below.
  EcrisFichier(nouveau, QByteArray(30000, 'c') + "d" + QByteArray(5000, 'a'));
  Arguments arguments{"bsdiff", ancien, nouveau, patch};
  EXPECT_EQ(bsdiff_main(arguments.argc(), arguments.argv()), 0);
  QByteArray coupe = LisFichier(patch);
  PatchDecode const decode = DecodePatch(coupe);
  EXPECT_GT(decode.supplement.size(), 0);
  // Leaves the control and difference blocks whole and cuts 10 bytes into the extra one, which is
  // shorter than any bzip2 stream.
  coupe.truncate(FormatBsDiff40::kTailleEntete + decode.longueurControle + decode.longueurDifference + 10);
  for (QString const& chemin : {ancien, nouveau, patch}) {
    QFile::remove(chemin);
  }
  return coupe;
}

ResultatEnfant ExecuteDansEnfant(std::function<void()> const& travail) {
  ResultatEnfant resultat;
  int tube[2];
  if (pipe(tube) != 0) {
    return resultat;
  }
  // Output still buffered here would be copied into the child and written twice.
  std::fflush(nullptr);
  pid_t const enfant = fork();
  if (enfant == 0) {
    close(tube[0]);
    dup2(tube[1], STDERR_FILENO);
    close(tube[1]);
    travail();
    std::fflush(nullptr);
    // Leaves without the exit handlers and static destructors inherited from the test program,
    // hence the flush just before.
    _exit(0);
  }
  // While the parent held this end open, read would never see the end of the output.
  close(tube[1]);
  char morceau[4096];
  ssize_t lus;
  // Read to the end before waiting: a child that filled the pipe would block and never exit.
  while ((lus = read(tube[0], morceau, sizeof morceau)) > 0) {
    resultat.erreur.append(morceau, int(lus));
  }
  close(tube[0]);
  int statut = 0;
  // A failed fork or a child ended by a signal leaves statut as ResultatEnfant set it.
  if (enfant > 0 && waitpid(enfant, &statut, 0) == enfant && WIFEXITED(statut)) {
    resultat.statut = WEXITSTATUS(statut);
  }
  return resultat;
}
