// RoutinesGeneralesQtTexteRiche: the short text with light mark-up laid out on two lines at
// most and drawn with its source.
#include "RoutinesGeneralesQtTexteRiche.h"

#include <QColor>
#include <QFontMetrics>
#include <QStack>
#include <QString>

namespace RoutinesGeneralesQt {

namespace {

constexpr int kLongueurMaxSegment = 200;
constexpr qreal kEcartPointsIndiceExposant = 2;
constexpr int kDecalageIndice = 2;
constexpr int kDebutCouleurSpan = 31;
constexpr int kLongueurCouleurSpan = 7;
constexpr int kPointsLosange = 7;
// An em dash, a space and a no-break space before the source.
QString const kPrefixeSource = QStringLiteral("\u2014 \u00a0");
// Two spaces and a black diamond after a marked passage.
QString const kFinPassageMarque = QStringLiteral("  \u25c6");

// The state of one drawing.
class DessinTexteRiche {
 public:
  DessinTexteRiche(QPainter& painter, int largeur, QFont const& police, int largeurSource)
      : painter(painter),
        base(police),
        courante(police),
        metriques(police, painter.device()),
        largeur(largeur),
        largeurSource(largeurSource),
        disponible(largeur),
        y(metriques.height()) {
    polices.push(police);
  }

  // Draws the text segment by segment, a tag or a run of text each.
  void DessineTexte(QString const& texte) {
    qsizetype position = 0;
    while (position < texte.size() && !termine) {
      qsizetype fin = FinSegment(texte, position);
      QString const segment = texte.mid(position, fin - position);
      if (EstBalise(texte, position)) {
        TraiteBalise(segment);
      } else {
        DessineSegment(segment);
      }
      position = fin;
    }
  }

  // The source at the right edge, on the text's last line when it wrapped, else below it.
  void DessineSource(QString source, QFont const& italique) {
    if (!secondeLigne) {
      y += metriques.height() - 1;
    }
    painter.setFont(italique);
    QFontMetrics const mesure(italique, painter.device());
    source = mesure.elidedText(source, Qt::ElideRight, largeur);
    painter.drawText(largeur - mesure.horizontalAdvance(source), y, source);
  }

 private:
  // A tag is a "<" that a ">" closes before any other "<".
  static bool EstBalise(QString const& texte, qsizetype position) {
    if (texte[position] != '<') {
      return false;
    }
    qsizetype const fermeture = texte.indexOf('>', position + 1);
    qsizetype const suivant = texte.indexOf('<', position + 1);
    return fermeture != -1 && (suivant == -1 || fermeture < suivant);
  }

  static qsizetype FinSegment(QString const& texte, qsizetype position) {
    if (EstBalise(texte, position)) {
      return texte.indexOf('>', position + 1) + 1;
    }
    qsizetype const suivant = texte.indexOf('<', position + 1);
    return suivant == -1 ? texte.size() : suivant;
  }

  void DessineSegment(QString segment) {
    segment.truncate(kLongueurMaxSegment);
    metriques = QFontMetrics(courante, painter.device());
    if (courante.capitalization() == QFont::SmallCaps) {
      segment = UniChaine(segment).Minusculise();
    }
    QString reste;
    if (metriques.horizontalAdvance(segment) > disponible) {
      if (secondeLigne) {
        segment = metriques.elidedText(segment, Qt::ElideRight, disponible);
      } else {
        QString const entier = segment;
        while (!segment.isEmpty() && metriques.horizontalAdvance(segment) > disponible) {
          qsizetype const espace = segment.lastIndexOf(' ');
          segment.truncate(espace == -1 ? 0 : espace);
        }
        reste = entier.mid(segment.size());
        qsizetype debut = 0;
        while (debut < reste.size() && reste[debut].isSpace()) {
          ++debut;
        }
        reste.remove(0, debut);
      }
    }
    painter.drawText(x, y + decalage, segment);
    if (reste.isEmpty()) {
      disponible -= metriques.horizontalAdvance(segment);
      x += metriques.horizontalAdvance(segment);
      return;
    }
    reste = metriques.elidedText(reste, Qt::ElideRight, largeur - largeurSource);
    y += metriques.height();
    painter.drawText(0, y + decalage, reste);
    secondeLigne = true;
    x = metriques.horizontalAdvance(reste);
    disponible = largeur - largeurSource - x;
    termine = disponible < 1;
  }

  void TraiteBalise(QString const& balise) {
    if (balise.startsWith("</")) {
      FermeBalise(balise);
    } else {
      OuvreBalise(balise);
    }
    painter.setFont(courante);
  }

  void OuvreBalise(QString const& balise) {
    decalages.push(decalage);
    polices.push(courante);
    if (balise == "<s>") {
      courante.setCapitalization(QFont::SmallCaps);
    } else if (balise == "<m>") {
      courante.setCapitalization(QFont::SmallCaps);
      if (passageMarque) {
        courante.setItalic(true);
      }
      courante.setPointSizeF(courante.pointSizeF() + 1);
    } else if (balise == "<i>") {
      courante.setItalic(true);
    } else if (balise == "<sub>") {
      courante.setPointSizeF(courante.pointSizeF() - kEcartPointsIndiceExposant);
      decalage += kDecalageIndice;
    } else if (balise == "<sup>") {
      int const hauteurAvant = QFontMetrics(courante, painter.device()).height();
      courante.setPointSizeF(courante.pointSizeF() - kEcartPointsIndiceExposant);
      decalage = QFontMetrics(courante, painter.device()).height() - hauteurAvant;
    } else if (balise.startsWith("<span")) {
      // A tag too short or written otherwise names no colour: an invalid colour would paint
      // the background black, so the background stays as it is.
      QColor const couleur = QColor::fromString(balise.mid(kDebutCouleurSpan, kLongueurCouleurSpan));
      if (couleur.isValid()) {
        painter.setBackground(QBrush(couleur));
        painter.setBackgroundMode(Qt::OpaqueMode);
      }
    } else if (balise.startsWith("<pn>")) {
      passageMarque = true;
    }
  }

  void FermeBalise(QString const& balise) {
    // A closing tag with no opening tag left goes back to the base font and no offset.
    courante = polices.isEmpty() ? base : polices.pop();
    decalage = decalages.isEmpty() ? 0 : decalages.pop();
    if (balise.startsWith("</span")) {
      painter.setBackgroundMode(Qt::TransparentMode);
    } else if (balise == "</pn>") {
      QFont losange = courante;
      losange.setPointSize(kPointsLosange);
      painter.save();
      painter.setFont(losange);
      painter.drawText(x, y + decalage, kFinPassageMarque);
      painter.restore();
      int const largeurLosange = QFontMetrics(losange, painter.device()).horizontalAdvance(kFinPassageMarque);
      disponible -= largeurLosange;
      x += largeurLosange;
      passageMarque = false;
    }
  }

  QPainter& painter;
  QFont const base;
  QFont courante;
  QStack<QFont> polices;
  QStack<int> decalages;
  // The metrics of the last text drawn, the base font's before any.
  QFontMetrics metriques;
  int const largeur;
  int const largeurSource;
  int disponible;
  int x = 0;
  int y;
  int decalage = 0;
  bool secondeLigne = false;
  bool passageMarque = false;
  // Set when the second line is full: the rest of the text is skipped.
  bool termine = false;
};

}  // namespace

void DessineTexteRiche(QPainter& painter, QRect& rectangle, QFont& police, UniChaine& texte, UniChaine source) {
  int const largeur = rectangle.right() - rectangle.left() + 1;
  QString const consolide = UniChaine(texte).ConsolideBlancs();
  painter.setFont(police);
  painter.setPen(Qt::darkGray);
  QFont italique = police;
  italique.setItalic(true);
  QString sourcePrefixee;
  int largeurSource = 0;
  if (!source.EstVide()) {
    sourcePrefixee = kPrefixeSource + QString(source);
    largeurSource = QFontMetrics(italique, painter.device()).horizontalAdvance(sourcePrefixee);
  }
  DessinTexteRiche dessin(painter, largeur, police, largeurSource);
  dessin.DessineTexte(consolide);
  if (!sourcePrefixee.isEmpty()) {
    dessin.DessineSource(sourcePrefixee, italique);
  }
}

}  // namespace RoutinesGeneralesQt
