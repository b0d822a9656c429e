// The sizes in the progress record, which has 32 bits for each.

#define SEVENZIP_LIBRARY_INTERNAL
#include "outside/sevenzip/progress_record.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressRecordSizes, KeepTheirRatioPastThirtyTwoBits) {
  struct Case {
    std::int64_t size;
    std::int64_t written;
    std::int32_t expectedSize;
    std::int32_t expectedWritten;
  };
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  // A size above 32 bits divides both values by the same factor, so written/size keeps its ratio.
  // For example, 6 GiB (6442450944) becomes 1610612736 and 3 GiB becomes 805306368, both a quarter
  // and still one half of each other. Since 2 GiB − 1 fits in 32 bits, it passes unchanged.
  const Case cases[] = {
      {1000, 999, 1000, 999},
      {0, 0, 0, 0},
      {2 * kGiB - 1, kGiB, 2147483647, 1073741824},
      {6 * kGiB, 3 * kGiB, 1610612736, 805306368},
      {6 * kGiB, 6 * kGiB, 1610612736, 1610612736},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    sevenzip::ProgressRecord record;
    sevenzip::SetProgressSizes(record, c.size, c.written);
    EXPECT_EQ(record.fileSize, c.expectedSize);
    EXPECT_EQ(record.writtenSize, c.expectedWritten);
  }
}

} // namespace
