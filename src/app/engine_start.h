#pragma once
// The download engine's start. The main window's created event begins it on a worker, which goes
// on once the window is shown, so that unpacking the engine and starting its library never hold
// up the window's first showing; a download waits for it before its first call into the engine.

#include <chrono>

// Begins DownloadEngine::Init of the program's engine object with the engine folder (the
// temporary folder followed by "xldld") and the flags 1, 1, 1. When no worker can be had, the
// start runs here and is over when this returns.
void BeginEngineStart();

// Waits until every start begun so far has ended, handling the calling thread's events meanwhile,
// and then gives true; at once when none is under way. Gives false once the main window has closed,
// or once the wait has lasted the wait limit: a start waits for its turn at the engine folder for
// as long as another program keeps it.
[[nodiscard]] bool WaitForEngineStart();

// Sets the longest that WaitForEngineStart waits, and gives the one before; at first it is 30
// seconds, time for an unpacking on a slow disk.
std::chrono::milliseconds SetEngineStartWaitLimit(std::chrono::milliseconds limit);
