#pragma once
// The archive library's progress record, whose address the library hands to the progress routine:
// 1,080 bytes, little-endian. The leading 1,040 bytes are the part about one file.

#include <cstddef>
#include <cstdint>

struct ExtractProgress {
  std::int32_t FileSize;    // size of the file being extracted
  std::int32_t WrittenSize; // bytes of it written so far
  char FileName[513];
  char alignment1[3];
  char DestName[513]; // path of the extracted file, zero-terminated, GBK
  char alignment2[3];
  std::int32_t unused1[6];
  std::uint8_t unused2[8];
  std::uint8_t unused3[8];
};

constexpr std::size_t kExtractProgressFilePartSize = 1040;

static_assert(sizeof(ExtractProgress) == 1080);
static_assert(offsetof(ExtractProgress, WrittenSize) == 4);
static_assert(offsetof(ExtractProgress, DestName) == 524);
static_assert(offsetof(ExtractProgress, unused1) == kExtractProgressFilePartSize);
