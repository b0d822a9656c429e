#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Settings, HostsComeFromTheFileUnlessTheEnvironmentNamesOthers) {
  setenv("ORVANE_API_HOST", "127.0.0.1:8443", 1);
  setenv("ORVANE_LOGIN_HOST", "", 1);
  const Settings settings = ReadSettings();
  unsetenv("ORVANE_API_HOST");
  unsetenv("ORVANE_LOGIN_HOST");
  EXPECT_EQ(settings.webHost, "www.bilibili.com");
  EXPECT_EQ(settings.apiHost, "127.0.0.1:8443");
  EXPECT_EQ(settings.imageHost, "i0.hdslb.com");
  EXPECT_EQ(settings.loginHost, "passport.bilibili.com");
  EXPECT_EQ(settings.defaultCookie, "SESSDATA=\"b7a2d9c1,1590077213,27408*53\"");
}

} // namespace
