#pragma once
// Byte arrays: length, parts, zero-filled arrays, copies of memory and the address of the data.
// Counts and positions (from 1) out of range are clipped to the array.

#include "platform/kernel/text_types.h"

#include <cstdint>

int BytesLength(const Bytes& bytes);

// The first min(n, length) bytes; n <= 0 gives none.
Bytes BytesLeft(const Bytes& bytes, int n);

// Up to n bytes from `start` (below 1 counts as 1); none when start is past the end or n <= 0.
Bytes BytesMid(const Bytes& bytes, int start, int n);

// n zero bytes; n <= 0 gives none.
Bytes ZeroBytes(int n);

// A copy of `length` bytes at `address`; a null address or a length <= 0 gives none.
Bytes PointerToBytes(const void* address, int length);

// The address of the first data byte, for handing a buffer to a platform call together with its
// length. An empty array has no data byte: its address may be anything and must not be read.
inline std::uint8_t* BytesData(Bytes& bytes) { return bytes.data(); }
inline const std::uint8_t* BytesData(const Bytes& bytes) { return bytes.data(); }

// As BytesData, but null for an empty array.
inline std::uint8_t* BytesDataOrNull(Bytes& bytes) {
  return bytes.empty() ? nullptr : bytes.data();
}
inline const std::uint8_t* BytesDataOrNull(const Bytes& bytes) {
  return bytes.empty() ? nullptr : bytes.data();
}
