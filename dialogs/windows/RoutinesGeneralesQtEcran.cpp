// RoutinesGeneralesQtEcran: rectangles and windows kept inside their screen's available
// area.
#include "RoutinesGeneralesQtEcran.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace RoutinesGeneralesQt {

namespace {

constexpr int kMarge = 5;
// The raised placement lifts a centred window by 3/14 of the available height.
constexpr double kFacteurElevation = -0.21428571428571427;

int DonneMarge(bool avecMarge) {
  return avecMarge ? kMarge : 0;
}

QRect DisponibleSelonEcran(QScreen const* ecran) {
  if (ecran == nullptr) {
    ecran = QGuiApplication::primaryScreen();
  }
  return ecran == nullptr ? QRect() : ecran->availableGeometry();
}

// The screen of a point: the one that holds it, else the primary one.
QRect DisponibleSelonPoint(QPoint const& point) {
  return DisponibleSelonEcran(QGuiApplication::screenAt(point));
}

// The screen of a rectangle: the one that it overlaps most, else the primary one.
QRect DisponibleSelonRectangle(QRect const& rectangle) {
  QScreen const* meilleur = nullptr;
  long long meilleureAire = 0;
  for (QScreen const* ecran : QGuiApplication::screens()) {
    QRect commun = ecran->geometry().intersected(rectangle);
    long long aire = static_cast<long long>(commun.width()) * commun.height();
    if (!commun.isEmpty() && aire > meilleureAire) {
      meilleur = ecran;
      meilleureAire = aire;
    }
  }
  return DisponibleSelonEcran(meilleur);
}

// The window's frame rectangle at its position; the window is moved only when the routine
// changed it.
template <typename Routine>
void AppliqueAuCadre(QWidget& fenetre, Routine routine) {
  QRect avant(fenetre.pos(), fenetre.frameGeometry().size());
  QRect apres = avant;
  routine(apres);
  if (apres != avant) {
    fenetre.move(apres.topLeft());
  }
}

}  // namespace

void AjusteDansEcran(QRect& rectangle, bool avecMarge) {
  int m = DonneMarge(avecMarge);
  QRect a = DisponibleSelonPoint(rectangle.topLeft());
  if (rectangle.right() > a.right() - m) {
    rectangle.translate(a.right() - m - rectangle.right(), 0);
  }
  if (rectangle.left() < a.left() + m) {
    rectangle.translate(a.left() + m - rectangle.left(), 0);
  }
  if (rectangle.bottom() > a.bottom() - m) {
    rectangle.translate(0, a.bottom() - m - rectangle.bottom());
  }
  if (rectangle.top() < a.top() + m) {
    rectangle.translate(0, a.top() + m - rectangle.top());
  }
}

void AjusteDansEcran(QWidget& fenetre, bool avecMarge) {
  AppliqueAuCadre(fenetre, [avecMarge](QRect& r) { AjusteDansEcran(r, avecMarge); });
}

void CentreDansEcranActif(QRect& rectangle, bool eleve) {
  QRect a = DisponibleSelonPoint(QCursor::pos());
  int x = a.left() + a.width() / 2 - rectangle.width() / 2;
  int y = a.top() + a.height() / 2 - rectangle.height() / 2;
  if (eleve) {
    y = static_cast<int>(y + a.height() * kFacteurElevation);
  }
  rectangle.moveTo(x, y);
}

void CentreDansEcranActif(QWidget& fenetre, bool eleve) {
  AppliqueAuCadre(fenetre, [eleve](QRect& r) { CentreDansEcranActif(r, eleve); });
}

int TrouveHauteurMaxSelonPositionDansEcran(QRect rectangle, bool avecMarge) {
  int m = DonneMarge(avecMarge);
  QRect a = DisponibleSelonRectangle(rectangle);
  int dessous = (a.bottom() - m) - rectangle.bottom();
  int dessus = rectangle.top() - (a.top() + m);
  if (dessous >= dessus) {
    return rectangle.height();
  }
  return rectangle.bottom() + dessous - dessus;
}

}  // namespace RoutinesGeneralesQt
