/*
 * Member names match through the shared ASCII case-insensitive comparison.
 */
#include "platform/com/dispatch.h"

#include "platform/kernel/ascii_case.h"

bool NamesMatch(std::string_view left, std::string_view right) {
  return EqualsIgnoringAsciiCase(left, right);
}
