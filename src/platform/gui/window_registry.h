#pragma once
// The live windows by name. GUI thread only.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

#include <string_view>

class RuntimeWindow;
struct WindowDefinition;

// Builds, registers and shows the window, raising its created event first; a modal window blocks
// input to the others. Null when the definition is not valid or a window of that name is open.
RuntimeWindow* OpenRuntimeWindow(const WindowDefinition& definition, bool modal);

RuntimeWindow* FindRuntimeWindow(std::string_view name);

// Handles events until the last window is gone; returns at once when none is open.
void RunUntilLastWindowCloses();
