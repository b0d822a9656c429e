#include "app/typed_text.h"

#include "text/slicing.h"

#include <string_view>
#include <utility>

namespace {

// Tabs and line endings are bytes below 0x40, which are never the second byte of a GBK character,
// so they can be cut off byte by byte.
constexpr std::string_view kTabsAndLineEndings = "\t\r\n";

} // namespace

Text WithoutBlanksAround(const Text& typed) {
  Text text = typed;
  for (;;) {
    Text trimmed = TrimSpaces(text);
    const auto first = trimmed.find_first_not_of(kTabsAndLineEndings);
    if (first == Text::npos) return {};
    trimmed = trimmed.substr(first, trimmed.find_last_not_of(kTabsAndLineEndings) - first + 1);
    if (trimmed == text) return text;
    text = std::move(trimmed);
  }
}
