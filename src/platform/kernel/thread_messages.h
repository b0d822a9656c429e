#pragma once
// Thread message queues: every thread that asks for its id has a queue, to which any thread may
// post. Messages carry no window here (the program's windows are served by the window runtime);
// they are taken out in the order they were posted.
//
// A thread whose events also come from elsewhere serves them while it waits for a message: the
// window runtime makes the GUI thread handle its window events this way (SetThreadEventPump), so
// that windows repaint and timers fire while that thread waits in GetMessageA.

#include "platform/kernel/windows_types.h"

#include <cstdint>

using HWND = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

constexpr UINT WM_CLOSE = 16;
constexpr UINT WM_QUIT = 18;
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// A number other than 0, the same for the whole life of the calling thread and never given to
// another thread. The thread's queue exists from the first call on and ends with the thread.
DWORD GetCurrentThreadId();

// The message number of a name, from 0xC000 on; the same name, compared byte for byte, gives the
// same number for the whole run. 0 and ERROR_INVALID_PARAMETER for a null or empty name, or when
// the numbers have run out.
UINT RegisterWindowMessageA(LPCSTR name);

// Queues the message for the thread. FALSE with ERROR_INVALID_THREAD_ID when no thread with that
// id has a queue (it never asked for its id, or it has ended).
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Looks at the first of the calling thread's messages whose number lies in the range (0 to 0 is
// every message) and copies it into `message`; PM_REMOVE also takes it out. FALSE when there is
// none, leaving `message` as it was. Only window 0 (the thread's own messages) is served.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removal);

// Takes out the first matching message, waiting until one comes (serving the thread's event pump
// meanwhile). FALSE when it is WM_QUIT, else TRUE; -1 for a null record or a window other than 0.
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);

// Thread messages have no window to go to and no keys to translate: both do nothing and give 0.
BOOL TranslateMessage(const MSG* message);
LONG DispatchMessageA(const MSG* message);

struct ThreadEventPump {
  // Handles the thread's pending events, or waits until one comes or Wake is called.
  void (*handleEventsOrWait)();
  // Called from any thread when a message has been posted to the pumped thread.
  void (*wake)();
};

// Serves the pump (which must live to the end of the run) while the calling thread waits for a
// message; null stops it.
void SetThreadEventPump(const ThreadEventPump* pump);
