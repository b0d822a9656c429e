#pragma once
// The account query: who the session cookie belongs to, shown in the main window's account box,
// with the quality selector fitted to the account's membership. An accepted cookie starts a
// lookup of the video in the input box at the quality the selector shows. Only the answer of the
// query begun last is shown.

#include <cstdint>

// The thread routine; it takes no parameter and runs QueryAccount.
void QueryAccountThread(std::intptr_t);
// Runs on a worker: its own, or the QR-login worker at the end of a login.
void QueryAccount();
