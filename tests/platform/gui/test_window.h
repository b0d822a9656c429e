#pragma once
// A window with one control of every kind, and a record of the events it raised.

#include "platform/gui/window_definition.h"

#include <string>
#include <vector>

namespace test_window {

inline constexpr const char* kName = "TestWindow";

WindowDefinition Definition();

// The events raised since the last Clear, as "control:event" texts, in order.
std::vector<std::string>& Raised();

} // namespace test_window
