// Shows one alert, as the program would, and prints its answer ("reponse=N") on standard
// output; the window tests drive it through the X server.
//
// AfficheAlerte [--application | --application-sans-fenetre] [--type N] [--message M]
//   [--explication E] [--titre T] [--boutons B --defaut D --echappement E]
//   [--stockage FICHIER.ini --guid G] [--parent X,Y,LARGEUR,HAUTEUR]
// Without --application the alert run makes the application object itself; with
// --boutons the eleven-argument form is used, else the two-argument one; with --stockage
// the do-not-show-again store of that file answers; with --parent the alert's parent is a
// window titled "Fenêtre de Calvoria" of that geometry, shown first. Types 5 and 7 keep the event loop
// running until the transient alert has ended, or for ever for the busy dialog.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DAlerte.h"
#include "DAlerteEphemere.h"
#include "StockageReponse.h"

namespace {

constexpr int kDelaiParentMs = 10000;

int LisNombre(QString const& texte) {
  return static_cast<int>(std::strtol(texte.toLatin1().constData(), nullptr, 0));
}

// The parent window, shown and framed by the window manager before the alert is raised, so
// that the alert is centred on its final frame.
std::unique_ptr<QWidget> CreeParent(QString const& geometrie) {
  QStringList const valeurs = geometrie.split(',');
  auto parent = std::make_unique<QWidget>();
  parent->setWindowTitle(QString::fromUtf8("Fenêtre de Calvoria"));
  parent->setGeometry(QRect(LisNombre(valeurs.value(0)), LisNombre(valeurs.value(1)), LisNombre(valeurs.value(2)),
                            LisNombre(valeurs.value(3))));
  parent->show();
  QDeadlineTimer delai(kDelaiParentMs);
  while ((!parent->windowHandle()->isExposed() || parent->frameGeometry() == parent->geometry()) &&
         !delai.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return parent;
}

}  // namespace

int main(int argc, char** argv) {
  QMap<QString, QString> options;
  bool avecApplication = false;
  bool sansFenetre = false;
  for (int i = 1; i < argc; ++i) {
    QString nom = QString::fromUtf8(argv[i]);
    if (nom == "--application") {
      avecApplication = true;
    } else if (nom == "--application-sans-fenetre") {
      sansFenetre = true;
    } else if (i + 1 < argc) {
      options[nom] = QString::fromUtf8(argv[++i]);
    }
  }
  std::unique_ptr<QCoreApplication> application;
  if (sansFenetre) {
    application = std::make_unique<QCoreApplication>(argc, argv);
  } else if (avecApplication || options.contains("--parent")) {
    application = std::make_unique<QApplication>(argc, argv);
  }
  std::unique_ptr<QWidget> parent;
  if (options.contains("--parent")) {
    parent = CreeParent(options.value("--parent"));
  }

  DAlerteInfo info(static_cast<DAlerteInfo::eTypeDialogue>(LisNombre(options.value("--type", "2"))),
                   options.value("--message"), options.value("--explication"), options.value("--titre"));
  int reponse = 0;
  if (options.contains("--stockage")) {
    StockageReponse::Initialise(DDialogue::kStockeurNePlusMAviser, options.value("--stockage"), QSettings::IniFormat);
    reponse =
        DAlerteRappel(parent.get(), info, DDialogue::kStockeurNePlusMAviser, options.value("--guid"),
                      LisNombre(options.value("--boutons", "1")),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--defaut", "1"))),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--echappement", "1"))), kUniChaineNulle,
                      kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, nullptr);
  } else if (options.contains("--boutons")) {
    reponse = DAlerte(parent.get(), info, LisNombre(options.value("--boutons")),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--defaut", "0"))),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--echappement", "0"))), kUniChaineNulle,
                      kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, nullptr);
  } else {
    reponse = DAlerte(parent.get(), info);
  }
  std::printf("reponse=%d\n", reponse);
  std::fflush(stdout);

  if (info.DonneTypeDialogue() == DAlerteInfo::kDialogueAlerteFugitive && QCoreApplication::instance() != nullptr) {
    QTimer sondage;
    QObject::connect(&sondage, &QTimer::timeout, [] {
      if (DAlerteEphemere::DonneSingleton() == nullptr) {
        QCoreApplication::quit();
      }
    });
    sondage.start(10);
    QCoreApplication::exec();
  } else if (info.DonneTypeDialogue() == DAlerteInfo::kDialogueOccupay && QCoreApplication::instance() != nullptr) {
    QCoreApplication::exec();
  }
  return 0;
}
