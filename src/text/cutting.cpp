#include "text/cutting.h"

#include "platform/kernel/gbk_literal.h"
#include "text/characters.h"
#include "text/gbk_text.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/text_searcher.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Positions are worked out in 64 bits, so that extreme offsets cannot overflow, and then
// clipped: beyond the int range they already lie outside any text.
int ClipPosition(std::int64_t position) {
  return static_cast<int>(std::clamp<std::int64_t>(position, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

Text WithQuotes(const Text& marker) {
  // Never destroyed, because workers that are not waited for may still cut texts while the
  // process ends.
  static const Text* quoteName = new Text("#引号"_gbk);
  return ReplaceText(marker, *quoteName, "\"", 1, std::nullopt, true);
}

} // namespace

Text TextRightOfLast(const Text& text, const Text& marker, int startOffset, bool ignoreCase) {
  const std::int64_t length = TextLength(text);
  const int found =
      startOffset >= 0
          ? FindTextReverse(text, marker, ClipPosition(length - startOffset + 1), ignoreCase)
          : FindText(text, marker, ClipPosition(-std::int64_t{startOffset}), ignoreCase);
  if (found == -1) return {};
  return TextRight(text, ClipPosition(length - TextLength(marker) - found + 1));
}

Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                 int startPosition, bool ignoreCase) {
  const Text opening = WithQuotes(startMarker);
  const Text closing = WithQuotes(endMarker);
  const int found = FindText(text, opening, startPosition, ignoreCase);
  if (found == -1) return {};
  const std::int64_t contentStart = std::int64_t{found} + TextLength(opening);
  const int contentEnd = FindText(text, closing, ClipPosition(contentStart), ignoreCase);
  if (contentEnd == -1) return {};
  return TextMid(text, ClipPosition(contentStart), ClipPosition(contentEnd - contentStart));
}

Text TextLeftOf(const Text& text, const Text& marker, int startPosition, bool ignoreCase) {
  int found;
  if (startPosition >= 0) {
    found = FindText(text, marker, startPosition, ignoreCase);
  } else {
    // -1 searches the whole text; no value leaves exactly one byte out.
    const std::int64_t leftOut = startPosition == -1 ? 0 : -std::int64_t{startPosition};
    found = FindTextReverse(text, marker, ClipPosition(TextLength(text) - leftOut + 1), ignoreCase);
  }
  if (found == -1) return {};
  return TextLeft(text, found - 1);
}

int CountOccurrences(const Text& text, const Text& sought, bool caseSensitive) {
  const std::string_view view = TextContent(text);
  const std::string_view needle = TextContent(sought);
  if (view.empty() || needle.empty()) return 0;
  // One searcher serves every search; each starts behind the previous match, as FindText would.
  const text_internal::TextSearcher searcher(needle, !caseSensitive);
  int count = 0;
  for (std::size_t from = 0;; ++count) {
    const std::size_t found = searcher.FindFirst(view, from, view.size());
    if (found == text_internal::TextSearcher::kNotFound) return count;
    from = found + needle.size();
  }
}
