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
// folder. False when rm or xdg-icon-resource is not found; the commands' outcomes are not read.
// A template or an icon is used only when it is a regular file inside its folder, links
// resolved: a template that is not reads as empty, an icon that is not is left out.
bool InstalleMenusCalvoria(UniChaine cible, UniChaine source);
