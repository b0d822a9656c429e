#include "app/settings.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(Settings, HostsComeFromTheFileUnlessTheEnvironmentNamesOthers) {
  // The service double of other tests in this process may have named hosts already.
  testing_support::ScopedEnvironment environment;
  environment.Unset("ORVANE_WEB_HOST");
  environment.Set("ORVANE_API_HOST", "127.0.0.1:8443");
  environment.Unset("ORVANE_IMAGE_HOST");
  environment.Set("ORVANE_LOGIN_HOST", "");
  const Settings settings = ReadSettings();
  EXPECT_EQ(settings.webHost, "www.bilibili.com");
  EXPECT_EQ(settings.apiHost, "127.0.0.1:8443");
  EXPECT_EQ(settings.imageHost, "i0.hdslb.com");
  EXPECT_EQ(settings.loginHost, "passport.bilibili.com");
  EXPECT_EQ(settings.defaultCookie, "SESSDATA=\"b7a2d9c1,1590077213,27408*53\"");
}

// Workers are not waited for at the end, so a lookup may still build its addresses from the
// settings while the process runs its exit handlers and static destructors. The routine below is
// registered before the settings are first read, so it runs after whatever they would destroy.
void ReadSettingsAtExit() {
  std::fprintf(stderr, "[login host %s]\n", ProgramSettings().loginHost.c_str());
}

TEST(Settings, StayReadableWhileTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::ScopedEnvironment environment;
  environment.Unset("ORVANE_LOGIN_HOST"); // the login host of the settings file
  EXPECT_EXIT(
      {
        std::atexit(ReadSettingsAtExit);
        EXPECT_FALSE(ProgramSettings().loginHost.empty());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "\\[login host passport\\.bilibili\\.com\\]");
}

} // namespace
