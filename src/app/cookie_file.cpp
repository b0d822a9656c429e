#include "app/cookie_file.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/fs/ini_file.h"

namespace {

constexpr const char* kFile = "C:/cookies.ini";
constexpr const char* kSection = "COOKIES";
constexpr const char* kKey = "1";

} // namespace

void LoadSessionCookie() {
  const Text& fallback = ProgramSettings().defaultCookie;
  Text cookie = ReadIniValue(kFile, kSection, kKey, fallback);
  if (cookie == "SESSDATA=") cookie = fallback;
  Globals().Set(AppText::SessionCookie, std::move(cookie));
}

void SaveSessionCookie() {
  WriteIniValue(kFile, kSection, kKey, Globals().Get(AppText::SessionCookie));
}
