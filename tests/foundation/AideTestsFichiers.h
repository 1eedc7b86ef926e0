// Helpers of the file and folder tests: the shared file helpers, and setting an
// environment variable for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

#include "OutilsFichiersTest.h"

// Sets the variable (a null value unsets it) and puts back the earlier state at the end.
class VariableTemporaire {
public:
  VariableTemporaire(char const* nom, QByteArray const& valeur)
      : nom(nom), ancienne(qgetenv(nom)), existait(qEnvironmentVariableIsSet(nom)) {
    Mets(valeur, !valeur.isNull());
  }
  ~VariableTemporaire() { Mets(ancienne, existait); }
  VariableTemporaire(VariableTemporaire const&) = delete;
  VariableTemporaire& operator=(VariableTemporaire const&) = delete;

private:
  void Mets(QByteArray const& valeur, bool presente) {
    if (presente)
      qputenv(nom, valeur);
    else
      qunsetenv(nom);
  }

  char const* nom;
  QByteArray ancienne;
  bool existait;
};
