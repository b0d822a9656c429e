#pragma once
// The QR-code login: a panel over the main window shows a QR code of a login URL, and a worker
// polls the login host until the user has confirmed the login on a phone or the code expires.

#include "platform/gui/threads.h"

#include <cstdint>

// Handlers of the main window; both run on the window's thread.
void LoginButtonClicked();
void CancelLoginClicked();

// The worker's thread routine; it takes no parameter and runs QrLogin.
void QrLoginThread(std::intptr_t);
void QrLogin();

// Stops the worker cooperatively: it sends no further request, shows no dialog and changes no
// state; a request in flight is abandoned. Nothing happens for a worker that has ended.
void KillThread(ThreadHandle handle);
