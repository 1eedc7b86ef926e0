// A program that carries a self-contained update in its own file. With "ecris" and a
// control, a data and an output path it writes one from itself; otherwise it parses the
// blocks of its own file and prints what it read.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "ControleurMiseAJour.h"

namespace {

void Ecris(QString const& ligne) {
  std::fputs((ligne + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList const arguments = QCoreApplication::arguments();
  ControleurMiseAJour* controleur = ControleurMiseAJour::Instance();
  if (arguments.size() == 5 && arguments[1] == QLatin1String("ecris")) {
    controleur->cheminControle = UniChaine(arguments[2]);
    controleur->cheminDonnees = UniChaine(arguments[3]);
    controleur->cheminMiseAJour = UniChaine(arguments[4]);
    controleur->CreeFichierMiseAJour();
    return 0;
  }
  // Buffers that a caller stored; a length of 0 must pass them over.
  controleur->tamponControle = QByteArray("inutilise");
  controleur->tamponDonnees = QByteArray("inutilise");
  bool const controleNul = arguments.size() > 1 && arguments[1] == QLatin1String("controle-nul");
  bool const lu = controleNul ? controleur->LisDonnees(0, 9) : controleur->LisDonnees(9, 0);
  Ecris(QStringLiteral("resultat=%1").arg(lu));
  Ecris(QStringLiteral("description=") + QString(controleur->description));
  Ecris(QStringLiteral("controle=%1").arg(controleur->tamponControle.size()));
  Ecris(QStringLiteral("donnees=%1").arg(controleur->tamponDonnees.size()));
  for (ControleurMiseAJour::Action const& action : controleur->actions) {
    Ecris(QStringLiteral("action=%1;%2;%3;%4")
              .arg(action.type)
              .arg(QString(action.nom))
              .arg(action.taillePatch)
              .arg(action.positionPatch));
  }
  return 0;
}
