#pragma once
// The libcurl handle of one request of a task: the address, the task's referrer and cookies, the
// settings' connect time, and the range asked for (with the version it must be of), with the
// callbacks that take the answer.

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
  // Sent as If-Range with a range when not empty: a server whose file is no longer that version
  // answers with the whole file.
  const std::string& ifRange;
  // Given to both callbacks and kept as the handle's private pointer.
  void* owner = nullptr;
  TransferCallback onHeader = nullptr;
  TransferCallback onBody = nullptr;
};

// A request's handle with the header lines it points at, freed together; not added to a multi
// handle.
class TransferHandle {
public:
  explicit TransferHandle(const TransferSetup& setup);
  ~TransferHandle();
  TransferHandle(const TransferHandle&) = delete;
  TransferHandle& operator=(const TransferHandle&) = delete;

  // Null when libcurl could not make one.
  [[nodiscard]] CURL* Easy() const { return easy_; }

private:
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
};
