#pragma once
// Finds one sought text in GBK texts in linear time: Knuth-Morris-Pratt over the bytes, reporting
// only matches that begin where a character begins. With case ignored, ASCII letters are folded
// wherever they stand alone; the second byte of a double-byte character is never folded.

#ifndef ORVANE_TEXT_INTERNAL
#error only the text library includes this header
#endif

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_internal {

class TextSearcher {
public:
  static constexpr std::size_t kNotFound = std::string_view::npos;

  // `sought` must not be empty.
  TextSearcher(std::string_view sought, bool ignoreCase);

  std::size_t length() const { return pattern_.size(); }

  // The first match that begins at or after `from` and ends at or before `end`, as an offset.
  // The scan takes `from` as the start of a character.
  std::size_t FindFirst(std::string_view text, std::size_t from, std::size_t end) const;

  // The last match that ends at or before `end`, among those that begin at a character start
  // counted from the first byte.
  std::size_t FindLast(std::string_view text, std::size_t end) const;

private:
  template <typename OnMatch>
  void Scan(std::string_view text, std::size_t from, std::size_t end, OnMatch onMatch) const;

  bool ignoreCase_;
  std::string pattern_;               // folded when case is ignored
  std::vector<std::size_t> fallback_; // longest proper border of each pattern prefix
};

} // namespace text_internal
