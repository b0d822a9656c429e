/*
 * Copies ranges of byte arrays, checking every count and position so that an out-of-range request
 * gives a shorter or empty array instead of reading past the data.
 */
#include "text/bytes.h"

#include <algorithm>

int BytesLength(const Bytes& bytes) { return static_cast<int>(bytes.size()); }

Bytes BytesLeft(const Bytes& bytes, int n) { return BytesMid(bytes, 1, n); }

Bytes BytesMid(const Bytes& bytes, int start, int n) {
  // Positions count from 1, so start 1 is index 0; with 5 bytes, start 4 and n 10 give indices 3
  // and 4.
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (n <= 0 || from >= bytes.size()) return {};
  const std::size_t count = std::min(bytes.size() - from, static_cast<std::size_t>(n));
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

Bytes ZeroBytes(int n) { return n <= 0 ? Bytes() : Bytes(static_cast<std::size_t>(n), 0); }

Bytes PointerToBytes(const void* address, int length) {
  if (address == nullptr || length <= 0) return {};
  const auto* begin = static_cast<const std::uint8_t*>(address);
  // The address must have length readable bytes behind it; nothing here can check that.
  return Bytes(begin, begin + length);
}
