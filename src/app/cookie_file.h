#pragma once
// The session cookie outlives a run in "C:/cookies.ini" (section "COOKIES", key "1"). Drive C: is
// the user's private data folder, and the file is created with mode 0600, since it holds a
// credential.

// Loads AppText::SessionCookie: the file's value, or the default cookie of the settings when the
// file, section or key is missing or the value is "SESSDATA=" alone. An empty value stays empty.
void LoadSessionCookie();

// Writes AppText::SessionCookie as it stands; a failure is not reported.
void SaveSessionCookie();
