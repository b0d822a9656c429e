/*
 * Compares two strings for equality, folding only the ASCII letters A to Z to lower case.
 */
#include "platform/http/ascii_case.h"

#include <algorithm>

namespace http {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The four-iterator form gives false when the lengths differ.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

} // namespace http
