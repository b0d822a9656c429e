// Cutting, searching, counting, replacing and splitting GBK text around markers.

#include "fuzz_input.h"
#include "text/characters.h"
#include "text/cutting.h"
#include "text/letter_case.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/splitting.h"

namespace {

// The size test comes first: without it, content.size() - piece.size() wraps around for a longer
// piece and substr throws.
bool IsSuffixOf(const Text& piece, const Text& text) {
  const std::string_view content = TextContent(text);
  return content.size() >= piece.size() && content.substr(content.size() - piece.size()) == piece;
}

// substr clamps at the text's end, so a piece longer than the text simply compares unequal and no
// size test is needed.
bool IsPrefixOf(const Text& piece, const Text& text) {
  return TextContent(text).substr(0, piece.size()) == piece;
}

} // namespace

// Fields: text, first marker, second marker, start (int32), flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input(data, size);
  const Text& text = input.Field(0);
  const Text& marker = input.Field(1);
  const Text& endMarker = input.Field(2);
  // The raw int32 of field 3, so zero, negative and huge starts all reach the functions below.
  const int start = input.Number(3);
  const bool ignoreCase = (input.Byte(4) & 1) != 0;
  // Positions found below are held to 1-based values from 1 to this length, with -1 for not found.
  const int length = TextLength(text);

  fuzz::Check(IsSuffixOf(TextRightOfLast(text, marker, start, ignoreCase), text),
              "TextRightOfLast gives the end of the text");
  fuzz::Check(IsPrefixOf(TextLeftOf(text, marker, start, ignoreCase), text),
              "TextLeftOf gives the start of the text");
  fuzz::Check(TextLength(TextBetween(text, marker, endMarker, start, ignoreCase)) <= length,
              "TextBetween gives a piece of the text");
  // The flag is passed inverted here, as it is to ReplaceText below.
  const int count = CountOccurrences(text, marker, !ignoreCase);
  // An empty marker is exempt from the upper bound; its count is only required not to be negative.
  fuzz::Check(count >= 0 && (marker.empty() || count <= length), "CountOccurrences in range");

  const int found = FindText(text, marker, start, ignoreCase);
  fuzz::Check(found == -1 || (found >= 1 && found <= length), "FindText in range");
  const int foundBack = FindTextReverse(text, marker, start, ignoreCase);
  fuzz::Check(foundBack == -1 || (foundBack >= 1 && foundBack <= length),
              "FindTextReverse in range");

  (void)ReplaceText(text, marker, endMarker, start, input.Number(5), !ignoreCase);
  (void)SplitText(text, marker, input.Number(5));
  (void)TrimSpaces(text);
  // Field 0 is arbitrary bytes, so both case changes must keep TextLength even where the bytes do
  // not form whole characters.
  fuzz::Check(TextLength(ToUpperCase(text)) == length && TextLength(ToLowerCase(text)) == length,
              "case changes keep the length");
  return 0;
}
