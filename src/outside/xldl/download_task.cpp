#include "outside/xldl/download_task.h"

#include "outside/xldl/answer_verdict.h"
#include "outside/xldl/piece_sizes.h"
#include "outside/xldl/transfer_handle.h"

#include <algorithm>

struct DownloadTask::Transfer {
  DownloadTask* task = nullptr;
  std::unique_ptr<TransferHandle> handle;
  std::int64_t start = 0;
  std::int64_t end = -1; // exclusive; -1 while unknown
  std::int64_t position = 0;
  std::int64_t furthest = 0; // what earlier attempts reached; only bytes past it are progress
  std::int64_t skip = 0;     // bytes before the asked range that the answer holds first
  int failures = 0;
  bool ranged = false;   // sent with a Range header
  bool accepted = false; // the answer's status and length have been checked
  bool partial = false;  // the answer is a 206: bytes past its Content-Range are not the file's
  Failure failure = Failure::None;
  std::chrono::seconds retryAfter{0}; // with a refusal: what the server asked to wait
  AnswerHeaders answer;
  Clock::time_point launched;
  Clock::time_point lastProgress;
  // The bytes received, and where the current stall time's count began.
  std::int64_t received = 0;
  std::int64_t receivedAtCheck = 0;
  Clock::time_point lastCheck;

  [[nodiscard]] CURL* Easy() const { return handle->Easy(); }
  // Every byte asked of this answer is written.
  [[nodiscard]] bool HasAllItsBytes() const { return accepted && end >= 0 && position >= end; }
};

DownloadTask::DownloadTask(TaskRequest request, DownloadSettings settings)
    : request_(std::move(request)), settings_(settings), plan_(settings.pieceBytes),
      floor_(settings.stallLimit) {}

DownloadTask::~DownloadTask() = default;

TaskProgress DownloadTask::Progress() const {
  TaskProgress progress;
  progress.status = status_.load();
  progress.error = error_.load();
  const std::int64_t total = total_.load();
  progress.totalSize = std::max<std::int64_t>(total, 0);
  if (progress.status == kStatusComplete) progress.percent = 1.0f;
  else if (total > 0)
    progress.percent = static_cast<float>(static_cast<double>(done_.load()) / total);
  progress.speed = static_cast<std::int32_t>(std::min<std::int64_t>(speed_.load(), INT32_MAX));
  return progress;
}

void DownloadTask::ShowStartPending() {
  std::int32_t status = status_.load();
  if (status == kStatusPaused || status == kStatusError || status == kStatusStopPending)
    status_.compare_exchange_strong(status, kStatusStartPending);
}

void DownloadTask::ShowStopPending() {
  std::int32_t status = status_.load();
  if (status == kStatusStartPending || status == kStatusDownloading)
    status_.compare_exchange_strong(status, kStatusStopPending);
}

void DownloadTask::Start(CURLM* multi, Clock::time_point now) {
  if (running_ || status_ == kStatusComplete) return;
  running_ = true;
  status_ = kStatusStartPending;
  error_ = kErrorNone;
  // Only a ranged download can go on where it stopped, and only in the file it wrote; anything
  // else starts over.
  if (!started_ || mode_ != Mode::Ranged || !file_.HoldAgain(request_.workingFile)) {
    started_ = true;
    BeginFresh(multi, now);
    return;
  }
  speedMeter_.Reset();
  floor_.Restart(now, arrived_);
  Schedule(multi, now);
}

void DownloadTask::BeginFresh(CURLM* multi, Clock::time_point now) {
  mode_ = Mode::Probe;
  url_ = request_.url;
  version_ = {};
  changes_ = 0;
  plan_.Clear();
  total_ = -1;
  done_ = 0;
  speedMeter_.Reset();
  floor_.Restart(now, arrived_);
  if (!file_.Create(request_.workingFile)) return Fail(multi, kErrorCreateFile);
  Launch(multi, {0, settings_.pieceBytes, 0, now}, now);
}

void DownloadTask::Stop(CURLM* multi) {
  if (!running_) return;
  // What the stopped connections had not yet received is asked for again on the next start.
  if (mode_ == Mode::Ranged) {
    for (const auto& transfer : transfers_)
      if (transfer->position < transfer->end)
        plan_.AskAgain({transfer->position, transfer->end, 0, Clock::time_point()});
  }
  RemoveAllTransfers(multi);
  file_.LetGo();
  running_ = false;
  speed_ = 0;
  status_ = kStatusPaused;
}

void DownloadTask::Discard(CURLM* multi) {
  // The file goes first, so that it is gone whatever taking the transfers apart does.
  file_.Remove(request_.workingFile);
  Stop(multi);
}

void DownloadTask::Launch(CURLM* multi, Piece piece, Clock::time_point now) {
  auto transfer = std::make_unique<Transfer>();
  transfer->task = this;
  transfer->start = piece.start;
  transfer->end = piece.end;
  transfer->position = piece.start;
  transfer->failures = piece.failures;
  transfer->furthest = std::max(piece.furthest, piece.start);
  transfer->ranged = mode_ != Mode::Stream;
  transfer->launched = now;
  transfer->lastProgress = now;
  transfer->lastCheck = now;
  const std::string ifRange = version_.ForIfRange();
  transfer->handle =
      std::make_unique<TransferHandle>(TransferSetup{.url = url_,
                                                     .request = request_,
                                                     .settings = settings_,
                                                     .ranged = transfer->ranged,
                                                     .start = piece.start,
                                                     .end = piece.end,
                                                     .ifRange = ifRange,
                                                     .owner = transfer.get(),
                                                     .onHeader = &DownloadTask::OnHeader,
                                                     .onBody = &DownloadTask::OnBody});
  if (transfer->Easy() == nullptr || curl_multi_add_handle(multi, transfer->Easy()) != CURLM_OK)
    return Fail(multi, kErrorUnreachable);
  transfers_.push_back(std::move(transfer));
}

void DownloadTask::RemoveTransfer(CURLM* multi, Transfer* transfer) {
  curl_multi_remove_handle(multi, transfer->Easy());
  std::erase_if(transfers_, [transfer](const auto& owned) { return owned.get() == transfer; });
}

void DownloadTask::RemoveAllTransfers(CURLM* multi) {
  for (auto& transfer : transfers_) curl_multi_remove_handle(multi, transfer->Easy());
  transfers_.clear();
}

std::size_t DownloadTask::OnHeader(char* data, std::size_t size, std::size_t count, void* opaque) {
  static_cast<Transfer*>(opaque)->answer.Take(std::string_view(data, size * count));
  return size * count;
}

std::size_t DownloadTask::OnBody(char* data, std::size_t size, std::size_t count, void* opaque) {
  auto& transfer = *static_cast<Transfer*>(opaque);
  return transfer.task->Receive(transfer, data, size * count) ? size * count : 0;
}

bool DownloadTask::Receive(Transfer& transfer, const char* data, std::size_t size) {
  if (!transfer.accepted && !AcceptResponse(transfer)) return false;
  transfer.received += static_cast<std::int64_t>(size);
  transfer.lastProgress = Clock::now();
  const auto skipped = static_cast<std::size_t>(std::min<std::int64_t>(transfer.skip, size));
  transfer.skip -= static_cast<std::int64_t>(skipped);
  data += skipped;
  size -= skipped;
  bool satisfied = false; // all that was asked has come; the rest of the answer is not wanted
  if (transfer.end >= 0 && transfer.position + static_cast<std::int64_t>(size) > transfer.end) {
    if (!transfer.partial) {
      transfer.failure = Failure::Size;
      return false;
    }
    // A range that holds more than was asked or than it says: its asked part is all this
    // transfer takes.
    size = static_cast<std::size_t>(std::max<std::int64_t>(transfer.end - transfer.position, 0));
    satisfied = true;
  }
  if (!file_.WriteAt(transfer.position, data, size)) {
    transfer.failure = Failure::Write;
    return false;
  }
  transfer.position += static_cast<std::int64_t>(size);
  done_ += static_cast<std::int64_t>(size);
  arrived_ += static_cast<std::int64_t>(size);
  if (status_ == kStatusStartPending) status_ = kStatusDownloading;
  // Ending the answer here closes its connection rather than reading bytes nobody wants.
  return !satisfied;
}

// Checks the answer before its first byte is taken: the range asked for, the length and version
// the task knows. Sets the transfer's failure and gives false when the answer cannot be used.
bool DownloadTask::AcceptResponse(Transfer& transfer) {
  transfer.accepted = true;
  const AnswerHeaders& answer = transfer.answer;
  long status = 0;
  curl_easy_getinfo(transfer.Easy(), CURLINFO_RESPONSE_CODE, &status);
  const AnswerVerdict verdict =
      JudgeAnswer(status, answer, {transfer.ranged, transfer.start}, {total_.load(), version_});
  switch (verdict.verdict) {
  case Verdict::NotTheFile:
    transfer.failure = Failure::Unusable;
    return false;
  case Verdict::TryLater:
    transfer.failure = Failure::Refused;
    transfer.retryAfter = verdict.retryAfter;
    return false;
  case Verdict::RangeIgnored:
    transfer.failure = Failure::RangeIgnored;
    return false;
  case Verdict::UnusablePart:
    transfer.failure = Failure::Dropped;
    return false;
  case Verdict::Changed:
    transfer.failure = Failure::Changed;
    return false;
  case Verdict::WrongSize:
    transfer.failure = Failure::Size;
    return false;
  case Verdict::Range:
    TakeRange(transfer, verdict.range);
    return true;
  case Verdict::Whole:
    if (transfer.ranged) {
      mode_ = Mode::Stream;
      transfer.ranged = false;
    }
    if (total_ < 0) version_ = answer.validators;
    total_ = verdict.length;
    transfer.end = verdict.length;
    return true;
  }
  return false;
}

void DownloadTask::TakeRange(Transfer& transfer, const ContentRange& range) {
  transfer.partial = true;
  if (total_ < 0) {
    total_ = range.total;
    version_ = transfer.answer.validators;
  }
  if (mode_ == Mode::Probe) {
    mode_ = Mode::Ranged;
    // The first answer keeps all it holds; the rest is shared among the connections.
    transfer.end = range.last + 1;
    plan_.Begin(range.total, transfer.end,
                ConnectionsFor(range.total, settings_.maxConnections, settings_.pieceBytes));
    // Later ranges go straight to where the redirects led.
    if (char* effective = nullptr;
        curl_easy_getinfo(transfer.Easy(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective != nullptr)
      url_ = effective;
  }
  if (!transfer.ranged) {
    // A stream takes what the answer holds; ending short of the file, it is tried again.
    transfer.end = range.last + 1;
  } else if (range.last + 1 < transfer.end) {
    // A server may send less than was asked; the rest is asked for again.
    plan_.AskAgain({range.last + 1, transfer.end, 0, Clock::time_point()});
    transfer.end = range.last + 1;
  }
  transfer.skip = transfer.start - range.first;
}

DownloadTask* DownloadTask::OwnerOf(CURL* easy) {
  Transfer* transfer = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
  return transfer == nullptr ? nullptr : transfer->task;
}

void DownloadTask::TransferDone(CURLM* multi, CURL* easy, CURLcode result, Clock::time_point now) {
  Transfer* transfer = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
  if (transfer == nullptr) return;
  Failure failure = transfer->failure;
  // A transfer that has every byte it asked for is done, however its connection ended.
  if (failure == Failure::None && !transfer->HasAllItsBytes()) {
    if (result != CURLE_OK) failure = FailureOfTransferError(result);
    // An answer without a body has not been checked yet.
    else if (!transfer->accepted && !AcceptResponse(*transfer)) failure = transfer->failure;
    else if (transfer->end >= 0 && transfer->position < transfer->end) failure = Failure::Dropped;
  }
  Ended(multi, transfer, failure, now);
}

void DownloadTask::Ended(CURLM* multi, Transfer* transfer, Failure failure, Clock::time_point now) {
  switch (failure) {
  case Failure::None:
    if (mode_ == Mode::Stream) {
      // A stream of unknown length is whole when the server ends it cleanly. One that ends
      // short of the file (a 206 of a part of it) cannot go on where it stopped.
      if (total_ < 0) total_ = transfer->position;
      if (transfer->position < total_) return Ended(multi, transfer, Failure::Dropped, now);
      RemoveTransfer(multi, transfer);
      return Finish(multi);
    }
    RemoveTransfer(multi, transfer);
    break;
  case Failure::Write:
    return Fail(multi, kErrorWriteFile);
  case Failure::Size:
    return Fail(multi, kErrorSizeMismatch);
  case Failure::Unusable:
    return Fail(multi, kErrorBadAddress);
  case Failure::RangeIgnored:
    return FallBackToStream(multi, now);
  case Failure::Changed:
    // Starting over as one stream gives a file of one version, whatever the server does next.
    if (++changes_ > settings_.retries) return Fail(multi, kErrorSizeMismatch);
    return FallBackToStream(multi, now);
  case Failure::Refused:
  case Failure::Dropped:
  case Failure::Unreachable:
  case Failure::Stall: {
    // Failures count while a piece gets no further; only an attempt that kept the least speed,
    // or brought a stall time's worth of bytes at it, starts the count again, so that attempts
    // that each bring a few bytes slowly run out of retries. Those end as a timeout: the bytes
    // came, too slowly.
    const std::int64_t gained = transfer->position - transfer->furthest;
    const bool progressed = gained >= floor_.BytesPerStall() ||
                            (gained > 0 && SpeedFloor::IsKeptBy(gained, now - transfer->launched));
    const int failures = progressed ? 1 : transfer->failures + 1;
    if (failures > settings_.retries) {
      return Fail(multi, failure == Failure::Stall || gained > 0 ? kErrorStalled
                         : failure == Failure::Unreachable       ? kErrorUnreachable
                         : failure == Failure::Refused           ? kErrorBadAddress
                                                                 : kErrorRangeIncomplete);
    }
    auto pause = settings_.retryPause;
    if (failure == Failure::Refused) {
      // A server that refuses one connection more is asked over the ones that still work, and
      // after the pause it asks for, within a stall time.
      plan_.Narrow(static_cast<int>(transfers_.size()) - 1);
      // Bounded while still in seconds: a server may ask for more than milliseconds can count.
      const auto asked = std::min(transfer->retryAfter,
                                  std::chrono::ceil<std::chrono::seconds>(settings_.stallLimit));
      pause = std::max(pause, std::min<std::chrono::milliseconds>(asked, settings_.stallLimit));
    }
    Piece retry{transfer->position, transfer->end, failures, now + pause,
                std::max(transfer->furthest, transfer->position)};
    if (mode_ != Mode::Ranged) {
      // Without ranges the stream can only start over.
      done_ -= transfer->position;
      retry.start = 0;
    }
    plan_.AskAgain(retry);
    RemoveTransfer(multi, transfer);
    break;
  }
  }
  Schedule(multi, now);
}

void DownloadTask::FallBackToStream(CURLM* multi, Clock::time_point now) {
  RemoveAllTransfers(multi);
  plan_.Clear();
  mode_ = Mode::Stream;
  url_ = request_.url;
  version_ = {};
  total_ = -1;
  done_ = 0;
  // Ranges already written may not belong to the file the stream brings.
  if (!file_.Create(request_.workingFile)) return Fail(multi, kErrorCreateFile);
  Launch(multi, {0, -1, 0, now}, now);
}

void DownloadTask::Tick(CURLM* multi, Clock::time_point now) {
  if (!running_) return;
  // Silent for a stall time, or slower than the least speed over one.
  std::vector<Transfer*> stalled;
  for (const auto& transfer : transfers_) {
    bool slow = false;
    if (now - transfer->lastCheck >= settings_.stallLimit) {
      slow = transfer->received - transfer->receivedAtCheck < floor_.BytesPerStall();
      transfer->receivedAtCheck = transfer->received;
      transfer->lastCheck = now;
    }
    if (slow || now - transfer->lastProgress > settings_.stallLimit)
      stalled.push_back(transfer.get());
  }
  for (Transfer* transfer : stalled) {
    // An earlier one may have ended the task and taken the others with it.
    if (!running_ ||
        std::none_of(transfers_.begin(), transfers_.end(),
                     [transfer](const auto& owned) { return owned.get() == transfer; }))
      break;
    // One that has all its bytes is done, though its connection has not ended.
    Ended(multi, transfer, transfer->HasAllItsBytes() ? Failure::None : Failure::Stall, now);
  }
  if (!running_) return;
  if (!floor_.Holds(now, arrived_)) return Fail(multi, kErrorStalled);
  speedMeter_.Sample(now, done_.load());
  speed_ = speedMeter_.BytesPerSecond();
  Schedule(multi, now);
}

void DownloadTask::Schedule(CURLM* multi, Clock::time_point now) {
  if (!running_) return;
  const int wanted = mode_ == Mode::Ranged ? plan_.Connections() : 1;
  while (running_ && static_cast<int>(transfers_.size()) < wanted) {
    std::optional<Piece> piece = plan_.TakeReady(now);
    if (!piece && mode_ == Mode::Ranged) piece = plan_.CutNext(now);
    if (!piece) break;
    Launch(multi, *piece, now);
  }
  if (running_ && mode_ == Mode::Ranged && transfers_.empty() && plan_.AllHandedOut())
    Finish(multi);
}

void DownloadTask::Finish(CURLM* multi) {
  const std::int64_t total = total_.load();
  if (done_.load() != total || file_.Size() != total) return Fail(multi, kErrorSizeMismatch);
  // The bytes reach the disk before the final name does, and the name after it, so that a power
  // loss never leaves the final name over missing bytes.
  if (!file_.Flush()) return Fail(multi, kErrorWriteFile);
  if (!file_.RenameTo(request_.workingFile, request_.target)) return Fail(multi, kErrorRename);
  FlushFolder(request_.target.parent_path());
  running_ = false;
  speed_ = 0;
  status_ = kStatusComplete;
}

void DownloadTask::Fail(CURLM* multi, TaskError code) {
  RemoveAllTransfers(multi);
  plan_.Clear();
  file_.Remove(request_.workingFile);
  running_ = false;
  started_ = false;
  speed_ = 0;
  error_ = code;
  status_ = kStatusError;
}
