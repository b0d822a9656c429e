/*
 * Checks Base64Encode against fixed inputs that cover every padding length, the two highest
 * letters of the alphabet and zero bytes.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Encode, EncodesWithPadding) {
  struct Case {
    Bytes bytes;
    Text expected;
  };
  const Case cases[] = {
      // RFC 4648, section 10.
      {{}, ""},
      {{'f'}, "Zg=="},
      {{'f', 'o'}, "Zm8="},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{'f', 'o', 'o', 'b'}, "Zm9vYg=="},
      {{'f', 'o', 'o', 'b', 'a'}, "Zm9vYmE="},
      {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
      // The last two letters of the alphabet, and zero bytes.
      {{0xFB, 0xFF}, "+/8="},
      {{0xFF, 0xFE, 0xFD}, "//79"},
      {{0}, "AA=="},
      {{'u', 's', 'e', 'r', ':', 'p', 'w'}, "dXNlcjpwdw=="},
  };
  for (const auto& c : cases) {
    // Prints the input length on failure, because the byte values themselves are not shown.
    EXPECT_EQ(Base64Encode(c.bytes), c.expected) << c.bytes.size() << " bytes";
  }
}

} // namespace
