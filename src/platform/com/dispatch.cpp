#include "platform/com/dispatch.h"

#include "platform/kernel/ascii_case.h"

#include <algorithm>

bool NamesMatch(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right,
                            [](char a, char b) { return ToAsciiLower(a) == ToAsciiLower(b); });
}
