#pragma once
// The download engine's start. The main window's created event begins it on a worker, which goes
// on once the window is shown, so that unpacking the engine and starting its library never hold
// up the window's first showing; a download waits for it before its first call into the engine.

// Begins DownloadEngine::Init of the program's engine object with the engine folder (the
// temporary folder followed by "xldld") and the flags 1, 1, 1. When no worker can be had, the
// start runs here and is over when this returns.
void BeginEngineStart();

// Returns once every start begun so far has ended, handling the calling thread's events while it
// waits; at once when none is under way.
void WaitForEngineStart();
