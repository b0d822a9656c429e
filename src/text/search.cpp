/*
 * Turns 1-based positions into byte offsets for a TextSearcher built for each call, and maps its
 * result back to a 1-based position or -1.
 */
#include "text/search.h"

#include "text/gbk_text.h"
#include "text/text_searcher.h"

#include <algorithm>
#include <cstdint>

using text_internal::TextSearcher;

int FindText(const Text& text, const Text& sought, int start, bool ignoreCase) {
  const std::string_view haystack = TextContent(text);
  const std::string_view needle = TextContent(sought);
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= haystack.size()) return -1;
  if (needle.empty()) return 1;
  const std::size_t found =
      TextSearcher(needle, ignoreCase).FindFirst(haystack, from, haystack.size());
  return found == TextSearcher::kNotFound ? -1 : static_cast<int>(found) + 1;
}

int FindTextReverse(const Text& text, const Text& sought, std::optional<int> start,
                    bool ignoreCase) {
  const std::string_view haystack = TextContent(text);
  const std::string_view needle = TextContent(sought);
  // Widening before subtracting keeps start - 1 from overflowing int when start is the smallest
  // int.
  const std::int64_t last =
      start ? static_cast<std::int64_t>(*start) - 1 : static_cast<std::int64_t>(haystack.size());
  if (last < 1 || haystack.empty()) return -1;
  // The end is an exclusive offset clipped to the text: start 5 on a 10-byte text searches bytes 1
  // to 4.
  const std::size_t end = std::min(static_cast<std::size_t>(last), haystack.size());
  if (needle.empty()) return 1;
  const std::size_t found = TextSearcher(needle, ignoreCase).FindLast(haystack, end);
  return found == TextSearcher::kNotFound ? -1 : static_cast<int>(found) + 1;
}
