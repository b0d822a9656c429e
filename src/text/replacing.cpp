/*
 * Builds the result in one forward pass. Bytes before start are copied as they are; then each
 * match that one searcher finds is replaced, and the scan resumes behind it.
 */
#include "text/replacing.h"

#include "text/gbk_text.h"
#include "text/text_searcher.h"

#include <algorithm>
#include <limits>

using text_internal::TextSearcher;

Text ReplaceText(const Text& text, const Text& sought, const Text& replacement, int start,
                 std::optional<int> count, bool caseSensitive) {
  const std::string_view view = TextContent(text);
  const std::string_view needle = TextContent(sought);
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (needle.empty() || from >= view.size()) return Text(view);

  const TextSearcher searcher(needle, !caseSensitive);
  const std::string_view with = TextContent(replacement);
  Text result(view.substr(0, from));
  std::size_t copied = from;
  // A negative count is clamped to 0 before the unsigned cast.
  const std::size_t limit = count ? static_cast<std::size_t>(std::max(*count, 0))
                                  : std::numeric_limits<std::size_t>::max();
  for (std::size_t replaced = 0; replaced < limit; ++replaced) {
    const std::size_t found = searcher.FindFirst(view, copied, view.size());
    if (found == TextSearcher::kNotFound) break;
    result.append(view.substr(copied, found - copied)).append(with);
    // For example, replacing "a" with "b" in "aaa" from start 2 copies "a" and then gives "abb".
    copied = found + needle.size();
  }
  result.append(view.substr(copied));
  return result;
}
