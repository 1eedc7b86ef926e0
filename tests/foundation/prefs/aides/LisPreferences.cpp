// Prints the values that a new process reads from a preference file, one line per key:
// LisPreferences FILE direct|cache KEY... gives TYPE=VALUE, list elements joined by "|".
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include <cstring>

#include "PrefsGeneralesQt.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    return 2;
  }
  bool const cache = std::strcmp(argv[2], "cache") == 0;
  PrefsGeneralesQt prefs(UniChaine(QString::fromUtf8(argv[1])),
                         cache ? PrefsGeneralesQt::kPrefsGenCache : PrefsGeneralesQt::kPrefsGenDirect,
                         PrefsGeneralesQt::kPrefsGenLecture, QSettings::NativeFormat);
  prefs.Lis();
  QTextStream sortie(stdout);
  for (int i = 3; i < argc; ++i) {
    QVariant const valeur = prefs.Donne(UniChaine(QString::fromUtf8(argv[i])), QVariant());
    QString const texte =
        valeur.typeId() == QMetaType::QStringList ? valeur.toStringList().join(QLatin1Char('|')) : valeur.toString();
    sortie << (valeur.isValid() ? valeur.typeName() : "Invalid") << '=' << texte << '\n';
  }
  return 0;
}
