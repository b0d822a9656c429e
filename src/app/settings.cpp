/*
 * Reads the settings from orvane.ini in the run folder. Each host name comes first from its
 * environment variable, and the default cookie comes only from the file. ProgramSettings keeps one
 * copy for the process.
 */
#include "app/settings.h"

#include "platform/fs/ini_file.h"
#include "platform/fs/special_folders.h"
#include "platform/kernel/gbk_utf8.h"

#include <cstdlib>

namespace {

// A set, non-empty variable wins and is converted from UTF-8 to GBK. An unset or empty one falls
// to the file's [hosts] key, and then to the fallback.
Text Host(const Text& file, const char* key, const char* environment, const char* fallback) {
  if (const char* value = std::getenv(environment); value != nullptr && *value != '\0')
    return Utf8ToGbk(value);
  return ReadIniValue(file, "hosts", key, fallback);
}

} // namespace

Settings ReadSettings() {
  const Text file = GetRunFolder() + "\\orvane.ini";
  return {
      .webHost = Host(file, "web", "ORVANE_WEB_HOST", "www.bilibili.com"),
      .apiHost = Host(file, "api", "ORVANE_API_HOST", "api.bilibili.com"),
      .imageHost = Host(file, "image", "ORVANE_IMAGE_HOST", "i0.hdslb.com"),
      .loginHost = Host(file, "login", "ORVANE_LOGIN_HOST", "passport.bilibili.com"),
      .defaultCookie = ReadIniValue(file, "session", "default_cookie", ""),
  };
}

// Later calls return the same object, so changes to the file or the environment after the first
// call are not seen.
const Settings& ProgramSettings() {
  // Never destroyed, because workers that are not waited for may still read it while the program
  // ends.
  static const auto* settings = new Settings(ReadSettings());
  return *settings;
}
