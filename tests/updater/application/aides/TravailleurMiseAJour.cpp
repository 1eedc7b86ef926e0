// Applies an update to a product folder with the real worker thread and tells each step on
// its standard output ("copie", "actions", "fichier" per action, "en place" once the update
// has the product's name and the old version's removal begins, "fin" and the result), so
// that a test can end it at chosen points: TravailleurMiseAJour CONTROLE DONNEES PRODUIT.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include <cstring>

#include "ApplicateurMiseAJourThreadTraitement.h"
#include "ControleurMiseAJour.h"
#include "FormatMiseAJour.h"
#include "TraitementsCommun.h"

namespace {

// The status when the blocks are refused or the arguments are wrong.
constexpr int kStatutRefus = 100;

void Dis(char const* etape) {
  ssize_t const ecrit = ::write(STDOUT_FILENO, etape, std::strlen(etape));
  static_cast<void>(ecrit);
}

QByteArray Lis(char const* chemin) {
  QFile fichier(QString::fromUtf8(chemin));
  return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 4) {
    return kStatutRefus;
  }
  QByteArray const controle = Lis(argv[1]);
  ControleurMiseAJour* const controleur = ControleurMiseAJour::Instance();
  if (controle.size() < FormatMiseAJour::kTailleLongueurControle ||
      !controleur->LisBlocs(FormatMiseAJour::DonneCorpsControle(controle), Lis(argv[2]))) {
    return kStatutRefus;
  }
  TraitementsCommun* const dossiers = TraitementsCommun::Instance();
  dossiers->repertoireCalvoria = UniChaine(QString::fromUtf8(argv[3]));
  dossiers->CalculeLesRepertoires();

  ApplicateurMiseAJourThreadTraitement travail(controleur, nullptr);
  QObject::connect(
      &travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementMiseAJour, &travail,
      [](int) { Dis("actions\n"); }, Qt::DirectConnection);
  QObject::connect(
      &travail, &ApplicateurMiseAJourThreadTraitement::SignalDebuteTraitementFichier, &travail,
      [](QString const&, int) { Dis("fichier\n"); }, Qt::DirectConnection);
  QObject::connect(
      &travail, &ApplicateurMiseAJourThreadTraitement::SignalMiseAJourEnPlace, &travail, [] { Dis("en place\n"); },
      Qt::DirectConnection);
  Dis("copie\n");
  travail.start();
  travail.wait();
  Dis(travail.DonneCodeResultat() == kResultatReussi ? "fin 0\n" : "fin echec\n");
  return travail.DonneCodeResultat();
}
