#pragma once
// Worker threads and waits that go on handling the calling thread's events.

#include <cstdint>

using ThreadRoutine = void (*)(std::intptr_t parameter);
using ThreadHandle = std::int32_t;

// Runs the routine on a new thread. Its handle, a number other than 0, goes into the holder when
// one is given. False when no thread could be started; then nothing runs.
//
// A worker that reaches a window after the message loop has ended gets empty values back and
// changes nothing.
bool StartThread(ThreadRoutine routine, std::intptr_t parameter = 0,
                 ThreadHandle* handleHolder = nullptr);

// Asks the worker to stop; it is never stopped from outside. From then on its window calls
// return at once with empty values and change nothing, its DelayWithEvents ends, its HTTP
// requests are abandoned, and the worker sees the request through CurrentThreadStopRequested
// (platform/kernel/thread_stop.h). False when no worker of that handle runs.
bool RequestThreadStop(ThreadHandle handle);

// Asks every running worker to stop and returns once all have ended. For the end of the program,
// after its message loop, so that no worker outlives what it uses.
void StopAllThreads();

// Handles the calling thread's events until `milliseconds` have passed; 0 or less returns at once.
// A worker, whose events are all handled on the GUI thread, just waits, and stops waiting when it
// is asked to stop.
void DelayWithEvents(int milliseconds);

// Handles the calling thread's pending events once.
void ProcessEvents();
