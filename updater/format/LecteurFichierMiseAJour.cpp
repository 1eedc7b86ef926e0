// LecteurFichierMiseAJour: the constants header read line by line, then the payload read
// within the limits that the header and the file give.
#include "LecteurFichierMiseAJour.h"

#include <QCryptographicHash>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

#include <cstring>

#include "FormatMiseAJour.h"

namespace {

QLatin1StringView const kDebutConstantes(FormatMiseAJour::kDebutConstantes);
QLatin1StringView const kFinConstantes(FormatMiseAJour::kFinConstantes);
QLatin1StringView const kClePosDonnees(FormatMiseAJour::kClePosDonnees);
QLatin1StringView const kCleLongDonnees(FormatMiseAJour::kCleLongDonnees);
QLatin1StringView const kCleMd5Donnees(FormatMiseAJour::kCleMd5Donnees);
QLatin1StringView const kCleDecalage(FormatMiseAJour::kCleDecalage);

using FormatMiseAJour::kTailleLongueurControle;
constexpr qint64 kTailleBlocLecture = 64 * 1024;

// The text of the next line: its bytes up to the first NUL, one Latin-1 character each.
// Empty at the end of the device and for a line that begins with a NUL.
QString LisTexteLigne(QIODevice& fichier) {
  QByteArray const ligne = fichier.readLine();
  return QString::fromLatin1(ligne.constData(), qstrnlen(ligne.constData(), ligne.size()));
}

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
  QString texte;
  do {
    texte = LisTexteLigne(fichier);
  } while (!texte.isEmpty() && !texte.contains(kDebutConstantes));

  // The entries follow also when an empty text ended the search for the opening line.
  QHash<QString, QString> entrees;
  for (texte = LisTexteLigne(fichier); !texte.isEmpty() && !texte.contains(kFinConstantes);
       texte = LisTexteLigne(fichier)) {
    QStringList const parties = texte.trimmed().split(QLatin1Char('='), Qt::KeepEmptyParts);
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
