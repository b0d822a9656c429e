#pragma once
// The program's start routine and the building up and tearing down of its program-wide state.

// Starts the runtime, builds the state, shows the main window and runs the message loop until
// the last window is gone; gives 0 then. The end routine runs once the program returns.
int ProgramStart();

void InitGlobals();
// The end routine: FreeGlobals, then FreeDelayState.
void FinalizeGlobals();
// Empties every text of the program-wide state.
void FreeGlobals();
