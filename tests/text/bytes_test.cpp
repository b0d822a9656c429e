/*
 * Checks the byte-array helpers at their edges: out-of-range counts and starts are clipped instead
 * of failing, and null or negative inputs give empty arrays.
 */
#include "text/bytes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(BytesParts, ClipToTheArray) {
  // The zero byte in the middle shows that these helpers count bytes, not characters up to a
  // terminator.
  const Bytes data{1, 0, 3, 4};
  struct Case {
    const char* name;
    Bytes result;
    Bytes expected;
  };
  // BytesMid counts its start from 1, so for {1,0,3,4} a start of 2 and a length of 2 gives {0,3}.
  const Case cases[] = {
      {"left", BytesLeft(data, 2), {1, 0}},
      {"left beyond the length", BytesLeft(data, INT_MAX), data},
      {"left of a negative count", BytesLeft(data, -1), {}},
      {"mid", BytesMid(data, 2, 2), {0, 3}},
      {"mid start below 1 counts as 1", BytesMid(data, INT_MIN, 2), {1, 0}},
      {"mid to the end", BytesMid(data, 3, INT_MAX), {3, 4}},
      {"mid past the end", BytesMid(data, 5, 1), {}},
      {"mid of zero bytes", BytesMid(data, 1, 0), {}},
      {"zero bytes", ZeroBytes(3), {0, 0, 0}},
      {"no zero bytes", ZeroBytes(-3), {}},
      {"copy of memory", PointerToBytes(data.data() + 1, 2), {0, 3}},
      {"null address", PointerToBytes(nullptr, 4), {}},
      {"negative length", PointerToBytes(data.data(), -1), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  EXPECT_EQ(BytesLength(data), 4) << "zero bytes count";
}

TEST(BytesData, GivesTheAddressOfTheFirstByte) {
  Bytes data{7, 8};
  // BytesData returns a writable pointer into the array itself, as the write below shows.
  EXPECT_EQ(BytesData(data), data.data());
  EXPECT_EQ(BytesDataOrNull(data), data.data());
  EXPECT_EQ(BytesDataOrNull(Bytes{}), nullptr);
  *BytesData(data) = 9;
  EXPECT_EQ(data[0], 9) << "the address is the array's own data";
}

} // namespace
