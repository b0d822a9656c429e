/*
 * Compares texts up to their first zero bytes, lowering the ASCII letters of both sides first when
 * case is ignored.
 */
#include "text/comparison.h"

#include "text/gbk_text.h"
#include "text/letter_case.h"

int CompareText(const Text& a, const Text& b, bool caseSensitive) {
  // char_traits<char> compares as unsigned char, as memcmp does.
  const int order = caseSensitive
                        ? TextContent(a).compare(TextContent(b))
                        : TextContent(ToLowerCase(a)).compare(TextContent(ToLowerCase(b)));
  // Folds any sign that compare returns into -1, 0 or 1.
  return (order > 0) - (order < 0);
}

bool TextStartsWith(const Text& text, const Text& prefix) {
  return TextContent(text).starts_with(TextContent(prefix));
}
