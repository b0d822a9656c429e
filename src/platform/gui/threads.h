#pragma once
// Worker threads and waits that go on handling the calling thread's events.

#include <cstdint>

using ThreadRoutine = void (*)(std::intptr_t parameter);
using ThreadHandle = std::int32_t;

// Runs the routine on a new thread. Its handle, a number other than 0, goes into the holder when
// one is given. False when no thread could be started; then nothing runs.
//
// Workers are not waited for: the program may end while one runs. A worker that reaches a window
// after the message loop has ended gets empty values back and changes nothing.
bool StartThread(ThreadRoutine routine, std::intptr_t parameter = 0,
                 ThreadHandle* handleHolder = nullptr);

// Handles the calling thread's events until `milliseconds` have passed; 0 or less returns at once.
void DelayWithEvents(int milliseconds);

// Handles the calling thread's pending events once.
void ProcessEvents();
