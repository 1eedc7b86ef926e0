// RoutinesGeneralesQtGui: the widget half of the general Qt routines.
#include "RoutinesGeneralesQtGui.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <functional>

#include "RoutinesGeneralesQt.h"

namespace RoutinesGeneralesQt {

namespace {

constexpr int kDureeClicMs = 100;
constexpr unsigned int kPourcentageMax = 100;
constexpr double kCent = 100.0;
constexpr int kCanalMax = 255;
constexpr int kChiffresHexadecimauxCanal = 2;
constexpr int kBaseHexadecimale = 16;

bool EstRacineInvisible(QStandardItem const* item) {
  return item->model() != nullptr && item == item->model()->invisibleRootItem();
}

// Walks the subtree in the order, handing each item but the invisible root to visite.
void Parcours(QStandardItem* item, eTypeParcours ordre, std::function<void(QStandardItem*)> const& visite) {
  if (ordre != eParcoursPrefixe && ordre != eParcoursInfixe && ordre != eParcoursSuffixe) {
    return;
  }
  auto visiteItem = [&] {
    if (!EstRacineInvisible(item)) {
      visite(item);
    }
  };
  if (ordre == eParcoursPrefixe) {
    visiteItem();
  }
  // Only column 0 is descended. For A with children B and C the orders are A B C (prefix), B A C
  // (infix) and B C A (suffix).
  for (int ligne = 0; ligne < item->rowCount(); ++ligne) {
    if (QStandardItem* enfant = item->child(ligne, 0)) {
      Parcours(enfant, ordre, visite);
    }
    // Outside the test for a child, so that an empty first row does not lose the infix visit.
    if (ordre == eParcoursInfixe && ligne == 0) {
      visiteItem();
    }
  }
  // A leaf never enters the loop, so its infix visit happens here.
  if ((ordre == eParcoursInfixe && item->rowCount() == 0) || ordre == eParcoursSuffixe) {
    visiteItem();
  }
}

// The non-null items of the item's row, taken from its parent (the invisible root for a
// top-level item); an item outside any model and parent is its own row.
void AjouteLigneAuParcours(QStandardItem* item, QList<QList<QStandardItem*>>& parcours) {
  if (EstRacineInvisible(item)) {
    return;
  }
  QStandardItem* parent = item->parent();
  if (parent == nullptr && item->model() != nullptr) {
    parent = item->model()->invisibleRootItem();
  }
  if (parent == nullptr) {
    parcours.append({item});
    return;
  }
  QList<QStandardItem*> ligne;
  for (int colonne = 0; colonne < parent->columnCount(); ++colonne) {
    // Empty cells are skipped, so a list index need not be the column: three columns with the
    // middle one empty give two items.
    if (QStandardItem* cellule = parent->child(item->row(), colonne)) {
      ligne.append(cellule);
    }
  }
  parcours.append(ligne);
}

}  // namespace

QObject* TrouveComposant(QObject* parent, QString nom) {
  if (parent == nullptr) {
    return nullptr;
  }
  // Depth first: a child's whole subtree is searched before its next sibling, so a deep match can
  // win over a shallower one. The parent's own name is not tested.
  for (QObject* enfant : parent->children()) {
    if (enfant->objectName() == nom) {
      return enfant;
    }
    if (QObject* trouve = TrouveComposant(enfant, nom)) {
      return trouve;
    }
  }
  return nullptr;
}

void EnleveMargesDuLayout(QLayout* layout) {
  if (layout == nullptr) {
    return;
  }
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void AjusteTaillePoliceWidget(QWidget* widget, int increment) {
  if (widget == nullptr) {
    return;
  }
  QFont police = widget->font();
  // A font sized in pixels has no point size (-1).
  if (police.pointSize() <= 0 && police.pixelSize() > 0) {
    police.setPixelSize(std::max(1, police.pixelSize() + increment));
  } else {
    // At least 1, since Qt rejects sizes of zero or less: 9 points with an increment of -12 gives
    // 1.
    police.setPointSize(std::max(1, police.pointSize() + increment));
  }
  widget->setFont(police);
}

void MetsTaillePoliceWidget(QWidget* widget, unsigned int taillePoints) {
  if (widget == nullptr) {
    return;
  }
  QFont police = widget->font();
  police.setPointSize(static_cast<int>(taillePoints));
  widget->setFont(police);
}

void SimuleClicSurBouton(QAbstractButton* bouton, bool anime) {
  if (bouton == nullptr || !bouton->isEnabled()) {
    return;
  }
  if (anime) {
    // Qt's animated click lasts 100 ms.
    bouton->animateClick();
    return;
  }
  bouton->setDown(true);
  bouton->repaint();
  FaisDodo(kDureeClicMs);
  bouton->setDown(false);
  bouton->repaint();
}

QString CouleurVersHtml(QColor const& couleur) {
  // Each channel is padded to two digits, so (255, 10, 0) gives #ff0a00; alpha is dropped.
  return QString("#%1%2%3")
      .arg(couleur.red(), kChiffresHexadecimauxCanal, kBaseHexadecimale, QChar('0'))
      .arg(couleur.green(), kChiffresHexadecimauxCanal, kBaseHexadecimale, QChar('0'))
      .arg(couleur.blue(), kChiffresHexadecimauxCanal, kBaseHexadecimale, QChar('0'));
}

QColor MelangeCouleurs(QColor const& premiere, QColor const& seconde) {
  return QColor((premiere.red() + seconde.red()) / 2, (premiere.green() + seconde.green()) / 2,
                (premiere.blue() + seconde.blue()) / 2, (premiere.alpha() + seconde.alpha()) / 2);
}

QColor PlusPale(QColor couleur, unsigned int pourcentage) {
  double const p = std::min(pourcentage, kPourcentageMax);
  // Adds that share of the distance to 255, fraction cut off: 100 at 50 percent gives 100 + 77 =
  // 177, and 100 percent gives 255.
  auto eclaircis = [p](int c) { return c + static_cast<int>((kCanalMax - c) * p / kCent); };
  return QColor(eclaircis(couleur.red()), eclaircis(couleur.green()), eclaircis(couleur.blue()), couleur.alpha());
}

QColor PlusFonce(QColor couleur, unsigned int pourcentage) {
  // In double precision throughout: a large percentage would overflow an int.
  auto fonce = [pourcentage](int c) { return c - std::trunc(static_cast<double>(c) * pourcentage / kCent); };
  double const rouge = fonce(couleur.red());
  double const vert = fonce(couleur.green());
  double const bleu = fonce(couleur.blue());
  // Above 100 percent a channel can fall below 0, and the result is then an invalid colour: 200 at
  // 150 percent gives -100. At 25 percent it gives 150.
  if (rouge < 0 || vert < 0 || bleu < 0) {
    return QColor();
  }
  return QColor(static_cast<int>(rouge), static_cast<int>(vert), static_cast<int>(bleu), couleur.alpha());
}

bool ParcoursLesDossiers(QWidget* parent, UniChaine& dossier, UniChaine titre) {
  QString const choisi = QFileDialog::getExistingDirectory(parent, titre, dossier, QFileDialog::ShowDirsOnly);
  // Cancelling gives an empty path; dossier then keeps the starting folder.
  if (choisi.isEmpty()) {
    return false;
  }
  dossier = QDir::toNativeSeparators(choisi);
  return true;
}

QIcon DonneIconElevationSysteme() {
  return QIcon();
}

void DessineUniChaineFormatee(UniChaineFormatee const&, QPainter& painter, QRect const&, Qt::AlignmentFlag,
                              Qt::TextElideMode) {
  painter.save();
  painter.restore();
}

unsigned long EnumereFenMonApplication(QSet<unsigned long>* fenetres) {
  if (fenetres == nullptr) {
    return 0;
  }
  unsigned long premiere = 0;
  for (QWidget* widget : QApplication::allWidgets()) {
    // internalWinId, unlike winId, does not turn an alien widget into a native one; an alien
    // widget has no window of its own (0).
    auto const fenetre = static_cast<unsigned long>(widget->internalWinId());
    if (!widget->isVisible() || fenetre == 0) {
      continue;
    }
    // Handles join whatever the set already holds; premiere keeps the first one met in this walk.
    fenetres->insert(fenetre);
    if (premiere == 0) {
      premiere = fenetre;
    }
  }
  return premiere;
}

void DonneParcours(QStandardItem* item, eTypeParcours ordre, QList<QStandardItem*>& parcours) {
  if (item == nullptr) {
    return;
  }
  // Starting at a model's invisible root lists the whole model, with the root itself left out.
  Parcours(item, ordre, [&parcours](QStandardItem* visite) { parcours.append(visite); });
}

void DonneParcours(QStandardItem* item, eTypeParcours ordre, QList<QList<QStandardItem*>>& parcours) {
  if (item == nullptr) {
    return;
  }
  Parcours(item, ordre, [&parcours](QStandardItem* visite) { AjouteLigneAuParcours(visite, parcours); });
}

}  // namespace RoutinesGeneralesQt
