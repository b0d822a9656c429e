// Random bytes through the searching, cutting and conversion routines. Under the sanitizers of
// the test build this also shows that no routine reads or writes outside its input or output.

#include "text/base64.h"
#include "text/code_pages.h"
#include "text/cutting.h"
#include "text/letter_case.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/splitting.h"
#include "text/value_text.h"

#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace {

// Number of random cases each test runs.
constexpr int kIterations = 3000;

// Few distinct bytes, so that matches, near matches, lead bytes, trail bytes that look like
// letters and zero bytes are all frequent.
class RandomBytes {
public:
  explicit RandomBytes(std::uint32_t seed) : engine_(seed) {}

  // Bytes from the first `kinds` entries of the alphabet: few kinds make repeats and partial
  // matches frequent.
  Text Next(std::size_t maxLength, std::size_t kinds = 12) {
    // The zero byte comes last in the alphabet, so Next with fewer kinds never produces one. With
    // three kinds only 'a', 'A' and 0xB0 occur, which mixes a case pair with a lead byte.
    static constexpr char kAlphabet[] = {'a',    'A',    '\xB0', '/', ' ',    '5',
                                         '\x80', '\xA1', '\xA3', 'b', '\xFF', '\0'};
    // The length is uniform over 0 to maxLength inclusive, so empty texts occur too.
    Text text(std::uniform_int_distribution<std::size_t>(0, maxLength)(engine_), '\0');
    for (char& byte : text) {
      byte = kAlphabet[std::uniform_int_distribution<std::size_t>(0, kinds - 1)(engine_)];
    }
    return text;
  }

  // Often a piece of the text itself, so that there is something to find.
  Text Sought(const Text& text) {
    // Returns a fresh short text when the text is empty or on a coin flip. Otherwise it returns a
    // slice of 1 to 4 bytes from a random offset, which substr shortens if it runs past the end of
    // the text.
    if (text.empty() || Flip()) return Next(4, Kinds());
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(engine_);
    return text.substr(at, std::uniform_int_distribution<std::size_t>(1, 4)(engine_));
  }

  // Half of the time three kinds, which makes matches likely; otherwise the full alphabet,
  // including the zero byte.
  std::size_t Kinds() { return Flip() ? 3 : 12; }

  Bytes AnyBytes(std::size_t maxLength) {
    Bytes bytes(std::uniform_int_distribution<std::size_t>(0, maxLength)(engine_));
    // Keeps the low eight bits of each 32-bit draw, so every byte value can occur.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(engine_());
    return bytes;
  }

  // Returns INT_MIN or INT_MAX a tenth of the time each, and otherwise a value from -3 to
  // length+3, so both ends and the values just beyond them are covered.
  int Position(std::size_t length) {
    switch (std::uniform_int_distribution<int>(0, 9)(engine_)) {
    case 0:
      return INT_MIN;
    case 1:
      return INT_MAX;
    default:
      return std::uniform_int_distribution<int>(-3, static_cast<int>(length) + 3)(engine_);
    }
  }

  bool Flip() { return engine_() % 2 == 0; }

private:
  std::mt19937 engine_;
};

// The search as a plain definition: try every character start in turn, compare byte by byte.
std::vector<std::size_t> CharacterStarts(std::string_view text, std::size_t from) {
  std::vector<std::size_t> starts;
  for (std::size_t i = from; i < text.size();) {
    const bool lead = static_cast<std::uint8_t>(text[i]) >= 0x80;
    if (lead && i + 1 == text.size()) break;
    starts.push_back(i);
    i += lead ? 2 : 1;
  }
  return starts;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// With ignoreCase, only bytes that are not the second byte of a two-byte character in sought are
// folded. The trail flag tracks that, starting from a character start.
bool MatchesAt(std::string_view text, std::string_view sought, std::size_t at, bool ignoreCase) {
  if (at + sought.size() > text.size()) return false;
  bool trail = false;
  for (std::size_t k = 0; k < sought.size(); ++k) {
    const bool fold = ignoreCase && !trail;
    if ((fold ? Lower(sought[k]) : sought[k]) != (fold ? Lower(text[at + k]) : text[at + k]))
      return false;
    trail = !trail && static_cast<std::uint8_t>(sought[k]) >= 0x80;
  }
  return true;
}

// Reference forward search. Both texts are cut at their first zero byte, and any start below 1
// means the first byte. The result is the 1-based position of the first match that begins at a
// character start, or -1. An empty sought text gives 1 whenever the start lies inside the text.
int ReferenceFind(const Text& text, const Text& sought, int start, bool ignoreCase) {
  const std::string_view view(text.c_str()), needle(sought.c_str());
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (from >= view.size()) return -1;
  if (needle.empty()) return 1;
  for (std::size_t at : CharacterStarts(view, from)) {
    if (MatchesAt(view, needle, at, ignoreCase)) return static_cast<int>(at) + 1;
  }
  return -1;
}

// Reference reverse search. Without a start the whole text is searched; with one, a match must end
// by byte start-1, so a start of 1 or less gives -1. The last fitting character start wins: for
// "a/b/c", "/" and start 4 the end is 3, so the slash at 2 is found.
int ReferenceFindReverse(const Text& text, const Text& sought, std::optional<int> start,
                         bool ignoreCase) {
  const std::string_view view(text.c_str()), needle(sought.c_str());
  const std::int64_t last = start ? std::int64_t{*start} - 1 : std::int64_t(view.size());
  if (last < 1 || view.empty()) return -1;
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(last), view.size());
  if (needle.empty()) return 1;
  int found = -1;
  for (std::size_t at : CharacterStarts(view, 0)) {
    if (at + needle.size() <= end && MatchesAt(view, needle, at, ignoreCase))
      found = static_cast<int>(at) + 1;
  }
  return found;
}

// A piece counts as part of the text if it occurs in the text up to its first zero byte; an empty
// piece always does.
bool IsPartOf(const Text& piece, const Text& text) {
  return Text(text.c_str()).find(piece) != Text::npos;
}

TEST(RandomInput, SearchesAgreeWithTheirPlainDefinition) {
  // The fixed seed makes any failure repeat on every run, and the printed inputs reproduce it.
  RandomBytes random(20240601);
  for (int i = 0; i < kIterations; ++i) {
    const Text text = random.Next(40, random.Kinds());
    const Text sought = random.Sought(text);
    const bool ignoreCase = random.Flip();
    const int start = random.Position(text.size());
    ASSERT_EQ(FindText(text, sought, start, ignoreCase),
              ReferenceFind(text, sought, start, ignoreCase))
        << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " " << start;
    const std::optional<int> reverseStart =
        random.Flip() ? std::nullopt : std::optional<int>(random.Position(text.size()));
    ASSERT_EQ(FindTextReverse(text, sought, reverseStart, ignoreCase),
              ReferenceFindReverse(text, sought, reverseStart, ignoreCase))
        << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " "
        << reverseStart.value_or(0);

    // The expected count comes from repeated reference searches, each resuming just behind the
    // previous match.
    int expectedCount = 0;
    if (!Text(sought.c_str()).empty()) {
      const int length = static_cast<int>(Text(sought.c_str()).size());
      for (int p = ReferenceFind(text, sought, 1, ignoreCase); p != -1;
           p = ReferenceFind(text, sought, p + length, ignoreCase))
        ++expectedCount;
    }
    // CountOccurrences takes a case-sensitive flag, the opposite of ignoreCase.
    ASSERT_EQ(CountOccurrences(text, sought, !ignoreCase), expectedCount)
        << testing::PrintToString(text) << " " << testing::PrintToString(sought);
  }
}

TEST(RandomInput, CuttingGivesPiecesOfTheText) {
  RandomBytes random(7);
  for (int i = 0; i < kIterations; ++i) {
    const Text text = random.Next(40, random.Kinds());
    const Text marker = random.Sought(text);
    const Text other = random.Sought(text);
    const int position = random.Position(text.size());
    const bool ignoreCase = random.Flip();
    // Every cutting result, with random markers and positions, must occur inside the text.
    const Text pieces[] = {
        TextRightOfLast(text, marker, position, ignoreCase),
        TextLeftOf(text, marker, position, ignoreCase),
        TextBetween(text, marker, other, position, ignoreCase),
        TextMid(text, position, random.Position(text.size())),
        TrimSpaces(text),
    };
    for (const Text& piece : pieces) {
      ASSERT_TRUE(IsPartOf(piece, text)) << testing::PrintToString(text);
    }

    // Joining the split items with the separator, both cut at their first zero byte, must give
    // back the text, or the text minus one separator at its end.
    const Text view(text.c_str());
    const Text separator(marker.c_str());
    Text joined;
    const TextArray items = SplitText(text, marker);
    for (std::size_t k = 0; k < items.size(); ++k) joined += (k ? separator : "") + items[k];
    ASSERT_TRUE(joined == view || joined + separator == view) << testing::PrintToString(text);

    const Text replaced = ReplaceText(text, marker, other, position, std::nullopt, !ignoreCase);
    // Replacing the marker with itself must keep the length of the text up to its first zero byte.
    ASSERT_EQ(ReplaceText(text, marker, marker, position, std::nullopt, !ignoreCase).size(),
              view.size());
    ASSERT_EQ(ToUpperCase(replaced).size(), replaced.size());
    (void)ToInteger(text);
  }
}

TEST(RandomInput, ConversionsStayInsideTheirBuffers) {
  RandomBytes random(99);
  for (int i = 0; i < kIterations; ++i) {
    const Bytes bytes = random.AnyBytes(48);
    // Each random byte array is converted both as GBK input and as UTF-8 input.
    for (int codePage : {936, 65001}) {
      const Bytes wide = MultiByteToUtf16(bytes, codePage);
      ASSERT_EQ(wide.size() % 2, 0u);
      if (!wide.empty()) {
        ASSERT_EQ(wide[wide.size() - 2] | wide.back(), 0) << "ends in a zero unit";
      }
      const Bytes narrow = Utf16ToMultiByte(wide, codePage);
      // Converting back stops at the first zero unit, so no zero byte may appear in the result.
      ASSERT_EQ(std::count(narrow.begin(), narrow.end(), 0), 0);
    }
    const Text gbk = Utf8BytesToGbk(bytes);
    ASSERT_EQ(gbk.find('\0'), Text::npos);
    ASSERT_EQ(Utf16ToGbk(bytes).find('\0'), Text::npos);
    // Base64 gives four characters for each started group of three bytes: 4 bytes give (4+2)/3*4 =
    // 8.
    ASSERT_EQ(Base64Encode(bytes).size(), (bytes.size() + 2) / 3 * 4);
  }
}

TEST(RandomInput, ValidGbkTextSurvivesTheRoundTrips) {
  std::mt19937 engine(3);
  for (int i = 0; i < kIterations; ++i) {
    // ASCII and the first-level Chinese characters, which GBK and Unicode both hold.
    Text gbk;
    for (int n = engine() % 24; n > 0; --n) {
      if (engine() % 3 == 0) {
        // Single bytes from 1 to 0x7F are never zero, so the text never ends early.
        gbk += static_cast<char>(1 + engine() % 0x7F);
      } else {
        // The lead byte is 0xB0 to 0xD6 and the trail byte 0xA1 to 0xFE, the range the comment
        // above says both encodings hold.
        gbk += static_cast<char>(0xB0 + engine() % (0xD7 - 0xB0));
        gbk += static_cast<char>(0xA1 + engine() % (0xFF - 0xA1));
      }
    }
    // Goes from GBK to UTF-16 and back, then from UTF-16 to UTF-8 and on to GBK. Each path must
    // return the original bytes.
    const Bytes wide = TextToUtf16(gbk, 936);
    ASSERT_EQ(Utf16ToGbk(wide), gbk);
    const Bytes utf8 = Utf16ToMultiByte(wide, 65001);
    ASSERT_EQ(Utf8BytesToGbk(utf8), gbk);
  }
}

} // namespace
