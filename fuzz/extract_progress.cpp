// The archive library's progress calls: any progress record, state argument and extraction state,
// with and without a progress routine of the caller's.

#include "engine/extract_progress.h"
#include "engine/archive_extraction.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kControlSize = 9;

int g_calls = 0;
Text g_name;
std::int32_t g_percent = 0;

void Record(const Text& fileName, std::int32_t percent) {
  ++g_calls;
  g_name = fileName;
  g_percent = percent;
}

std::int32_t Int32At(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  std::int32_t number;
  std::memcpy(&number, &value, sizeof number);
  return number;
}

} // namespace

// Not cut into fields, since the record is binary: a flag byte (bit 0: a routine is set, bit 1: a
// root replacement is set), the state argument and the extraction state (int32 each), then the
// record, filled up with zero bytes to its full size. The end call (state argument 2) gets no
// record at all, since it must not read one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t control[kControlSize] = {};
  std::memcpy(control, data, std::min(size, kControlSize));
  const bool routineSet = (control[0] & 1) != 0;
  const std::int32_t state = Int32At(control + 1);
  std::int32_t extractState = Int32At(control + 5);
  // A pause lasts until another thread ends it, which one run cannot do.
  if (extractState == 2) extractState = 0;

  ExtractProgress record;
  std::memset(&record, 0, sizeof record);
  if (size > kControlSize)
    std::memcpy(&record, data + kControlSize, std::min(size - kControlSize, sizeof record));

  ExtractCallback = routineSet ? Record : nullptr;
  ExtractRootReplacement = (control[0] & 2) != 0 ? "R:" : "";
  ExtractState = extractState;
  g_calls = 0;
  const bool goOn = ExtractProgressCallback(0, 0, state, state == 2 ? nullptr : &record);

  if (extractState == 1) {
    fuzz::Check(!goOn, "a cancel stops the extraction");
    fuzz::Check(ExtractState == 1, "a cancel stays");
    fuzz::Check(g_calls == 0, "a cancelled call reports nothing");
    return 0;
  }
  fuzz::Check(goOn, "any state but cancel and pause goes on");
  fuzz::Check(ExtractState == 0, "the state is set back to run");
  fuzz::Check(g_calls == (routineSet ? 1 : 0), "the routine is called once when set");
  if (!routineSet) return 0;
  if (state == 2) {
    fuzz::Check(g_name.empty() && g_percent == 100, "the end reports 100 without a name");
    return 0;
  }
  fuzz::Check(g_name.size() <= sizeof record.DestName, "the name comes from the record");
  if (record.FileSize > 0 && record.WrittenSize >= 0 && record.WrittenSize <= record.FileSize)
    fuzz::Check(g_percent >= 0 && g_percent <= 100, "a sane record gives a percent of 0 to 100");
  if (record.FileSize == 0) fuzz::Check(g_percent == 0, "an empty file reports 0");
  return 0;
}
