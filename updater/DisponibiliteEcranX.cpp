#include "DisponibiliteEcranX.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <X11/Xlib.h>

namespace {

constexpr char kPlateformeX11[] = "xcb";
// Qt's own options that name the platform and, on X11, the display; each takes the
// argument that follows, also written with two dashes.
constexpr char kOptionPlateforme[] = "-platform";
constexpr char kOptionEcran[] = "-display";

// Qt tries each platform of a list separated by ";"; a name may carry its options after ":".
bool NommeSeulementX11(QByteArray const& plateformes) {
  for (QByteArray const& plateforme : plateformes.split(';')) {
    if (plateforme.split(':').constFirst() != kPlateformeX11) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool EstEcranXIndisponible(int argc, char const* const* argv) {
  QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
  QByteArray ecran;
  for (int i = 1; i + 1 < argc; ++i) {
    QByteArray option(argv[i]);
    if (option.startsWith("--")) {
      option.remove(0, 1);
    }
    if (option == kOptionPlateforme) {
      plateforme = argv[++i];
    } else if (option == kOptionEcran) {
      ecran = argv[++i];
    }
  }
  if (plateforme.isEmpty() ? !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : !NommeSeulementX11(plateforme)) {
    return false;
  }
  Display* const affichage = XOpenDisplay(ecran.isEmpty() ? nullptr : ecran.constData());
  if (affichage == nullptr) {
    return true;
  }
  XCloseDisplay(affichage);
  return false;
}
