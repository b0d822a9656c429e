#pragma once
// Starting threads by routine and parameter, their handles, and sleeping, as the kernel functions
// of the same names. A thread runs on its own: closing its handle does not stop or wait for it.

#include "platform/kernel/windows_types.h"

#include <cstddef>

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Runs the routine with the parameter on a new thread and gives its handle; the routine's result
// is not kept. The new thread's id (GetCurrentThreadId there) goes into `threadId` when one is
// given, before this returns. Security attributes, stack size and flags are accepted and not used.
// Null when no thread could be started; then nothing runs.
HANDLE CreateThread(LPVOID securityAttributes, std::size_t stackSize,
                    LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags, DWORD* threadId);

// Ends the handle. FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

void Sleep(DWORD milliseconds);
