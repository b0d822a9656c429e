/*
 * Rewrites and reads CR LF header blocks. NormalizeHeaderBlock splits the block, drops lines
 * without a ":", re-cases each name part by part through RecaseName and CapitalizeFirst, and
 * rejoins the lines. The other functions each look at one line or the whole text: name and value
 * around the first ":", a value found by a name prefix, and a case-ignoring search.
 */
#include "web/header_block.h"

#include "text/characters.h"
#include "text/cutting.h"
#include "text/letter_case.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/splitting.h"

namespace {

constexpr char kLineBreak[] = "\r\n";

// Each "-"-separated part of the name gets CapitalizeFirst; a "-" at either end or twice in a row
// stays where it is.
Text RecaseName(const Text& name) {
  Text recased;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = name.find('-', start);
    // When no "-" remains, dash is npos and substr takes the rest. "content-type" gives
    // "Content-Type", and "x--a" gives "X--A" because the empty part stays empty.
    recased += CapitalizeFirst(name.substr(start, dash - start));
    if (dash == Text::npos) return recased;
    recased += '-';
    start = dash + 1;
  }
}

} // namespace

HeaderBlock NormalizeHeaderBlock(const HeaderBlock& block) {
  HeaderBlock normalized;
  for (const Text& line : SplitText(block, kLineBreak)) {
    const int colon = FindText(line, ":");
    if (colon == -1) continue;
    // The separator goes in only between kept lines, so the block never ends with CR LF.
    if (!normalized.empty()) normalized += kLineBreak;
    // The colon is 1-based, so TextLeft takes the name and TextMid keeps the ":" and the value
    // untouched: "content-type: a" becomes "Content-Type: a".
    normalized += RecaseName(TextLeft(line, colon - 1)) + TextMid(line, colon, TextLength(line));
  }
  return normalized;
}

Text CapitalizeFirst(const Text& text) {
  return ToUpperCase(TextLeft(text, 1)) + TextMid(text, 2, TextLength(text));
}

Text HeaderLineName(const Text& line) {
  const int colon = FindText(line, ":");
  return colon == -1 ? Text() : TrimSpaces(TextLeft(line, colon - 1));
}

Text HeaderLineValue(const Text& line) {
  const int colon = FindText(line, ":");
  return colon == -1 ? Text() : TrimSpaces(TextMid(line, colon + 1, TextLength(line)));
}

Text HeaderValueByName(const Text& headerText, const Text& name) {
  for (const Text& line : SplitText(headerText, kLineBreak)) {
    // Only a prefix is tested, so "Set" also stops at a "Set-Cookie: x" line, which holds no "Set:
    // " and gives empty.
    if (TextLeft(line, TextLength(name)) == name) return TextRightOfLast(line, name + ": ");
  }
  return {};
}

bool HoldsIgnoringCase(const Text& text, const Text& sought) {
  return FindText(text, sought, 1, true) != -1;
}
