#include "text/comparison.h"

#include "text/gbk_text.h"
#include "text/letter_case.h"

using text_internal::TextView;

int CompareText(const Text& a, const Text& b, bool caseSensitive) {
  // char_traits<char> compares as unsigned char, as memcmp does.
  const int order = caseSensitive ? TextView(a).compare(TextView(b))
                                  : TextView(ToLowerCase(a)).compare(TextView(ToLowerCase(b)));
  return (order > 0) - (order < 0);
}

bool TextStartsWith(const Text& text, const Text& prefix) {
  return TextView(text).starts_with(TextView(prefix));
}
