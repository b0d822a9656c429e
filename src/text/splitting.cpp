/*
 * Cuts a text into pieces with one case-sensitive searcher. Each search resumes behind the
 * previous separator.
 */
#include "text/splitting.h"

#include "text/gbk_text.h"
#include "text/text_searcher.h"

#include <algorithm>
#include <limits>

using text_internal::TextSearcher;

TextArray SplitText(const Text& text, const Text& separator, std::optional<int> maxItems) {
  const std::string_view view = TextContent(text);
  const std::string_view needle = TextContent(separator);
  const std::size_t limit = maxItems ? static_cast<std::size_t>(std::max(*maxItems, 0))
                                     : std::numeric_limits<std::size_t>::max();
  TextArray items;
  if (view.empty() || limit == 0) return items;
  if (needle.empty()) {
    items.emplace_back(view);
    return items;
  }
  const TextSearcher searcher(needle, false);
  std::size_t from = 0;
  while (items.size() < limit) {
    const std::size_t found = searcher.FindFirst(view, from, view.size());
    if (found == TextSearcher::kNotFound) {
      // The rest after the last separator becomes the final piece: "a,,b" gives "a", "" and "b".
      items.emplace_back(view.substr(from));
      break;
    }
    items.emplace_back(view.substr(from, found - from));
    from = found + needle.size();
    // Stopping here drops the empty piece after a final separator: "a,b," gives "a" and "b".
    if (from == view.size()) break;
  }
  return items;
}
