#pragma once
// Values laid out as bytes, and read back from them. Numbers are stored little-endian in their
// own width.

#include "platform/kernel/text_types.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "numbers are copied as they lie");

template <typename Value>
concept StoredNumber = std::is_arithmetic_v<Value> && !std::same_as<Value, bool>;

// The text's bytes, without a terminating zero.
Bytes ToBytes(const Text& text);

template <StoredNumber Number> Bytes ToBytes(Number value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The value stored at `position` (from 1). A number that does not lie wholly inside the bytes
// reads as 0. A text runs to the first zero byte or the end; outside the bytes it is empty.
template <typename Value>
requires StoredNumber<Value> || std::same_as<Value, Text>
    Value ReadValueFromBytes(const Bytes& bytes, int position = 1) {
  if (position < 1 || static_cast<std::size_t>(position) > bytes.size()) return Value{};
  const auto begin = bytes.begin() + (position - 1);
  if constexpr (std::same_as<Value, Text>) {
    return Text(begin, std::find(begin, bytes.end(), 0));
  } else {
    if (static_cast<std::size_t>(bytes.end() - begin) < sizeof(Value)) return Value{};
    Value value;
    std::memcpy(&value, &*begin, sizeof value);
    return value;
  }
}
