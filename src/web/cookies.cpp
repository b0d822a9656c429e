/*
 * Gathers cookie pairs from raw response headers and merges two cookie texts, working on ";
 * "-joined pair lists throughout. CollectSetCookies appends the first pair of each Set-Cookie line
 * plus "; ", then strips the final separator. MergeCookies tidies both texts, splits them at "; ",
 * puts newer's pairs first, and adds older's pairs by name through CookieName and HasCookieNamed.
 * It then drops "=deleted" pairs and hands the joined text to RemoveDuplicateItems.
 * RemoveDuplicateItems splits with SplitText or SplitCharacters and uses IndexOfText to skip
 * repeats.
 */
#include "web/cookies.h"

#include "text/characters.h"
#include "text/comparison.h"
#include "text/cutting.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/splitting.h"

#include <algorithm>

namespace {

constexpr char kPairSeparator[] = "; ";
constexpr char kDeletedMark[] = "=deleted";

Text WithoutTrailingSeparator(const Text& cookies) {
  // A text ending in "; " loses those two bytes: "a=1; b=2; " becomes "a=1; b=2"; any other text
  // is returned as is.
  return TextRight(cookies, 2) == kPairSeparator ? TextLeft(cookies, TextLength(cookies) - 2)
                                                 : cookies;
}

// Trimmed, with a blank behind a final ";" so that it splits like any other separator.
void Tidy(CookieText& cookies) {
  cookies = TrimSpaces(cookies);
  if (TextRight(cookies, 1) == ";") cookies += " ";
}

} // namespace

void CollectSetCookies(const Text& rawHeaders, CookieText& cookies, CookieCollection mode) {
  if (mode == CookieCollection::Reset) cookies.clear();
  for (const Text& line : SplitText(rawHeaders, "\r\n")) {
    // Header names carry no letter case, and servers behind HTTP/2 front ends send them in lower
    // case.
    if (CompareText(TextLeftOf(line, ": "), "Set-Cookie", false) != 0) continue;
    // A line with a ";" gives the text after the "Set-Cookie:" marker up to the first ";", which
    // is the first pair without its attributes. A line without one gives the rest of the line once
    // the marker is replaced by nothing.
    const Text pair = FindText(line, ";") != -1
                          ? TrimSpaces(TextBetween(line, "Set-Cookie:", ";", 0, true))
                          : TrimSpaces(ReplaceText(line, "Set-Cookie:", {}, 1, {}, false));
    // With Reset, "Set-Cookie: a=1; Path=/" and "Set-Cookie: b=2" build "a=1; " and then "a=1;
    // b=2; ", which the next step cuts to "a=1; b=2".
    cookies += pair + kPairSeparator;
  }
  cookies = WithoutTrailingSeparator(cookies);
}

CookieText MergeCookies(CookieText& older, CookieText& newer) {
  Tidy(older);
  Tidy(newer);
  // Newer's pairs come first, so a name that appears in both texts keeps newer's value.
  TextArray pairs = SplitText(newer, kPairSeparator);
  for (const Text& pair : SplitText(older, kPairSeparator)) {
    // The check covers older pairs already added, so only the first of several same-named older
    // pairs is kept. For example, older "a=1; b=2" and newer "a=9" give the pairs a=9 and b=2.
    if (!HasCookieNamed(pairs, CookieName(pair))) pairs.push_back(pair);
  }
  older.clear();
  for (const Text& pair : pairs) {
    // The filter runs after the name check, so a newer "sid=deleted" has already kept older's sid
    // pair out, and the name vanishes entirely.
    if (TextRight(pair, 8) != kDeletedMark) older += pair + kPairSeparator;
  }
  // The trailing "; " is cut first; repeats are then dropped only where whole pairs are identical
  // byte for byte.
  older = RemoveDuplicateItems(TextLeft(older, TextLength(older) - 2), kPairSeparator,
                               DuplicateItems::BySeparator);
  return older;
}

Text CookieName(const Text& pair) {
  const int equals = FindText(pair, "=");
  // FindText is 1-based: in "sid=x" the "=" is at 4, so the first 3 bytes, "sid", are kept.
  return TrimSpaces(equals == -1 ? pair : TextLeft(pair, equals - 1));
}

bool HasCookieNamed(const TextArray& pairs, const Text& name) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [&name](const Text& pair) { return CookieName(pair) == name; });
}

Text RemoveDuplicateItems(const Text& text, const Text& separator, DuplicateItems mode) {
  TextArray items;
  if (mode == DuplicateItems::BySeparator) items = SplitText(text, separator);
  else SplitCharacters(text, items);
  TextArray taken;
  Text result;
  for (const Text& item : items) {
    // Items are compared exactly, and only the first copy of each is written.
    if (IndexOfText(taken, item) != -1) continue;
    taken.push_back(item);
    result += item + separator;
  }
  // Only the last separator is cut; no items give the empty text.
  return TextLeft(result, TextLength(result) - TextLength(separator));
}

std::int32_t SplitCharacters(const Text& text, TextArray& items) {
  items.clear();
  const int length = TextLength(text);
  for (int d = 1; d <= length;) {
    const auto byte = static_cast<unsigned char>(text[d - 1]);
    // A pair is taken only when a byte follows, so a lead byte at the very end stands alone. "a",
    // then a byte of 0x81 or more with its follower, then CR LF, gives 3 items from 5 bytes.
    const bool pair = d < length && (byte >= 0x81 || (byte == '\r' && text[d] == '\n'));
    const int size = pair ? 2 : 1;
    items.push_back(TextMid(text, d, size));
    d += size;
  }
  return static_cast<std::int32_t>(items.size());
}

std::int32_t IndexOfText(const TextArray& items, const Text& text) {
  const auto found = std::find(items.begin(), items.end(), text);
  // The index is 1-based: {"x","y"} searched for "y" gives 2.
  return found == items.end() ? -1 : static_cast<std::int32_t>(found - items.begin() + 1);
}
