#pragma once
// A control is addressed by its window's name and its own name; a window is a control of itself,
// addressed with its own name in both places.

#include <string_view>

struct ControlRef {
  std::string_view window;
  std::string_view control;
};
