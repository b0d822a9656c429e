#pragma once
// The session cookie outlives a run in "C:/cookies.ini" (section "COOKIES", key "1"). Drive C: is
// the user's private data folder, and the file is created with mode 0600, since it holds a
// credential.
//
// Several programs may run on one data folder, and each saves its cookie when it closes. A save
// that carries a login of its program gives way only to a login made after it; a save without one
// gives way to any login that another program has saved since this one loaded the file. So that
// a later program knows, a login's save also writes the time the login was made, beside the
// cookie under a key of its own; a save without a login leaves that time as it stands. Programs
// read, compare and write the file in turns, through a lock file beside it.

#include "platform/kernel/text_types.h"

#include <cstdint>
#include <mutex>
#include <optional>

// The cookie file as one program sees it.
class CookieStore {
public:
  // The stored cookie: the file's value, or the default cookie of the settings when the file,
  // section or key is missing or the value is "SESSDATA=" alone. An empty value stays empty.
  // Starts the program's view of the file afresh: no login of its own yet.
  Text Load();
  // A login has set the session cookie now.
  void NoteLogin();
  // Writes the cookie unless a login that it gives way to is in the file; false when it was not
  // written.
  [[nodiscard]] bool Save(const Text& cookie);

private:
  std::mutex mutex_;
  // The time of the login whose cookie the file held at the load, as written there; nothing when
  // the file named none.
  std::optional<Text> loadedLogin_;
  // When this program's own latest login was made, in nanoseconds since 1970.
  std::optional<std::int64_t> ownLogin_;
};

// The store of this program.
CookieStore& ProgramCookieStore();

// Loads AppText::SessionCookie from the program's store.
void LoadSessionCookie();

// Saves AppText::SessionCookie as it stands to the program's store; a failure is not reported.
void SaveSessionCookie();
