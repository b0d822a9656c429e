#include "app/cookie_file.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/ini_file.h"

#include <charconv>
#include <chrono>
#include <string>

namespace {

constexpr const char* kFile = "C:/cookies.ini";
constexpr const char* kLockFile = "C:/cookies.ini.lock";
constexpr const char* kSection = "COOKIES";
constexpr const char* kCookieKey = "1";
constexpr const char* kLoginTimeKey = "LoginTime";

// Another program holds the lock only while it reads and writes the file; a holder that keeps it
// longer has stopped or hung.
constexpr std::chrono::seconds kLockWait(5);

// The file's value under the key; nothing when the file, section or key is missing.
std::optional<Text> StoredValue(const char* key) {
  // No value in the file can hold a line break, so this default stands for none.
  constexpr const char* kNoValue = "\n";
  Text value = ReadIniValue(kFile, kSection, key, kNoValue);
  if (value == kNoValue) return std::nullopt;
  return value;
}

std::int64_t Now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
}

// A login time as written in the file. A text that is not a time, or a time still to come (the
// clock of the machine that wrote it was ahead, or someone edited it), counts as older than any
// login, so that it never keeps every later login out.
std::int64_t LoginTimeOf(const Text& written) {
  const std::string_view text = TextContent(written);
  std::int64_t time = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), time);
  const bool isTime = error == std::errc() && end == text.data() + text.size();
  return isTime && time <= Now() ? time : 0;
}

} // namespace

Text CookieStore::Load() {
  std::lock_guard lock(mutex_);
  // Read in turn with the savers, so that the cookie and its login time are of one save. A lock
  // that cannot be had does not keep the cookie from being read.
  const FileLock fileLock(kLockFile, kLockWait);
  const std::optional<Text> stored = StoredValue(kCookieKey);
  loadedLogin_ = StoredValue(kLoginTimeKey);
  ownLogin_.reset();
  if (!stored || *stored == "SESSDATA=") return ProgramSettings().defaultCookie;
  return *stored;
}

void CookieStore::NoteLogin() {
  const std::int64_t now = Now();
  std::lock_guard lock(mutex_);
  ownLogin_ = now;
}

bool CookieStore::Save(const Text& cookie) {
  std::lock_guard lock(mutex_);
  const FileLock fileLock(kLockFile, kLockWait);
  // Another program has kept the lock for the whole wait, in the middle of its own save. A save
  // without a login carries nothing that must outlive that one, and leaves the file to it. A
  // login would be lost for sure, so it is saved all the same, and is lost only if the stalled
  // save ends after it.
  if (fileLock.State() == FileLockState::Busy && !ownLogin_) return false;
  const std::optional<Text> fileLogin = StoredValue(kLoginTimeKey);
  if (!ownLogin_) {
    if (fileLogin && fileLogin != loadedLogin_) return false;
    return WriteIniValue(kFile, kSection, kCookieKey, cookie);
  }
  if (fileLogin && LoginTimeOf(*fileLogin) > *ownLogin_) return false;
  const IniEntry entries[] = {{kCookieKey, cookie}, {kLoginTimeKey, std::to_string(*ownLogin_)}};
  return WriteIniValues(kFile, kSection, entries);
}

CookieStore& ProgramCookieStore() {
  // Never destroyed: a QR-login worker that is not waited for may still note its login.
  static auto* store = new CookieStore;
  return *store;
}

void LoadSessionCookie() { Globals().Set(AppText::SessionCookie, ProgramCookieStore().Load()); }

void SaveSessionCookie() { (void)ProgramCookieStore().Save(Globals().Get(AppText::SessionCookie)); }
