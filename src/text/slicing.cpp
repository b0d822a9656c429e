#include "text/slicing.h"

#include "text/gbk_text.h"

#include <algorithm>

using text_internal::CharacterLength;

Text TextLeft(const Text& text, int n) {
  if (n <= 0) return {};
  // Only the first n bytes are looked at, so a long text is not measured whole.
  const std::string_view head = std::string_view(text).substr(0, static_cast<std::size_t>(n));
  return Text(head.substr(0, head.find('\0')));
}

Text TextRight(const Text& text, int n) {
  if (n <= 0) return {};
  const std::string_view view = TextContent(text);
  const std::size_t count = std::min(view.size(), static_cast<std::size_t>(n));
  return Text(view.substr(view.size() - count));
}

Text TextMid(const Text& text, int start, int n) {
  const std::string_view view = TextContent(text);
  if (start < 1 || n <= 0 || static_cast<std::size_t>(start) > view.size()) return {};
  return Text(view.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(n)));
}

Text TrimSpaces(const Text& text) {
  const std::string_view view = TextContent(text);
  // Character starts are only known walking forward, so the end is found on the same walk.
  std::size_t begin = view.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < view.size();) {
    const std::size_t length = CharacterLength(view, i);
    const bool space = length == 1 ? view[i] == ' ' : view[i] == '\xA1' && view[i + 1] == '\xA1';
    if (!space) {
      begin = std::min(begin, i);
      end = i + length;
    }
    i += length;
  }
  return begin < end ? Text(view.substr(begin, end - begin)) : Text();
}
