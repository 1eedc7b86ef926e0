// Tests of the rich-text drawing: lines, breaks and the source, and each mark-up's effect.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "RoutinesGeneralesQtTexteRiche.h"

using RoutinesGeneralesQt::DessineTexteRiche;

namespace {

constexpr int kLargeur = 300;
constexpr int kHauteur = 60;
constexpr int kPoints = 10;
constexpr int kPointsIndice = 8;
// Antialiasing may shade one more pixel on either side of a glyph.
constexpr int kTolerance = 1;
// The tests measure this prefix and the name as one string in the italic font, since the sum of
// two separate widths could differ by rounding or kerning.
QString const kPrefixeSource = QStringLiteral("\u2014 \u00a0");

// Draws the text into a white image of fixed size, in 10-point DejaVu Sans.
class TexteRiche : public testing::Test {
 protected:
  TexteRiche() : police("DejaVu Sans") {
    police.setPointSize(kPoints);
    // Copied only after the size is set, so that both fonts have the same size and differ by the
    // slant alone.
    italique = police;
    italique.setItalic(true);
  }

  QImage Dessine(QString const& texte, QString const& source = QString(), int largeur = kLargeur) {
    QImage image(largeur, kHauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The expected positions count from column 0 and row 0 of the image, not from this corner:
    // DessineSimple starts at x 0, and the tests compare the two images column by column.
    QRect rectangle(10, 20, largeur, kHauteur);
    UniChaine uTexte = texte;
    DessineTexteRiche(painter, rectangle, police, uTexte, source);
    // Read while the painter is still active, because a test only gets the image back. Each call
    // overwrites the value of the one before.
    modeFond = painter.backgroundMode();
    return image;
  }

  // The same text drawn in one piece in the base font, on the first line.
  QImage DessineSimple(QString const& texte) {
    QImage image(kLargeur, kHauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(police);
    painter.setPen(Qt::darkGray);
    // The y given to drawText is the baseline, so the first line stands on row height(), and a
    // second one is expected near twice that.
    painter.drawText(0, Mesure().height(), texte);
    return image;
  }

  // The metrics are taken for an image, not for the screen, because the device's resolution
  // decides how many pixels 10 points make. One pixel is enough, as only the resolution counts.
  QFontMetrics Mesure(QFont const& f) const {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    return QFontMetrics(f, &image);
  }
  QFontMetrics Mesure() const { return Mesure(police); }

  // The smallest rectangle holding the pixels that are not white within the zone, in the
  // image's coordinates; a null rectangle when there are none.
  static QRect Encre(QImage const& image, QRect zone) {
    // Callers pass zones that run past the bottom edge, and pixel() must not be asked outside the
    // image. An empty intersection leaves the loops without a turn and the result null.
    zone &= image.rect();
    QRect encre;
    for (int y = zone.top(); y <= zone.bottom(); ++y) {
      for (int x = zone.left(); x <= zone.right(); ++x) {
        if (image.pixel(x, y) != qRgb(255, 255, 255)) {
          // Uniting with a null rectangle gives the other one, so the first inked pixel sets the
          // rectangle and (0, 0) is not drawn into it.
          encre |= QRect(x, y, 1, 1);
        }
      }
    }
    return encre;
  }
  // The same within the columns [gauche, droite] (to the right edge when droite is -1).
  static QRect Encre(QImage const& image, int gauche = 0, int droite = -1) {
    // A rectangle built from two points includes both corners, hence the last column and row at
    // width - 1 and height - 1.
    return Encre(image, QRect(QPoint(gauche, 0), QPoint(droite < 0 ? image.width() - 1 : droite, image.height() - 1)));
  }

  // Both bounds are included and must lie within the two images, which need the same height. An
  // empty range (droite < gauche) counts as equal.
  static bool ColonnesEgales(QImage const& a, QImage const& b, int gauche, int droite) {
    for (int y = 0; y < a.height(); ++y) {
      for (int x = gauche; x <= droite; ++x) {
        if (a.pixel(x, y) != b.pixel(x, y)) {
          return false;
        }
      }
    }
    return true;
  }

  QFont police;
  QFont italique;
  Qt::BGMode modeFond = Qt::TransparentMode;
};

TEST_F(TexteRiche, TexteVideNeDessineRien) {
  for (QString const texte : {"", " ", "  \t ", "<i></i>", "<span style=\" background-color:#ffff00;\"></span>"}) {
    // Encre counts each pixel that is not white, so a yellow strip left by the empty coloured span
    // would fail here as well as a stray glyph.
    EXPECT_TRUE(Encre(Dessine(texte)).isNull()) << texte.toStdString();
  }
}

TEST_F(TexteRiche, SourceAlignéeADroiteSousUneLigne) {
  QImage const image = Dessine("Abc", "Marc");
  int const h = Mesure().height();
  // The first line, then the source, its baseline one line lower less a pixel.
  QRect const texte = Encre(image, 0, kLargeur / 2);
  QRect const source = Encre(image, kLargeur / 2);
  ASSERT_FALSE(texte.isNull());
  ASSERT_FALSE(source.isNull());
  EXPECT_NEAR(source.bottom() - texte.bottom(), h - 1, kTolerance);
  QString const prefixee = kPrefixeSource + "Marc";
  QFontMetrics const mi = Mesure(italique);
  // The source's advance ends at the right edge, which gives the origin of its first character.
  // tightBoundingRect is relative to that origin, so adding the two gives the columns of the ink.
  int const debut = kLargeur - mi.horizontalAdvance(prefixee);
  EXPECT_NEAR(source.left(), debut + mi.tightBoundingRect(prefixee).left(), kTolerance);
  EXPECT_NEAR(source.right(), debut + mi.tightBoundingRect(prefixee).right(), kTolerance);
  EXPECT_GE(source.right(), kLargeur - 4);
}

TEST_F(TexteRiche, RetourALaLigneAvecLaSourceSurLaMemeLigne) {
  int const largeur = 200;
  QString const texte = "Heureux les doux car ils hériteront de la terre et de tout le reste encore";
  QImage const image = Dessine(texte, "Marc", largeur);
  int const h = Mesure().height();
  QFontMetrics const mi = Mesure(italique);
  int const s = mi.horizontalAdvance(kPrefixeSource + "Marc");
  // The first baseline is at h and its descenders reach about h + descent, so this row parts the
  // ink of the two lines.
  int const finPremiere = h + Mesure().descent();
  QRect const premiere = Encre(image, QRect(0, 0, largeur, finPremiere + 1));
  // The second line is split where the source's advance begins: the text's rest to the left, the
  // source to the right.
  QRect const reste = Encre(image, QRect(0, finPremiere + 1, largeur - s, kHauteur));
  QRect const source = Encre(image, QRect(largeur - s + 1, finPremiere + 1, s, kHauteur));
  ASSERT_FALSE(premiere.isNull());
  ASSERT_FALSE(reste.isNull());
  ASSERT_FALSE(source.isNull());
  EXPECT_LT(premiere.right(), largeur);
  // The rest and the source share the second baseline; nothing lies below it.
  EXPECT_NEAR(source.bottom() + 1, 2 * h, kTolerance + 1);
  EXPECT_NEAR(reste.bottom(), source.bottom(), kTolerance + 1);
  EXPECT_GE(source.right(), largeur - 4);
  EXPECT_LT(Encre(image).bottom(), 2 * h + Mesure().descent() + 1);
}

TEST_F(TexteRiche, SecondeLigneSansPlaceArreteLeTexte) {
  int const largeur = 120;
  QString const source = "Un nom de source bien trop long pour la ligne";
  // The premise of the test: the source alone is wider than the line, so nothing is left beside it
  // for the rest of the text.
  ASSERT_GT(Mesure(italique).horizontalAdvance(kPrefixeSource + source), largeur);
  QString const texte = "Heureux les doux car ils hériteront";
  // Once the wrap leaves no room, not even the passage's diamond is drawn.
  EXPECT_EQ(Dessine(texte + "<pn></pn> encore", source, largeur), Dessine(texte, source, largeur));
  // The counterpart: with no wrap the same empty passage does draw its diamond, so the equality
  // above is not due to a mark-up without effect.
  EXPECT_NE(Dessine("Heureux<pn></pn>", source, largeur), Dessine("Heureux", source, largeur));
}

TEST_F(TexteRiche, MotTropLargeCommenceLaSecondeLigne) {
  int const largeur = 80;
  QImage const image = Dessine("Anticonstitutionnellement", QString(), largeur);
  int const h = Mesure().height();
  QRect const encre = Encre(image);
  ASSERT_FALSE(encre.isNull());
  // The first line's ink would stand above its baseline h, so a top below h shows that the first
  // line stayed empty.
  EXPECT_GT(encre.top(), h);
  EXPECT_LE(encre.left(), 1);
  EXPECT_LT(encre.right(), largeur);
}

TEST_F(TexteRiche, ItaliqueSeulementLaOuIlEst) {
  QImage const riche = Dessine("a<i>b</i>c");
  QImage const simple = DessineSimple("abc");
  QFontMetrics const m = Mesure();
  int const a = m.horizontalAdvance("a");
  // Stops before the last column of the a, where the edge of the slanted b may already shade.
  EXPECT_TRUE(ColonnesEgales(riche, simple, 0, a - 2));
  EXPECT_FALSE(ColonnesEgales(riche, simple, a, a + m.horizontalAdvance("b") - 1));
  // No tag is drawn as text, and all stays on one line.
  EXPECT_LE(Encre(riche).right(), m.horizontalAdvance("abc") + 2);
  EXPECT_LT(Encre(riche).bottom(), m.height() + m.descent());
}

TEST_F(TexteRiche, PetitesCapitalesPlusBassesQueLesCapitales) {
  QRect const petites = Encre(Dessine("<s>AB</s>"));
  QRect const capitales = Encre(DessineSimple("AB"));
  ASSERT_FALSE(petites.isNull());
  // Rows grow downwards, so a larger top is a lower letter; the bottoms then show that both stand
  // on the same baseline.
  EXPECT_GT(petites.top(), capitales.top() + 1);
  EXPECT_NEAR(petites.bottom(), capitales.bottom(), kTolerance);
}

TEST_F(TexteRiche, IndiceDescendEtExposantMonte) {
  QFontMetrics const m = Mesure();
  QFont petite = police;
  petite.setPointSizeF(kPointsIndice);
  int const x = m.horizontalAdvance("x");
  // Negative, because the 8-point font is less high and rows grow downwards: heights of 13 and 16
  // would give -3, three rows up. The plain "x2" is the reference with no shift.
  int const montee = Mesure(petite).height() - m.height();
  struct {
    char const* texte;
    int decalage;
  } const cas[] = {{"x<sub>2</sub>", 2}, {"x<sup>2</sup>", montee}, {"x2", 0}};
  ASSERT_LT(montee, 0);
  for (auto const& c : cas) {
    QImage const image = Dessine(c.texte);
    // The columns x - 1 and x, where the edges of letter and digit may both shade, belong to
    // neither zone.
    QRect const lettre = Encre(image, 0, x - 2);
    QRect const chiffre = Encre(image, x + 1);
    ASSERT_FALSE(chiffre.isNull()) << c.texte;
    EXPECT_NEAR(chiffre.bottom() - lettre.bottom(), c.decalage, kTolerance) << c.texte;
  }
}

TEST_F(TexteRiche, FondColoreSousLeSpanSeulement) {
  QImage const image = Dessine("a<span style=\" background-color:#ffff00;\">bc</span>d");
  // The opaque background needed for the span must not stay set on the caller's painter.
  EXPECT_EQ(modeFond, Qt::TransparentMode);
  QFontMetrics const m = Mesure();
  int const debut = m.horizontalAdvance("a");
  int const fin = debut + m.horizontalAdvance("bc");
  int jaunes = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Only pure yellow counts; pixels blended with a glyph's edge are left out.
      if (image.pixel(x, y) == qRgb(255, 255, 0)) {
        ++jaunes;
        ASSERT_GE(x, debut);
        ASSERT_LT(x, fin);
      }
    }
  }
  // More than half of the box must be yellow, the letters covering the rest, so a thin strip would
  // not do.
  EXPECT_GT(jaunes, (fin - debut) * m.height() / 2);
}

TEST_F(TexteRiche, SpanSansCouleurLisibleLaisseLeFond) {
  for (QString const texte :
       {"a<span>bc</span>d", "a<span style=\" background-color:#zzzzzz;\">bc</span>d", "a<span style=\"x\">bc"}) {
    QImage const image = Dessine(texte);
    EXPECT_EQ(modeFond, Qt::TransparentMode) << texte.toStdString();
    // Dark grey text on white: nothing darker than the pen.
    bool sombre = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Dark grey has a grey value of 128, so 125 or less counts as darker; a background filled
        // in black would give 0.
        sombre = sombre || qGray(image.pixel(x, y)) < qGray(QColor(Qt::darkGray).rgb()) - 2;
      }
    }
    EXPECT_FALSE(sombre) << texte.toStdString();
  }
}

TEST_F(TexteRiche, PassageMarqueFinitParUnLosange) {
  QFontMetrics const m = Mesure();
  QFont sept = police;
  sept.setPointSize(7);
  QString const fin = QStringLiteral("  \u25c6");
  QFontMetrics const m7 = Mesure(sept);
  QRect const encre = Encre(Dessine("<pn>a</pn>"));
  int const a = m.horizontalAdvance("a");
  // The spaces take the advance of the whole ending less that of the diamond; the ink then ends at
  // the diamond's own right edge, not at its advance.
  EXPECT_NEAR(encre.right(),
              a + m7.horizontalAdvance(fin) - m7.horizontalAdvance(QStringLiteral("\u25c6")) +
                  m7.tightBoundingRect(QStringLiteral("\u25c6")).right(),
              kTolerance);
  // What follows starts after the diamond.
  QRect const suite = Encre(Dessine("<pn>a</pn>x"), a + m7.horizontalAdvance(fin));
  EXPECT_FALSE(suite.isNull());
  // <m> in the passage: italic small capitals one point larger, unlike <m> outside it.
  QImage const dedans = Dessine("<pn><m>ab</m></pn>");
  QImage const dehors = Dessine("<m>ab</m>");
  EXPECT_FALSE(ColonnesEgales(dedans, dehors, 0, m.horizontalAdvance("ab")));
}

TEST_F(TexteRiche, ChevronSansFermetureDessineCommeTexte) {
  EXPECT_EQ(Encre(Dessine("a < b")), Encre(DessineSimple("a < b")));
  // The first chevron meets another one before any closing one, so "<b" is text and only <i> is a
  // tag. Taken as one tag, "<b<i>" would swallow the b and shorten the line.
  EXPECT_EQ(Encre(Dessine("a<b<i>c</i>")).left(), Encre(DessineSimple("a<b")).left());
  EXPECT_GE(Encre(Dessine("a<b<i>c</i>")).right(), Encre(DessineSimple("a<b")).right());
}

TEST_F(TexteRiche, FermetureSansOuvertureRevientALaPoliceDeBase) {
  // The empty <i></i> parts b and c in the second text just as the stray </sup> does in the first,
  // so both are drawn in the same pieces.
  EXPECT_EQ(Dessine("<sub>a</sub></i>b</sup>c"), Dessine("<sub>a</sub>b<i></i>c"));
}

TEST_F(TexteRiche, SegmentCoupeA200Caracteres) {
  int const largeur = 3000;
  QFontMetrics const m = Mesure();
  QImage const image = Dessine(QString(250, 'i'), QString(), largeur);
  int const attendu = m.horizontalAdvance(QString(200, 'i'));
  // All 250 letters would fit on the line, so the missing 50 are due to the cut and not to a wrap.
  ASSERT_LT(m.horizontalAdvance(QString(250, 'i')), largeur);
  // The last letter drawn starts one advance before the end of the 200, and its ink ends at its
  // own right edge.
  EXPECT_NEAR(Encre(image).right(), attendu - m.horizontalAdvance('i') + m.tightBoundingRect("i").right(), 2);
}

}  // namespace
