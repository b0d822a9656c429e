#pragma once
// The program's start routine and the building up and tearing down of its program-wide state.

// Starts the runtime, builds the state, shows the main window and runs the message loop until
// the last window is gone; gives 0 then. The end routine runs once the program returns.
int ProgramStart();

// CreateEngineObject, then CreateDelayState.
void InitGlobals();
// Creates the download engine object and keeps it in the program-wide state.
void CreateEngineObject();
// The end routine: FreeGlobals, then FreeDelayState.
void FinalizeGlobals();
// Empties every text of the program-wide state, then destroys and frees the engine object.
void FreeGlobals();
