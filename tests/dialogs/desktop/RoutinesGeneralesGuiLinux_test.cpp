// Tests of the GUI-thread test.
#include <gtest/gtest.h>

#include <thread>

#include "RoutinesGeneralesGuiLinux.h"

TEST(RoutinesGeneralesGuiLinux, EstThreadGraphiqueSurLeSeulThreadPrincipal) {
  EXPECT_TRUE(RoutinesGeneralesGuiLinux::EstThreadGraphique());
  bool dansUnAutre = true;
  std::thread autre([&dansUnAutre] { dansUnAutre = RoutinesGeneralesGuiLinux::EstThreadGraphique(); });
  autre.join();
  EXPECT_FALSE(dansUnAutre);
}
