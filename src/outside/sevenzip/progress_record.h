#pragma once
// The record whose address the library hands to the progress routine: 1,080 bytes, little-endian.
#ifndef SEVENZIP_LIBRARY_INTERNAL
#error only the archive library should include this header.
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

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

// Sets the sizes of a file of `size` bytes of which `written` are out. Sizes past the record's 32
// bits are given in larger units, both alike, so that their ratio still tells how far the file is.
inline void SetProgressSizes(ProgressRecord& record, std::int64_t size, std::int64_t written) {
  while (size > std::numeric_limits<std::int32_t>::max()) {
    size >>= 1;
    written >>= 1;
  }
  record.fileSize = static_cast<std::int32_t>(std::max<std::int64_t>(size, 0));
  record.writtenSize =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(written, 0, record.fileSize));
}

// The routine's state argument.
constexpr std::int32_t kProgressFileStart = 0;
constexpr std::int32_t kProgressFileData = 1;
constexpr std::int32_t kProgressEnd = 2;

} // namespace sevenzip
