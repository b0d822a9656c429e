/*
 * Writes the fixed-size task record that XL_CreateTask takes, and reads back the library's
 * task-info answer. TaskRecord writes each text field through PutUnits into an all-zero buffer, so
 * the zero unit after a text comes from that fill. QueryTask copies values out of fixed offsets,
 * and WaitForEnd polls QueryTask.
 */
#include "task_record_builder.h"

#include "platform/kernel/wide_strings.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace xldl_testing {

using namespace xldl_record;

void PutUnits(std::vector<unsigned char>& record, std::size_t offset, const std::u16string& units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Writing the low byte first gives UTF-16LE on any host; at() throws instead of writing past
    // the record when a text runs too long.
    record.at(offset + 2 * i) = static_cast<unsigned char>(units[i] & 0xFF);
    record.at(offset + 2 * i + 1) = static_cast<unsigned char>(units[i] >> 8);
  }
}

std::vector<unsigned char> TaskRecord(const TaskFields& fields) {
  std::vector<unsigned char> record(kTaskParamsSize, 0);
  PutUnits(record, kTaskUrlAt, Utf8ToUtf16(fields.url));
  PutUnits(record, kRefererAt, Utf8ToUtf16(fields.referrer));
  PutUnits(record, kCookiesAt, Utf8ToUtf16(fields.cookies));
  PutUnits(record, kFileNameAt, Utf8ToUtf16(fields.fileName));
  PutUnits(record, kSaveFolderAt, Utf8ToUtf16(fields.saveFolder));
  return record;
}

std::string WindowsFolder(const std::filesystem::path& folder) { return "Z:" + folder.string(); }

bool QueryTask(std::int32_t task, TaskState& state) {
  std::vector<unsigned char> info(kTaskInfoSize, 0);
  state = {};
  if (XL_QueryTaskInfoEx(task, info.data()) == 0) return false;
  // Copying with memcpy from byte offsets reads values that may sit unaligned in the buffer.
  std::memcpy(&state.status, info.data() + kStatusAt, 4);
  std::memcpy(&state.error, info.data() + kErrorCodeAt, 4);
  std::memcpy(&state.totalSize, info.data() + kTotalSizeAt, 8);
  std::memcpy(&state.percent, info.data() + kPercentAt, 4);
  std::memcpy(&state.speed, info.data() + kSpeedAt, 4);
  return true;
}

TaskState WaitForEnd(std::int32_t task) {
  TaskState state;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (QueryTask(task, state) && (state.status == kComplete || state.status == kError))
      return state;
    // Past the deadline, the last state read is returned, which may still show the task
    // downloading or be all zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return state;
}

} // namespace xldl_testing
