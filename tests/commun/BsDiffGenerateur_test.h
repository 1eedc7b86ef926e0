// BsDiffGenerateur_test: generated contents for the patch engines' tests and benchmark,
// alike from one run to the next (a seeded generator).
#pragma once

#include <QByteArray>

#include <functional>
#include <random>

class GenerateurContenus {
 public:
  static constexpr unsigned kTailleAlphabetOctets = 256;

  explicit GenerateurContenus(unsigned graine) : aleas(graine) {}

  int Entre(int min, int max) { return std::uniform_int_distribution<int>(min, max)(aleas); }

  // Bytes drawn below alphabet.
  QByteArray Aleatoire(int taille, unsigned alphabet = kTailleAlphabetOctets) {
    QByteArray octets(taille, '\0');
    for (char& octet : octets) {
      octet = char(aleas() % alphabet);
    }
    return octets;
  }

  // Something like an executable: runs of zeros, counters, random bytes and repeats.
  QByteArray Binaire(qsizetype taille) {
    QByteArray octets;
    octets.reserve(taille);
    while (octets.size() < taille) {
      int const longueur = Entre(1, 64);
      switch (Entre(0, 3)) {
        case 0:
          octets += QByteArray(longueur, '\0');
          break;
        case 1:
          for (int i = 0; i < longueur; i++) {
            octets += char(i * 4);
          }
          break;
        case 2:
          octets += Aleatoire(longueur);
          break;
        default:
          if (octets.size() > longueur) {
            octets += octets.mid(Entre(0, int(octets.size()) - longueur), longueur);
          }
      }
    }
    octets.truncate(taille);
    return octets;
  }

  // One short period of 1 to 8 bytes repeated over up to 64 KiB.
  QByteArray Segment() {
    QByteArray const motif = Aleatoire(Entre(1, 8));
    QByteArray segment;
    int const longueur = Entre(1, 64 << 10);
    while (segment.size() < longueur) {
      segment += motif;
    }
    return segment;
  }

  QByteArray Periodes(qsizetype taille) {
    QByteArray octets;
    octets.reserve(taille);
    while (octets.size() < taille) {
      octets += Segment();
    }
    octets.truncate(taille);
    return octets;
  }

  // 'A' x (k - 1), 'B', 'A' x (k - 1), 'C': every suffix shares long prefixes with others.
  static QByteArray DeuxRuns(int k) { return QByteArray(k - 1, 'A') + 'B' + QByteArray(k - 1, 'A') + 'C'; }

  // Changes one byte about every ecart bytes.
  QByteArray ModifieCaParLa(QByteArray octets, int ecart) {
    for (qsizetype i = Entre(0, ecart); i < octets.size(); i += Entre(1, 2 * ecart)) {
      octets[i] = char(octets[i] + 1);
    }
    return octets;
  }

  QByteArray InsereBlocs(QByteArray octets, int nombre, std::function<QByteArray()> const& bloc) {
    for (int k = 0; k < nombre; k++) {
      octets.insert(Entre(0, int(octets.size())), bloc());
    }
    return octets;
  }

  QByteArray EnleveBlocs(QByteArray octets, int nombre) {
    for (int k = 0; k < nombre; k++) {
      octets.remove(Entre(0, int(octets.size()) - 5000), Entre(100, 4000));
    }
    return octets;
  }

 private:
  std::mt19937 aleas;
};
