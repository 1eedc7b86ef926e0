// Entry of the applying mode's window tests: a private view of the system's folders, then
// one application object on Qt's offscreen platform, prepared as the program prepares it,
// for the whole run; windows are built and driven without a display.
#include <gtest/gtest.h>

#include <QApplication>

#include "ModeApplication.h"
#include "OutilsApplicationTest.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  // Before any thread starts: the worker's runs write the menu entries.
  outils_application::EntreDansEspacePrive();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ModeApplication::PrepareInterface();
  return RUN_ALL_TESTS();
}
