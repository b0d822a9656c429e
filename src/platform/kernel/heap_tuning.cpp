/*
 * Sets glibc's mmap and trim thresholds once: 32 << 20 is 33,554,432 bytes (32 MiB), and 64 << 20
 * is 64 MiB.
 */
#include "platform/kernel/heap_tuning.h"

#include <malloc.h>

#include <mutex>

namespace {

constexpr int kMappedFromBytes = 32 << 20;
constexpr int kTrimmedFromBytes = 64 << 20;

} // namespace

void TuneHeapForLargeBuffers() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimmedFromBytes);
  });
}
