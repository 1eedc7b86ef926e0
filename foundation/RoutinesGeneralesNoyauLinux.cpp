/*
 * Composition goes through QString, and the input pointer must not be null.
 */
#include "RoutinesGeneralesNoyauLinux.h"

UniChaine RoutinesGeneralesQt::NormaliseUniChaine(UniChaine const* texte) {
  return UniChaine(QString(*texte).normalized(QString::NormalizationForm_C));
}
