// ModeApplication: the GUI preparation of the applying mode, and its start as root or its
// restart through a front-end.
#include "ModeApplication.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTranslator>

#include "ApplicateurMiseAJour.h"
#include "DAlerte.h"
#include "DAlerteInfo.h"
#include "RoutinesGeneralesGuiLinux.h"

namespace {

QString const kCheminIcone = QStringLiteral(":/Images/calvoria_32x32.png");
constexpr int kStatutRefus = 1;
constexpr int kStatutRelance = 0;
// The entries of the argument list that name an update file: the program, then the file.
constexpr int kEntreesAvecFichier = 2;

}  // namespace

namespace ModeApplication {

void PrepareInterface(QString const& cheminTraduction) {
  auto* const traduction = new QTranslator(QCoreApplication::instance());
  if (traduction->load(cheminTraduction)) {
    QCoreApplication::installTranslator(traduction);
  } else {
    delete traduction;
    DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueAttention,
                                 QCoreApplication::translate(
                                     "QObject", "Impossible de charger le fichier de traduction pour les dialogues."),
                                 UniChaine(), UniChaine()));
  }
  // The windows of an update follow one another: none of them ends the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(QIcon(kCheminIcone));
}

int ExecuteEnRoot(QStringList const& arguments) {
  if (arguments.size() < kEntreesAvecFichier) {
    return kStatutRefus;
  }
  // Never deleted: it ends with the process.
  new ApplicateurMiseAJour(QFileInfo(arguments.at(1)).absoluteFilePath(), nullptr);
  return QCoreApplication::exec();
}

int RelanceEnRoot(QStringList const& arguments) {
  if (arguments.size() < kEntreesAvecFichier) {
    return kStatutRefus;
  }
  int const enfant = RoutinesGeneralesGuiLinux::ExecuteCommandeEnRoot(QCoreApplication::applicationFilePath(),
                                                                      {QFileInfo(arguments.at(1)).absoluteFilePath()});
  // A child that could not be created (-1) has handed nothing over either.
  if (enfant > 0) {
    return kStatutRelance;
  }
  DAlerte(nullptr, DAlerteInfo(DAlerteInfo::kDialogueAlerte,
                               QStringLiteral("Vous ne possédez pas les permissions requises à l'installation de "
                                              "Calvoria. L'installateur de Calvoria doit être lancé par l'utilisateur "
                                              "« root »."),
                               UniChaine(), UniChaine()));
  return kStatutRefus;
}

}  // namespace ModeApplication
