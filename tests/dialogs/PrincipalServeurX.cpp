// The test program of the dialogs library: its widgets run on Qt's X11 platform against a
// private X server started for the run, with Qt's French translation as the program has it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>

#include <cstdio>

#include "ServeurXTest.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  ServeurXTest serveur;
  if (!serveur.EstPret()) {
    std::fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  qputenv("DISPLAY", serveur.DonneAffichage().toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  // As the program does: Qt's own buttons in French.
  QTranslator traduction;
  if (traduction.load(":/fichiers/qt_fr.qm")) {
    QCoreApplication::installTranslator(&traduction);
  }
  return RUN_ALL_TESTS();
}
