/*
 * Checks ToUpperCase and ToLowerCase on byte texts. Only ASCII letters change, a byte that follows
 * a lead byte above 0x7F is the second half of a character and stays as it is, and results stop at
 * the first zero byte.
 */
#include "text/letter_case.h"

#include <gtest/gtest.h>

namespace {

TEST(LetterCase, ChangesOnlyAsciiLettersThatStandAlone) {
  struct Case {
    const char* name;
    Text text;
    Text upper;
    Text lower;
  };
  // In "\x81\x41\x61", the 0x41 is the trail byte of the character and stays, so only the
  // standalone 0x61 changes case.
  const Case cases[] = {
      {"ascii", "aB1-z", "AB1-Z", "ab1-z"},
      {"bytes above 0x7F stay", "\xE0\xC0", "\xE0\xC0", "\xE0\xC0"},
      // 0x81 0x61 and 0x81 0x41 are two different characters.
      {"second byte of a character stays", "\x81\x61\x81\x41", "\x81\x61\x81\x41",
       "\x81\x61\x81\x41"},
      {"letter behind a character changes", "\x81\x41\x61", "\x81\x41\x41", "\x81\x41\x61"},
      {"stray lead byte at the end", "a\x81", "A\x81", "a\x81"},
      {"text ends at its first zero byte", Text("a\0b", 3), "A", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUpperCase(c.text), c.upper) << c.name;
    EXPECT_EQ(ToLowerCase(c.text), c.lower) << c.name;
  }
}

} // namespace
