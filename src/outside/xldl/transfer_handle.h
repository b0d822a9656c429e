#pragma once
// The libcurl handle of one request of a task: the address, the task's referrer and cookies, the
// settings' connect time, and the range asked for, with the callbacks that take the answer.

#include "outside/xldl/download_settings.h"
#include "outside/xldl/task_request.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

using TransferCallback = std::size_t (*)(char* data, std::size_t size, std::size_t count,
                                         void* owner);

struct TransferSetup {
  const std::string& url;
  const TaskRequest& request;
  const DownloadSettings& settings;
  // With `ranged`, the bytes [start, end) are asked for; else the whole file.
  bool ranged = false;
  std::int64_t start = 0;
  std::int64_t end = 0;
  // Given to both callbacks and kept as the handle's private pointer.
  void* owner = nullptr;
  TransferCallback onHeader = nullptr;
  TransferCallback onBody = nullptr;
};

// A new handle, not yet added to a multi handle; null when libcurl cannot make one.
[[nodiscard]] CURL* MakeTransferHandle(const TransferSetup& setup);
