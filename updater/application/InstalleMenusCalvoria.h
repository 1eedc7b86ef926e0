// The product's desktop integration, refreshed before the swap: merged menu files removed,
// desktop entries written from the product's templates, icons installed, menus rebuilt.
#pragma once

#include <QString>

#include "UniChaine.h"

namespace FichiersMenu {
// Folder below the product folder that holds the templates and the icons.
inline QString const kSousDossierMenu = QStringLiteral("Donnees/Menu");
// Merged menu files, removed.
inline QString const kNomFichierMenuRV = QStringLiteral("Quenor-CalvoriaRV.menu");
inline QString const kNomFichierMenu = QStringLiteral("Quenor-Calvoria8.menu");
// Desktop entries of the product's earlier layouts; not used here.
inline QString const kNomFichierCalvoria = QStringLiteral("Quenor-Calvoria8.desktop");
inline QString const kNomFichierLisezMoi = QStringLiteral("Quenor-LisezMoi.desktop");
inline QString const kNomFichierLisezMoiLogiciels = QStringLiteral("Quenor-UtilisationAvecVosLogiciels.desktop");
inline QString const kNomFichierBrelune = QStringLiteral("Quenor-Brelune.desktop");
// Icon name given to xdg-icon-resource.
inline QString const kNomIcones = QStringLiteral("Quenor-Calvoria8");
// Templates and desktop entries of the program and of its documentation.
inline QString const kNomFichierCalvoriaBinaire = QStringLiteral("Quenor-Calvoria8-Binaire.desktop");
inline QString const kNomFichierCalvoriaDocumentation = QStringLiteral("Quenor-Calvoria8-Documentation.desktop");
}  // namespace FichiersMenu

// InstalleMenusCalvoria(produit, produit).
bool InstalleMenusCalvoria(UniChaine produit);
// The entries and icons refer to the folder cible; the templates come from source's menu
// folder, the icons from cible's. False when rm or xdg-icon-resource is not found; the
// commands' outcomes are not read.
bool InstalleMenusCalvoria(UniChaine cible, UniChaine source);
// The same from the product folder's descriptor, whose path is cible.
bool InstalleMenusCalvoria(UniChaine cible, int produit);
// The templates are read below the folder modeles, the icons below the folder icones, as
// regular files that a link may reach only inside that folder: a template that is not reads
// as empty, an icon that is not is left out. Each icon is copied into a folder of the
// process's own (mode 0700) and handed to xdg-icon-resource from there.
bool InstalleMenusCalvoria(UniChaine cible, int modeles, int icones);
