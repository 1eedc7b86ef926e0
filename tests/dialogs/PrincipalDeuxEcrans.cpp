// The placement tests' program: Qt's offscreen platform with two screens side by side,
// A (1920 x 1080, primary) and B (1280 x 1024) to its right, and no window frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "OutilsFichiersTest.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The build lists the tests outside CTest's runtime folder, and Qt's offscreen platform
  // would make one in the machine's temporary folder: a list needs no application.
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  QTemporaryDir dossier;
  QString const configuration = dossier.filePath("ecrans.json");
  EcrisFichier(configuration, R"({"windowFrameMargins": false, "screens": [
    {"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "B", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]})");
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configuration).toLocal8Bit());
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
