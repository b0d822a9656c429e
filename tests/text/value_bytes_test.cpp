/*
 * Checks ToBytes, which lays values out as little-endian bytes (text without a terminator, cut at
 * its first zero byte), and ReadValueFromBytes, which reads a value back from a 1-based offset.
 */
#include "text/value_bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(ToBytes, LaysValuesOutLittleEndian) {
  EXPECT_EQ(ToBytes(Text("ab")), (Bytes{'a', 'b'})) << "no terminating zero";
  EXPECT_EQ(ToBytes(Text("a\0b", 3)), (Bytes{'a'}));
  EXPECT_EQ(ToBytes(Text()), Bytes{});
  EXPECT_EQ(ToBytes(std::int32_t{0x01020304}), (Bytes{4, 3, 2, 1}));
  EXPECT_EQ(ToBytes(std::int16_t{-2}), (Bytes{0xFE, 0xFF}));
  // 1.0 as an IEEE 754 double has only its two highest bytes set, and they are stored last.
  EXPECT_EQ(ToBytes(1.0), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(ReadValueFromBytes, ReadsWhatIsStoredInside) {
  // Bytes 2 to 5 hold 0x01020304 in little-endian order, and "hi" at 6 and 7 is followed by a zero
  // byte.
  const Bytes record{'x', 0x04, 0x03, 0x02, 0x01, 'h', 'i', 0, 'z'};
  EXPECT_EQ(ReadValueFromBytes<std::int32_t>(record, 2), 0x01020304);
  EXPECT_EQ(ReadValueFromBytes<std::uint8_t>(record), 'x');
  // An int32 at offset 7 would need bytes 7 to 10 of this 9-byte record, so the read yields 0.
  // Offset 0 and INT_MAX yield 0 as well.
  EXPECT_EQ(ReadValueFromBytes<std::int32_t>(record, 7), 0) << "runs past the end";
  EXPECT_EQ(ReadValueFromBytes<std::int32_t>(record, 0), 0);
  EXPECT_EQ(ReadValueFromBytes<std::int32_t>(record, INT_MAX), 0);
  // Text is read until a zero byte or the end; offsets outside 1 to 9 give empty text.
  EXPECT_EQ(ReadValueFromBytes<Text>(record, 6), "hi") << "up to the first zero byte";
  EXPECT_EQ(ReadValueFromBytes<Text>(record, 9), "z") << "up to the end";
  EXPECT_EQ(ReadValueFromBytes<Text>(record, 8), "");
  EXPECT_EQ(ReadValueFromBytes<Text>(record, 10), "");
  EXPECT_EQ(ReadValueFromBytes<Text>(record, INT_MIN), "");
  EXPECT_EQ(ReadValueFromBytes<Text>(Bytes{}), "");
  EXPECT_EQ(ReadValueFromBytes<double>(ToBytes(2.5)), 2.5);
}

} // namespace
