#pragma once
// Comparing names (header names, scheme names, member names) without regard to ASCII case.

#include <string_view>

namespace http {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace http
