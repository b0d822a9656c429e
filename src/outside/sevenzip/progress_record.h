#pragma once
// The record whose address the library hands to the progress routine: 1,080 bytes, little-endian.
#ifndef SEVENZIP_LIBRARY_INTERNAL
#error only the archive library should include this header.
#endif

#include <cstddef>
#include <cstdint>

namespace sevenzip {

struct ProgressRecord {
  std::int32_t fileSize = 0;    // bytes of the file being extracted
  std::int32_t writtenSize = 0; // bytes of it written so far
  char entryName[513] = {};     // the name in the archive, GBK, "\" between levels
  char alignment1[3] = {};
  char destinationName[513] = {}; // the Windows-style path written, GBK
  char alignment2[3] = {};
  std::int32_t reserved1[6] = {};
  std::uint8_t reserved2[8] = {};
  std::uint8_t reserved3[8] = {};
};

static_assert(sizeof(ProgressRecord) == 1080);
static_assert(offsetof(ProgressRecord, destinationName) == 524);

// The routine's state argument.
constexpr std::int32_t kProgressFileStart = 0;
constexpr std::int32_t kProgressFileData = 1;
constexpr std::int32_t kProgressEnd = 2;

} // namespace sevenzip
