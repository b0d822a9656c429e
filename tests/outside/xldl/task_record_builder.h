#pragma once
// Task records as a caller of the download library lays them out, and the reading of its answers.

#include "outside/xldl/xldl.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xldl_testing {

// Each text goes into its field as UTF-16LE with its zero unit.
struct TaskFields {
  std::string url;
  std::string referrer;
  std::string cookies;
  std::string fileName;
  std::string saveFolder; // Windows-style
};

[[nodiscard]] std::vector<unsigned char> TaskRecord(const TaskFields& fields);
// Writes the units as they are, without adding a zero unit.
void PutUnits(std::vector<unsigned char>& record, std::size_t offset, const std::u16string& units);

// The Windows-style name of a POSIX folder: drive Z: is the root.
[[nodiscard]] std::string WindowsFolder(const std::filesystem::path& folder);

struct TaskState {
  std::int32_t status = 0;
  std::int32_t error = 0;
  std::int64_t totalSize = 0;
  float percent = 0;
  std::int32_t speed = 0;
};

// The library's answer for the task; nothing filled (all zero) when it gives 0.
[[nodiscard]] bool QueryTask(std::int32_t task, TaskState& state);

// Polls until the task is complete or has failed, or 60 seconds have passed.
[[nodiscard]] TaskState WaitForEnd(std::int32_t task);

constexpr std::int32_t kError = 1;
constexpr std::int32_t kPaused = 2;
constexpr std::int32_t kDownloading = 3;
constexpr std::int32_t kComplete = 4;
constexpr std::int32_t kStartPending = 5;

} // namespace xldl_testing
