// LecteurFichierMiseAJour: the constants header read line by line, then the payload read
// within the limits that the header and the file give.
#include "LecteurFichierMiseAJour.h"

#include <QCryptographicHash>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "FormatMiseAJour.h"

namespace {

// With their lengths given, so that the markers' overlap below is known when compiling.
constexpr QLatin1StringView kDebutConstantes(FormatMiseAJour::kDebutConstantes,
                                             sizeof(FormatMiseAJour::kDebutConstantes) - 1);
constexpr QLatin1StringView kFinConstantes(FormatMiseAJour::kFinConstantes,
                                           sizeof(FormatMiseAJour::kFinConstantes) - 1);
QLatin1StringView const kClePosDonnees(FormatMiseAJour::kClePosDonnees);
QLatin1StringView const kCleLongDonnees(FormatMiseAJour::kCleLongDonnees);
QLatin1StringView const kCleMd5Donnees(FormatMiseAJour::kCleMd5Donnees);
QLatin1StringView const kCleDecalage(FormatMiseAJour::kCleDecalage);

using FormatMiseAJour::kTailleLongueurControle;
constexpr qint64 kTailleBlocLecture = 64 * 1024;
// A longer entry is passed over like a line without "=": a picture or a disk image chosen
// by mistake must not be held whole in memory.
constexpr qint64 kLongueurMaxEntree = 64 * 1024;

// One line as the scans see it: whether its text (its bytes up to the first NUL) is empty,
// holds either marker, and, when it is not longer than an entry may be, the text itself.
struct Ligne {
  qint64 longueurTexte = 0;
  bool avecDebut = false;
  bool avecFin = false;
  QString texte;

  bool EstVide() const { return longueurTexte == 0; }
  bool EstTropLongue() const { return longueurTexte > kLongueurMaxEntree; }
};

// Reads a device line after line through one block of its own, so that no line, however
// long, is held whole. The markers are looked for in the whole text of a line, each piece
// searched with the end of the one before it, where a marker may have begun.
class LecteurLignes {
 public:
  explicit LecteurLignes(QIODevice& fichier) : fichier(fichier), bloc(kTailleBlocLecture, Qt::Uninitialized) {}

  Ligne LisLigne() {
    Ligne ligne;
    QByteArray texte;
    QByteArray fenetre;
    bool texteFini = false;
    for (;;) {
      if (debut == fin && !Remplis()) {
        break;
      }
      char const* const morceau = bloc.constData() + debut;
      auto const* const saut = static_cast<char const*>(std::memchr(morceau, '\n', fin - debut));
      qsizetype const taille = saut == nullptr ? fin - debut : saut + 1 - morceau;
      debut += taille;
      if (!texteFini) {
        qsizetype const longueur = qstrnlen(morceau, taille);
        texteFini = longueur < taille;
        fenetre.append(morceau, longueur);
        ligne.avecDebut = ligne.avecDebut || fenetre.contains(QByteArrayView(kDebutConstantes));
        ligne.avecFin = ligne.avecFin || fenetre.contains(QByteArrayView(kFinConstantes));
        fenetre = fenetre.right(kRecouvrement);
        ligne.longueurTexte += longueur;
        if (!ligne.EstTropLongue()) {
          texte.append(morceau, longueur);
        }
      }
      if (saut != nullptr) {
        break;
      }
    }
    if (!ligne.EstTropLongue()) {
      ligne.texte = QString::fromLatin1(texte);
    }
    return ligne;
  }

 private:
  // The longest marker but one byte: what of it may stand in the piece before.
  static constexpr qsizetype kRecouvrement = std::max(kDebutConstantes.size(), kFinConstantes.size()) - 1;

  // False at the end of the device, or when it cannot be read.
  bool Remplis() {
    qint64 const lus = fichier.read(bloc.data(), bloc.size());
    debut = 0;
    fin = std::max<qint64>(lus, 0);
    return lus > 0;
  }

  QIODevice& fichier;
  QByteArray bloc;
  qsizetype debut = 0;
  qsizetype fin = 0;
};

// The value of a number key as QString::toInt reads it: 0 when it is not a 32-bit number.
qint64 DonneNombre(QHash<QString, QString> const& entrees, QLatin1StringView cle) {
  return entrees.value(cle).toInt(nullptr, 10);
}

// Moves past the given number of lines from the start; fewer lines leave the device at its
// end. Answers the offset reached, or -1 when the device cannot be read.
qint64 PasseLignes(QIODevice& fichier, qint64 lignes) {
  if (!fichier.seek(0)) {
    return -1;
  }
  qint64 position = 0;
  QByteArray bloc(kTailleBlocLecture, Qt::Uninitialized);
  while (lignes > 0) {
    qint64 const lus = fichier.read(bloc.data(), bloc.size());
    if (lus <= 0) {
      return lus < 0 ? -1 : position;
    }
    char const* debut = bloc.constData();
    char const* const fin = debut + lus;
    while (lignes > 0 && debut < fin) {
      auto const* const saut = static_cast<char const*>(std::memchr(debut, '\n', fin - debut));
      if (saut == nullptr) {
        debut = fin;
      } else {
        debut = saut + 1;
        --lignes;
      }
    }
    position += debut - bloc.constData();
  }
  return position;
}

// Reads exactly taille bytes into a new array; false when fewer could be read.
bool LisExactement(QIODevice& fichier, qint64 taille, QByteArray& octets) {
  octets = fichier.read(taille);
  return octets.size() == taille;
}

bool EstEmpreinteMd5(QString const& valeur) {
  static QRegularExpression const kEmpreinte(QStringLiteral("^[0-9A-Fa-f]{32}$"));
  return kEmpreinte.match(valeur).hasMatch();
}

}  // namespace

namespace LecteurFichierMiseAJour {

eIssue LisFichier(QIODevice& fichier, Blocs& blocs) {
  LecteurLignes lecteur(fichier);
  Ligne ligne;
  do {
    ligne = lecteur.LisLigne();
  } while (!ligne.EstVide() && !ligne.avecDebut);

  // The entries follow also when an empty text ended the search for the opening line.
  QHash<QString, QString> entrees;
  for (ligne = lecteur.LisLigne(); !ligne.EstVide() && !ligne.avecFin; ligne = lecteur.LisLigne()) {
    if (ligne.EstTropLongue()) {
      continue;
    }
    QStringList const parties = ligne.texte.trimmed().split(QLatin1Char('='), Qt::KeepEmptyParts);
    // A line without "=" carries no value: it is passed over.
    if (parties.size() < 2) {
      continue;
    }
    // Kept as text: the digest is text, the numbers are read where they are used.
    entrees.insert(parties.at(0), parties.at(1));
  }
  for (QLatin1StringView const cle : {kClePosDonnees, kCleLongDonnees, kCleMd5Donnees, kCleDecalage}) {
    if (!entrees.contains(cle)) {
      return kConstanteManquante;
    }
  }

  qint64 const position = DonneNombre(entrees, kClePosDonnees);
  qint64 const longueur = DonneNombre(entrees, kCleLongDonnees);
  qint64 const finLignes = PasseLignes(fichier, DonneNombre(entrees, kCleDecalage));
  if (finLignes < 0) {
    return kHorsLimites;
  }
  qint64 const debutCharge = FormatMiseAJour::DonnePointAlignement(finLignes) + position;
  // Every limit is checked against the file before anything is reserved for the payload.
  qint64 const taille = fichier.size();
  if (position < 0 || longueur < kTailleLongueurControle || debutCharge > taille || longueur > taille - debutCharge ||
      !fichier.seek(debutCharge)) {
    return kHorsLimites;
  }
  QByteArray longueurControle;
  if (!LisExactement(fichier, kTailleLongueurControle, longueurControle)) {
    return kHorsLimites;
  }
  qint64 const tailleControle = qFromLittleEndian<qint32>(longueurControle.constData());
  if (tailleControle < kTailleLongueurControle || tailleControle > longueur) {
    return kHorsLimites;
  }
  Blocs lus;
  if (!LisExactement(fichier, tailleControle - kTailleLongueurControle, lus.corpsControle) ||
      !LisExactement(fichier, longueur - tailleControle, lus.donnees)) {
    return kHorsLimites;
  }
  QString const md5 = entrees.value(kCleMd5Donnees);
  if (EstEmpreinteMd5(md5)) {
    QCryptographicHash empreinte(QCryptographicHash::Md5);
    empreinte.addData(longueurControle);
    empreinte.addData(lus.corpsControle);
    empreinte.addData(lus.donnees);
    if (empreinte.result().toHex() != md5.toLatin1().toLower()) {
      return kHorsLimites;
    }
  }
  blocs = std::move(lus);
  return kLu;
}

}  // namespace LecteurFichierMiseAJour
