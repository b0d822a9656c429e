#pragma once
// The library's settings (listed in xldl.h), taken from the environment when a task is created.

#include <chrono>
#include <cstdint>

struct DownloadSettings {
  int maxConnections = 8;
  std::int64_t pieceBytes = 1 << 20;
  std::chrono::milliseconds stallLimit{30000};
  int retries = 5;
  std::chrono::milliseconds retryPause{1000};
};

[[nodiscard]] DownloadSettings ReadDownloadSettings();
