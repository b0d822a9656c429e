/*
 * Encodes bytes three at a time into four alphabet characters, then pads a one- or two-byte tail
 * with "=".
 */
#include "text/base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

Text Base64Encode(const Bytes& bytes) {
  Text encoded;
  // Four characters for each started group of three: 5 bytes reserve 8.
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    encoded += kAlphabet[group >> 18];
    encoded += kAlphabet[group >> 12 & 0x3F];
    encoded += kAlphabet[group >> 6 & 0x3F];
    encoded += kAlphabet[group & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // A one-byte tail 0x4D gives indices 19 and 16, "TQ", then "=="; a two-byte tail gives three
    // characters and one "=".
    const unsigned group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    encoded += kAlphabet[group >> 18];
    encoded += kAlphabet[group >> 12 & 0x3F];
    encoded += rest == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
    encoded += '=';
  }
  return encoded;
}
