#include "platform/com/dispatch.h"

#include <algorithm>

bool NamesMatch(std::string_view left, std::string_view right) {
  const auto fold = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::ranges::equal(left, right, [&](char a, char b) { return fold(a) == fold(b); });
}
