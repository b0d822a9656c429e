/*
 * Finds a pattern in linear time with a Knuth–Morris–Pratt scan that accepts matches only where a
 * character starts. The constructor lowers the pattern's single-byte characters when case is
 * ignored, and builds the fallback table. Scan lowers text bytes the same way and hands each
 * accepted match to a callback that decides whether to go on. That is how FindFirst stops at the
 * first match and FindLast keeps the last.
 */
#include "text/text_searcher.h"

#include "text/gbk_text.h"

namespace text_internal {

TextSearcher::TextSearcher(std::string_view sought, bool ignoreCase)
    : ignoreCase_(ignoreCase), pattern_(sought), fallback_(sought.size(), 0) {
  if (ignoreCase_) {
    bool trail = false;
    for (char& byte : pattern_) {
      if (!trail) byte = ToAsciiLower(byte);
      trail = !trail && StartsDoubleByte(byte);
    }
  }
  for (std::size_t i = 1, border = 0; i < pattern_.size(); ++i) {
    while (border > 0 && pattern_[i] != pattern_[border]) border = fallback_[border - 1];
    if (pattern_[i] == pattern_[border]) ++border;
    // fallback_[i] is the length of the longest proper border of pattern_[0..i]: for "abab" the
    // table is 0, 0, 1, 2.
    fallback_[i] = border;
  }
}

template <typename OnMatch>
void TextSearcher::Scan(std::string_view text, std::size_t from, std::size_t end,
                        OnMatch onMatch) const {
  const std::size_t length = pattern_.size();
  if (length == 0 || end > text.size() || from >= end || end - from < length) return;
  std::size_t matched = 0;
  bool trail = false;                // the byte at i is the second byte of a character
  std::size_t characterStart = from; // the next character start not yet passed
  for (std::size_t i = from; i < end; ++i) {
    const char byte = text[i];
    const char symbol = ignoreCase_ && !trail ? ToAsciiLower(byte) : byte;
    trail = !trail && StartsDoubleByte(byte);
    while (matched > 0 && pattern_[matched] != symbol) matched = fallback_[matched - 1];
    if (pattern_[matched] == symbol) ++matched;
    if (matched < length) continue;
    // After a full match the state falls back to its border, so overlapping matches are reported
    // too.
    matched = fallback_[length - 1];

    const std::size_t start = i + 1 - length;
    while (characterStart < start) characterStart += CharacterLength(text, characterStart);
    if (characterStart != start) continue;
    // A lead byte that ends the text ends the scan before a match is tried on it.
    if (StartsDoubleByte(text[start]) && start + 1 == text.size()) continue;
    if (!onMatch(start)) return;
  }
}

std::size_t TextSearcher::FindFirst(std::string_view text, std::size_t from,
                                    std::size_t end) const {
  std::size_t found = kNotFound;
  Scan(text, from, end, [&](std::size_t start) {
    found = start;
    return false;
  });
  return found;
}

std::size_t TextSearcher::FindLast(std::string_view text, std::size_t end) const {
  std::size_t found = kNotFound;
  Scan(text, 0, end, [&](std::size_t start) {
    found = start;
    return true;
  });
  return found;
}

} // namespace text_internal
