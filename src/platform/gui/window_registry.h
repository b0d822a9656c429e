#pragma once
// The live windows by name. GUI thread only.

#include <string_view>

class RuntimeWindow;
struct WindowDefinition;

// Builds, registers and shows the window, raising its created event first. Null when the
// definition is not valid or a window of that name is open.
RuntimeWindow* OpenRuntimeWindow(const WindowDefinition& definition);

RuntimeWindow* FindRuntimeWindow(std::string_view name);

bool AnyRuntimeWindowOpen();
