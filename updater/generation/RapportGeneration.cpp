// RapportGeneration: the report table, its widths, groups and compression rates.
#include "RapportGeneration.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace RapportGeneration {

namespace {

// The three minimum widths are the lengths of the headings "Action", "Fichier" and "Taille
// initiale", so a heading fits even when no row is longer.
constexpr qsizetype kLargeurActionMinimale = 6;
constexpr qsizetype kLargeurFichierMinimale = 7;
constexpr qsizetype kLargeurTailleMinimale = 15;
// As long as its heading and, unlike the other widths, never measured against the rows: "100.00 %"
// takes 8 of the 11 places.
constexpr qsizetype kLargeurCompression = 11;
constexpr int kDecimalesTaux = 2;
// Room for any double in fixed notation with two decimals.
constexpr std::size_t kLongueurTauxMax = 320;

// Both models are filled by one call of arg with six strings, which replaces all the places in a
// single pass: a file name holding "%2" is printed as it is.
QString const kModeleSeparateur = QStringLiteral("+-%1-+-%2-+-%3-+-%4-+-%5-+-%6-+");
QString const kModeleLigne = QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |");

// The type indexes the table of names directly, so it must be one of the table's indices.
QString DonneNomAction(ControleurMiseAJour::Action const& action) {
  return QString::fromLatin1(ControleurMiseAJour::Action::eActionsStr[action.type]);
}

}  // namespace

QString DonneLigneProgression(int valeur, int maximum) {
  return QStringLiteral("GenerateurMiseAJour::PriseProgression( %1 / %2 )").arg(valeur).arg(maximum);
}

QString DonneTauxCompression(int taillePatch, int tailleFinale) {
  // The sizes become doubles before the division, which would otherwise drop the fraction. A patch
  // of 250 for a final size of 1000 gives 75.00, and one of 1500 gives -50.00, as a patch may
  // outgrow its file.
  double const taux = tailleFinale > 0 ? 100.0 * (1.0 - double(taillePatch) / double(tailleFinale)) : 0.0;
  // Correctly rounded, an exact tie to even, like the C library's "%.2f" (Qt rounds a
  // tie up), and never with the locale's decimal comma.
  std::array<char, kLongueurTauxMax> texte{};
  auto const fin = std::to_chars(texte.begin(), texte.end(), taux, std::chars_format::fixed, kDecimalesTaux).ptr;
  // The length comes from the end that to_chars returns, since it writes no final null. The last
  // "%" has no digit after it, so arg leaves it in the text.
  return QStringLiteral("%1 %").arg(QLatin1String(texte.data(), fin - texte.data()));
}

QStringList DonneLignes(QList<ControleurMiseAJour::Action> const& actions) {
  qsizetype largeurAction = kLargeurActionMinimale;
  qsizetype largeurFichier = kLargeurFichierMinimale;
  qsizetype largeurTaille = kLargeurTailleMinimale;
  // A first pass measures the rows, because the separators and the heading already need the final
  // widths. The three size columns share one width.
  for (ControleurMiseAJour::Action const& action : actions) {
    largeurAction = std::max(largeurAction, DonneNomAction(action).size());
    largeurFichier = std::max(largeurFichier, QString(action.nom).size());
    for (int taille : {action.tailleInitiale, action.tailleFinale, action.taillePatch}) {
      largeurTaille = std::max(largeurTaille, QString::number(taille).size());
    }
  }
  // Holds the widths by reference, so it serves only once the loop above has settled them. Padding
  // never cuts a longer text.
  auto const ligne = [&](QString const& a, QString const& f, QString const& ti, QString const& tf, QString const& tp,
                         QString const& c) {
    return kModeleLigne.arg(a.leftJustified(largeurAction), f.leftJustified(largeurFichier),
                            ti.rightJustified(largeurTaille), tf.rightJustified(largeurTaille),
                            tp.rightJustified(largeurTaille), c.rightJustified(kLargeurCompression));
  };
  QString const separateur = kModeleSeparateur.arg(QString(largeurAction, u'-'), QString(largeurFichier, u'-'),
                                                   QString(largeurTaille, u'-'), QString(largeurTaille, u'-'),
                                                   QString(largeurTaille, u'-'), QString(kLargeurCompression, u'-'));
  QString const blanc = ligne({}, {}, {}, {}, {}, {});
  // Built without ligne, which would push the headings of the number columns to the right.
  QString const entete = kModeleLigne.arg(QStringLiteral("Action").leftJustified(largeurAction),
                                          QStringLiteral("Fichier").leftJustified(largeurFichier),
                                          QStringLiteral("Taille initiale").leftJustified(largeurTaille),
                                          QStringLiteral("Taille finale").leftJustified(largeurTaille),
                                          QStringLiteral("Taille patch").leftJustified(largeurTaille),
                                          QStringLiteral("Compression").leftJustified(kLargeurCompression));

  QStringList lignes{separateur, blanc, entete, blanc, separateur};
  int typePrecedent = 0;
  for (ControleurMiseAJour::Action const& action : actions) {
    // A separator opens each run of equal types: types 3, 3, 5 get one before the first 3 and one
    // before the 5. Nothing is sorted here, so a type that comes back later opens a new group.
    if (action.type != typePrecedent) {
      lignes.append(separateur);
      typePrecedent = action.type;
    }
    lignes.append(ligne(DonneNomAction(action), action.nom, QString::number(action.tailleInitiale),
                        QString::number(action.tailleFinale), QString::number(action.taillePatch),
                        DonneTauxCompression(action.taillePatch, action.tailleFinale)));
  }
  lignes.append(separateur);
  return lignes;
}

}  // namespace RapportGeneration
