#include "app/cookie_file.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/fs/ini_file.h"

namespace {

constexpr const char* kFile = "C:/cookies.ini";
constexpr const char* kSection = "COOKIES";
constexpr const char* kKey = "1";

// The file's value; nothing when the file, section or key is missing.
std::optional<Text> StoredValue() {
  // No value in the file can hold a line break, so this default stands for none.
  constexpr const char* kNoValue = "\n";
  Text value = ReadIniValue(kFile, kSection, kKey, kNoValue);
  if (value == kNoValue) return std::nullopt;
  return value;
}

} // namespace

Text CookieStore::Load() {
  std::lock_guard lock(mutex_);
  seen_ = StoredValue();
  if (!seen_ || *seen_ == "SESSDATA=") return ProgramSettings().defaultCookie;
  return *seen_;
}

void CookieStore::NoteLogin() {
  std::lock_guard lock(mutex_);
  seen_ = StoredValue();
}

bool CookieStore::Save(const Text& cookie) {
  std::lock_guard lock(mutex_);
  if (StoredValue() != seen_ || !WriteIniValue(kFile, kSection, kKey, cookie)) return false;
  seen_ = cookie;
  return true;
}

CookieStore& ProgramCookieStore() {
  // Never destroyed: a QR-login worker that is not waited for may still note its login.
  static auto* store = new CookieStore;
  return *store;
}

void LoadSessionCookie() { Globals().Set(AppText::SessionCookie, ProgramCookieStore().Load()); }

void SaveSessionCookie() { (void)ProgramCookieStore().Save(Globals().Get(AppText::SessionCookie)); }
