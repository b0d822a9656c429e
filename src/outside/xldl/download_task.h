#pragma once
// One download: its connections, its working file, and what queries see of it. The transfers are
// driven by the library's thread (download_service.h); only Progress and the two Show* calls may
// come from other threads.

#include "outside/xldl/answer_headers.h"
#include "outside/xldl/download_settings.h"
#include "outside/xldl/range_plan.h"
#include "outside/xldl/speed_floor.h"
#include "outside/xldl/speed_meter.h"
#include "outside/xldl/task_request.h"
#include "outside/xldl/transfer_failure.h"
#include "outside/xldl/working_file.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TaskStatus : std::int32_t {
  kStatusError = 1,
  kStatusPaused = 2,
  kStatusDownloading = 3,
  kStatusComplete = 4,
  kStatusStartPending = 5,
  kStatusStopPending = 6,
};

enum TaskError : std::int32_t {
  kErrorNone = 0,
  kErrorCreateFile = 1,
  kErrorWriteFile = 2,
  kErrorRename = 4,
  kErrorRangeIncomplete = 5,
  kErrorSizeMismatch = 6,
  kErrorBadAddress = 16,
  kErrorUnreachable = 48,
  kErrorStalled = 64,
};

struct TaskProgress {
  std::int32_t status = 0;
  std::int32_t error = 0;
  std::int64_t totalSize = 0;
  float percent = 0;
  std::int32_t speed = 0;
};

class DownloadTask {
public:
  using Clock = std::chrono::steady_clock;

  DownloadTask(TaskRequest request, DownloadSettings settings);
  ~DownloadTask();
  DownloadTask(const DownloadTask&) = delete;
  DownloadTask& operator=(const DownloadTask&) = delete;

  // Library thread only.
  void Start(CURLM* multi, Clock::time_point now);
  void Stop(CURLM* multi);
  // Stops and removes the working file.
  void Discard(CURLM* multi);
  // The task that a finished transfer belongs to.
  [[nodiscard]] static DownloadTask* OwnerOf(CURL* easy);
  void TransferDone(CURLM* multi, CURL* easy, CURLcode result, Clock::time_point now);
  // Stalled connections, the task's least speed, retries whose pause is over, new pieces, the
  // speed.
  void Tick(CURLM* multi, Clock::time_point now);
  [[nodiscard]] bool IsRunning() const { return running_; }

  // Any thread.
  [[nodiscard]] TaskProgress Progress() const;
  // What a start or stop asked of the library's thread shows until that thread has done it.
  void ShowStartPending();
  void ShowStopPending();

private:
  struct Transfer;
  enum class Mode { Probe, Ranged, Stream };
  using Failure = TransferFailure;

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* transfer);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* transfer);

  void BeginFresh(CURLM* multi, Clock::time_point now);
  void Launch(CURLM* multi, Piece piece, Clock::time_point now);
  void RemoveTransfer(CURLM* multi, Transfer* transfer);
  void RemoveAllTransfers(CURLM* multi);
  [[nodiscard]] bool AcceptResponse(Transfer& transfer);
  // Takes a range answer's bytes as the transfer's; the first one also names the file.
  void TakeRange(Transfer& transfer, const ContentRange& range);
  [[nodiscard]] bool Receive(Transfer& transfer, const char* data, std::size_t size);
  void Ended(CURLM* multi, Transfer* transfer, Failure failure, Clock::time_point now);
  void FallBackToStream(CURLM* multi, Clock::time_point now);
  void Schedule(CURLM* multi, Clock::time_point now);
  void Finish(CURLM* multi);
  void Fail(CURLM* multi, TaskError error);

  const TaskRequest request_;
  const DownloadSettings settings_;

  // Library thread only.
  bool running_ = false;
  bool started_ = false;
  Mode mode_ = Mode::Probe;
  std::string url_; // after the first answer, the address that answered (redirects resolved)
  // What names the version of the file the bytes come from: the first answer's validators, one
  // of which every later range carries as its If-Range.
  Validators version_;
  int changes_ = 0; // how often the file was found changed and the download started over
  std::vector<std::unique_ptr<Transfer>> transfers_;
  RangePlan plan_;
  WorkingFile file_;
  SpeedMeter speedMeter_;
  SpeedFloor floor_;
  std::int64_t arrived_ = 0; // every byte written by any attempt, for the floor

  // Read by queries.
  std::atomic<std::int32_t> status_{kStatusPaused};
  std::atomic<std::int32_t> error_{kErrorNone};
  std::atomic<std::int64_t> total_{-1};
  std::atomic<std::int64_t> done_{0};
  std::atomic<std::int64_t> speed_{0};
};
