// Shows one alert, as the program would, and prints its answer ("reponse=N") on standard
// output; the window tests drive it through the X server.
//
// AfficheAlerte [--application | --application-sans-fenetre] [--type N] [--message M]
//   [--explication E] [--titre T] [--boutons B --defaut D --echappement E]
//   [--stockage FICHIER.ini --guid G]
// Without --application the alert run makes the application object itself; with
// --boutons the eleven-argument form is used, else the two-argument one; with --stockage
// the do-not-show-again store of that file answers. Types 5 and 7 keep the event loop
// running until the transient alert has ended, or for ever for the busy dialog.
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DAlerte.h"
#include "DAlerteEphemere.h"
#include "StockageReponse.h"

namespace {

int LisNombre(QString const& texte) {
  return static_cast<int>(std::strtol(texte.toLatin1().constData(), nullptr, 0));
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
  } else if (avecApplication) {
    application = std::make_unique<QApplication>(argc, argv);
  }

  DAlerteInfo info(static_cast<DAlerteInfo::eTypeDialogue>(LisNombre(options.value("--type", "2"))),
                   options.value("--message"), options.value("--explication"), options.value("--titre"));
  int reponse = 0;
  if (options.contains("--stockage")) {
    StockageReponse::Initialise(DDialogue::kStockeurNePlusMAviser, options.value("--stockage"), QSettings::IniFormat);
    reponse =
        DAlerteRappel(nullptr, info, DDialogue::kStockeurNePlusMAviser, options.value("--guid"),
                      LisNombre(options.value("--boutons", "1")),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--defaut", "1"))),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--echappement", "1"))), kUniChaineNulle,
                      kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, nullptr);
  } else if (options.contains("--boutons")) {
    reponse = DAlerte(nullptr, info, LisNombre(options.value("--boutons")),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--defaut", "0"))),
                      static_cast<DDialogue::eBoutons>(LisNombre(options.value("--echappement", "0"))), kUniChaineNulle,
                      kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, kUniChaineNulle, nullptr);
  } else {
    reponse = DAlerte(nullptr, info);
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
