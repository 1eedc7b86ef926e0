// The entry points through which every alert of the system is raised; each answers the
// value of the pressed button (DDialogue::eBoutons), 0 when no box was shown.
#pragma once

#include <QWidget>

#include "DAlerteInfo.h"
#include "DDialogue.h"
#include "UniChaine.h"

// One Ok button, default and escape; no store, no receiver.
int DAlerte(QWidget* parent, DAlerteInfo const& info);
int DAlerte(QWidget* parent, DAlerteInfo const& info, int boutons, DDialogue::eBoutons defaut,
            DDialogue::eBoutons echappement, UniChaine const& libelle1, UniChaine const& libelle2,
            UniChaine const& libelle3, UniChaine const& libelle4, UniChaine const& libelle5,
            DDialogue::DAlerteReceveur const* receveur);
// Five empty labels.
int DAlerte(QWidget* parent, DAlerteInfo const& info, int boutons, DDialogue::eBoutons defaut,
            DDialogue::eBoutons echappement, DDialogue::DAlerteReceveur const* receveur);
// The GUID names the remembered answer in the store of that kind.
int DAlerteRappel(QWidget* parent, DAlerteInfo const& info, DDialogue::eTypStockeur typeStockeur, UniChaine guid,
                  int boutons, DDialogue::eBoutons defaut, DDialogue::eBoutons echappement, UniChaine const& libelle1,
                  UniChaine const& libelle2, UniChaine const& libelle3, UniChaine const& libelle4,
                  UniChaine const& libelle5, DDialogue::DAlerteReceveur const* receveur);
// As the two-argument DAlerte; the explanation carries the error codes.
int DAlerteErreur(QWidget* parent, DAlerteInfoErreur const& info);
// Forgets every remembered answer of the store of that kind; shows nothing.
void DAlerteOublieToutesLesReponses(DDialogue::eTypStockeur typeStockeur);
// Centring an alert on a native window: no effect on this platform.
void DAlerteCentrageNatif(unsigned long fenetre, DAlerteInfo const& info);
