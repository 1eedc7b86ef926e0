// The foundation library's exceptions: each carries a short French message and an explanation,
// fixed by its constructor, and is thrown and copied by value.
#pragma once

#include <QDBusError>
#include <QString>

#include <cstdint>

#include "UniChaine.h"

namespace ulx::exceptions {

class Exception {
 public:
  Exception(UniChaine const& message, UniChaine const& explication);
  virtual ~Exception() = default;

  UniChaine Message() const;
  UniChaine Explication() const;
  // The message, " : " and the explanation, the separator also when the explanation is empty.
  UniChaine MessageComplet() const;

 private:
  UniChaine message;
  UniChaine explication;
};

class TableNonValide : public Exception {
 public:
  explicit TableNonValide(UniChaine const& explication);
};

class ErreurDeserialisation : public Exception {
 public:
  explicit ErreurDeserialisation(UniChaine const& explication);
};

class OuvertureEchouee : public Exception {
 public:
  explicit OuvertureEchouee(UniChaine const& explication);
};

class ValeurIndefinieIterateur : public Exception {
 public:
  ValeurIndefinieIterateur();
};

class LiberationObjetImpossible : public Exception {
 public:
  LiberationObjetImpossible();
};

class IndexHorsBorne : public Exception {
 public:
  IndexHorsBorne(unsigned long index, unsigned long min, unsigned long max);
};

class OperationInvalide : public Exception {
 public:
  OperationInvalide();
};

class PointeurInvalide : public Exception {
 public:
  PointeurInvalide();
};

class ExceptionX11 : public Exception {
 public:
  explicit ExceptionX11(unsigned long fenetre);
};

class ExceptionDBus : public Exception {
 public:
  enum eTypeException : std::int32_t { kEnregistrementObjet = 0, kEnregistrementService = 1 };

  ExceptionDBus(eTypeException type, QString nom, QDBusError erreur);

  eTypeException DonneType() const { return type; }
  QString DonneNom() const { return nom; }
  QDBusError DonneErreur() const { return erreur; }

 private:
  eTypeException type;
  QString nom;
  QDBusError erreur;
};

// Base of the product module's exceptions.
class ExceptionModuleCalvoria : public Exception {
 public:
  ExceptionModuleCalvoria();

 protected:
  ExceptionModuleCalvoria(UniChaine const& message, UniChaine const& explication);
};

class ExceptionApiDBus : public ExceptionModuleCalvoria {
 public:
  ExceptionApiDBus(QString const& texte, int code);
};

// Throws IndexHorsBorne(index, min, max) by value.
[[noreturn]] void LanceIndexHorsBorne(unsigned long index, unsigned long min, unsigned long max);

}  // namespace ulx::exceptions
