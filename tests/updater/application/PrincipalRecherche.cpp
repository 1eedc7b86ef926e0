// Entry of the product search's tests: a private view of the system's folders (the /etc
// overlay and a tmpfs over /tmp, then a tmpfs over /opt), then one application object on
// Qt's offscreen platform for the alerts raised in this process.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QApplication>

#include <cerrno>
#include <cstring>

#include "OutilsApplicationTest.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  outils_application::EntreDansEspacePrive();
  if (::mount("tmpfs", "/opt", "tmpfs", 0, "mode=755") != 0) {
    ADD_FAILURE() << "/opt: " << std::strerror(errno);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
