// Tests of the silent-installation switch.
#include <gtest/gtest.h>

#include "InstallationSilencieuse.h"

namespace {

// Takes the single instance through two lives, each ended by a release, and finds it not silent in
// both, even after a dialogue has been logged. The pointer from the first life is not used once it
// has been released.
TEST(InstallationSilencieuse, SingletonJamaisSilencieux) {
  InstallationSilencieuse* const premiere = InstallationSilencieuse::Instance();
  ASSERT_NE(premiere, nullptr);
  EXPECT_EQ(InstallationSilencieuse::Instance(), premiere);
  EXPECT_FALSE(premiere->EstSilencieux());
  premiere->JournaliseDialogueSilencieux(UniChaine(QStringLiteral("Réponse=Ok")));
  EXPECT_FALSE(premiere->EstSilencieux());
  InstallationSilencieuse::LibereSingleton();
  // A second release with nothing to release is harmless.
  InstallationSilencieuse::LibereSingleton();
  // Not compared with premiere: a new object may take the address of a released one.
  InstallationSilencieuse* const seconde = InstallationSilencieuse::Instance();
  ASSERT_NE(seconde, nullptr);
  EXPECT_EQ(InstallationSilencieuse::Instance(), seconde);
  EXPECT_FALSE(seconde->EstSilencieux());
  InstallationSilencieuse::LibereSingleton();
}

}  // namespace
