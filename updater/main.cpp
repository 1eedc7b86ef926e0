// Entry of tarnel: generates an update with -g and a description file, or
// applies an update file.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "GenerateurMiseAJour.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "-g") == 0) {
    auto* application = new QCoreApplication(argc, argv);
    QStringList const arguments = QCoreApplication::arguments();
    GenerateurMiseAJour::CreeGenerateurMiseAJour(arguments.at(2), nullptr);
    GenerateurMiseAJour::Instance()->LanceGeneration();
    int const statut = QCoreApplication::exec();
    delete application;
    return statut;
  }
  std::fprintf(stderr, "usage: %s -g description.ini | %s update-file\n", argv[0], argv[0]);
  return 1;
}
