#pragma once
// Lookup tables for code page 936, built once from glibc's iconv "CP936" so that conversions
// keep its mapping exactly but run at table speed.

#include <cstddef>
#include <cstdint>

namespace gbk {

// Unicode of a single byte below 0x100, or of a lead/trail pair; 0 where iconv knows none.
struct Tables {
  char16_t singleByte[256];
  char16_t doubleByte[65536];  // indexed by lead << 8 | trail
  std::uint16_t encode[65536]; // Unicode -> byte (< 0x100) or lead << 8 | trail; 0 = none
};

inline bool IsLeadByte(std::uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
inline bool IsTrailByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// The bytes of the character that starts `bytes` (of which `available` are there, at least one):
// a lead byte with a trail byte behind it makes one character, whether the table maps the pair or
// not; any other byte stands alone. Each character decodes to one UTF-16 unit.
inline std::size_t CharacterLength(const std::uint8_t* bytes, std::size_t available) {
  return IsLeadByte(bytes[0]) && available > 1 && IsTrailByte(bytes[1]) ? 2 : 1;
}

const Tables& GetTables();

// Starts building the tables on a thread of their own, for a program that has other work to do
// before its first conversion; that conversion then waits at most for the rest of the building.
// Without a thread to be had, the first conversion builds them as usual.
void BuildTablesAhead();

} // namespace gbk
