#pragma once
// The session cookie outlives a run in "C:/cookies.ini" (section "COOKIES", key "1"). Drive C: is
// the user's private data folder, and the file is created with mode 0600, since it holds a
// credential.
//
// Several programs may run on one data folder. Each remembers what the file held when it last
// looked: when it loaded the cookie, and when a login set a new one. At the close it writes its
// cookie only over that same content, so that a cookie another program saved meanwhile stays,
// unless this program's login came after that save.

#include "platform/kernel/text_types.h"

#include <mutex>
#include <optional>

// The cookie file as one program sees it.
class CookieStore {
public:
  // The stored cookie: the file's value, or the default cookie of the settings when the file,
  // section or key is missing or the value is "SESSDATA=" alone. An empty value stays empty.
  Text Load();
  // A login has set the session cookie: what the file holds now gives way to it.
  void NoteLogin();
  // Writes the cookie unless the file has changed since this program last looked; false when it
  // was not written.
  [[nodiscard]] bool Save(const Text& cookie);

private:
  std::mutex mutex_;
  // The file's value when this program last looked; nothing when it held none.
  std::optional<Text> seen_;
};

// The store of this program.
CookieStore& ProgramCookieStore();

// Loads AppText::SessionCookie from the program's store.
void LoadSessionCookie();

// Saves AppText::SessionCookie as it stands to the program's store; a failure is not reported.
void SaveSessionCookie();
