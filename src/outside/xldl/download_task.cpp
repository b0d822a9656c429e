#include "outside/xldl/download_task.h"

#include "outside/xldl/piece_sizes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";
constexpr long kReceiveBuffer = 256 * 1024;
constexpr long kMaxRedirects = 10;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool ParseNumber(std::string_view text, std::int64_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= 0;
}

struct ContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t total = 0;
};

// "bytes first-last/total", with every number given.
bool ParseContentRange(std::string_view value, ContentRange& range) {
  if (!StartsWithIgnoringCase(value, "bytes ")) return false;
  value = Trimmed(value.substr(6));
  const std::size_t dash = value.find('-');
  const std::size_t slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return false;
  return ParseNumber(value.substr(0, dash), range.first) &&
         ParseNumber(value.substr(dash + 1, slash - dash - 1), range.last) &&
         ParseNumber(value.substr(slash + 1), range.total) && range.first <= range.last &&
         range.last < range.total;
}

std::string HostOf(const std::string& url) {
  std::string host;
  if (CURLU* parts = curl_url()) {
    char* value = nullptr;
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &value, 0) == CURLUE_OK)
      host = value;
    curl_free(value);
    curl_url_cleanup(parts);
  }
  return host;
}

// Hands the cookie pairs ("a=1; b=2") to the transfer's cookie store as cookies of the task's
// own host, so that they are sent there and not to another host that a redirect leads to.
void AddCookies(CURL* easy, const std::string& cookies, const std::string& host) {
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  std::size_t start = 0;
  while (start < cookies.size()) {
    std::size_t end = cookies.find(';', start);
    if (end == std::string::npos) end = cookies.size();
    const std::string_view pair = Trimmed(std::string_view(cookies).substr(start, end - start));
    const std::size_t equals = pair.find('=');
    // A tab would end a field of the store's line.
    if (equals != std::string_view::npos && equals > 0 &&
        pair.find('\t') == std::string_view::npos) {
      const std::string line = host + "\tFALSE\t/\tFALSE\t0\t" +
                               std::string(pair.substr(0, equals)) + "\t" +
                               std::string(pair.substr(equals + 1));
      curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
    }
    start = end + 1;
  }
}

} // namespace

struct DownloadTask::Transfer {
  DownloadTask* task = nullptr;
  CURL* easy = nullptr;
  std::int64_t start = 0;
  std::int64_t end = -1; // exclusive; -1 while unknown
  std::int64_t position = 0;
  std::int64_t furthest = 0; // what earlier attempts reached; only bytes past it are progress
  int failures = 0;
  bool ranged = false;   // sent with a Range header
  bool accepted = false; // the answer's status and length have been checked
  Failure failure = Failure::None;
  std::string contentRange;
  std::int64_t contentLength = -1;
  Clock::time_point lastProgress;
};

DownloadTask::DownloadTask(TaskRequest request, DownloadSettings settings)
    : request_(std::move(request)), settings_(settings) {}

DownloadTask::~DownloadTask() {
  for (auto& transfer : transfers_) curl_easy_cleanup(transfer->easy);
}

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
  // Only a ranged download can go on where it stopped; anything else starts over.
  if (!started_ || mode_ != Mode::Ranged) {
    started_ = true;
    BeginFresh(multi, now);
    return;
  }
  if (!file_.Open(request_.workingFile, false)) return Fail(multi, kErrorCreateFile);
  speedMeter_.Reset();
  Schedule(multi, now);
}

void DownloadTask::BeginFresh(CURLM* multi, Clock::time_point now) {
  mode_ = Mode::Probe;
  url_ = request_.url;
  unassigned_ = 0;
  waiting_.clear();
  total_ = -1;
  done_ = 0;
  speedMeter_.Reset();
  if (!file_.Open(request_.workingFile, true)) return Fail(multi, kErrorCreateFile);
  Launch(multi, {0, settings_.pieceBytes, 0, now}, now);
}

void DownloadTask::Stop(CURLM* multi) {
  if (!running_) return;
  // What the stopped connections had not yet received is asked for again on the next start.
  if (mode_ == Mode::Ranged) {
    for (const auto& transfer : transfers_)
      if (transfer->position < transfer->end)
        waiting_.push_back({transfer->position, transfer->end, 0, Clock::time_point()});
  }
  RemoveAllTransfers(multi);
  file_.Close();
  running_ = false;
  speed_ = 0;
  status_ = kStatusPaused;
}

void DownloadTask::Discard(CURLM* multi) {
  Stop(multi);
  if (status_ != kStatusComplete) {
    std::error_code ignored;
    std::filesystem::remove(request_.workingFile, ignored);
  }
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
  transfer->lastProgress = now;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return Fail(multi, kErrorUnreachable);
  transfer->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Separate connections, so that a server's limit per connection applies to each range.
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  if (!request_.referrer.empty())
    curl_easy_setopt(easy, CURLOPT_REFERER, request_.referrer.c_str());
  if (!request_.cookies.empty()) AddCookies(easy, request_.cookies, HostOf(request_.url));
  if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0')
    curl_easy_setopt(easy, CURLOPT_CAINFO, bundle);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings_.stallLimit.count()));
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &DownloadTask::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadTask::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  if (transfer->ranged) {
    char range[64];
    std::snprintf(range, sizeof range, "%lld-%lld", static_cast<long long>(piece.start),
                  static_cast<long long>(piece.end - 1));
    curl_easy_setopt(easy, CURLOPT_RANGE, range);
  }
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    return Fail(multi, kErrorUnreachable);
  }
  transfers_.push_back(std::move(transfer));
}

void DownloadTask::RemoveTransfer(CURLM* multi, Transfer* transfer) {
  curl_multi_remove_handle(multi, transfer->easy);
  curl_easy_cleanup(transfer->easy);
  std::erase_if(transfers_, [transfer](const auto& owned) { return owned.get() == transfer; });
}

void DownloadTask::RemoveAllTransfers(CURLM* multi) {
  for (auto& transfer : transfers_) {
    curl_multi_remove_handle(multi, transfer->easy);
    curl_easy_cleanup(transfer->easy);
  }
  transfers_.clear();
}

std::size_t DownloadTask::OnHeader(char* data, std::size_t size, std::size_t count, void* opaque) {
  auto& transfer = *static_cast<Transfer*>(opaque);
  const std::string_view line(data, size * count);
  // Each response of a redirect chain starts with its status line; only the last one counts.
  if (StartsWithIgnoringCase(line, "http/")) {
    transfer.contentRange.clear();
    transfer.contentLength = -1;
  } else if (StartsWithIgnoringCase(line, "content-range:")) {
    transfer.contentRange = Trimmed(line.substr(14));
  } else if (StartsWithIgnoringCase(line, "content-length:")) {
    if (!ParseNumber(Trimmed(line.substr(15)), transfer.contentLength)) transfer.contentLength = -1;
  }
  return size * count;
}

std::size_t DownloadTask::OnBody(char* data, std::size_t size, std::size_t count, void* opaque) {
  auto& transfer = *static_cast<Transfer*>(opaque);
  return transfer.task->Receive(transfer, data, size * count) ? size * count : 0;
}

bool DownloadTask::Receive(Transfer& transfer, const char* data, std::size_t size) {
  if (!transfer.accepted && !AcceptResponse(transfer)) return false;
  if (transfer.end >= 0 && transfer.position + static_cast<std::int64_t>(size) > transfer.end) {
    transfer.failure = Failure::Size;
    return false;
  }
  if (!file_.WriteAt(transfer.position, data, size)) {
    transfer.failure = Failure::Write;
    return false;
  }
  transfer.position += static_cast<std::int64_t>(size);
  done_ += static_cast<std::int64_t>(size);
  transfer.lastProgress = Clock::now();
  if (status_ == kStatusStartPending) status_ = kStatusDownloading;
  return true;
}

// Checks the answer before its first byte is taken: the range asked for, the length the task
// knows. Sets the transfer's failure and gives false when the answer cannot be used.
bool DownloadTask::AcceptResponse(Transfer& transfer) {
  transfer.accepted = true;
  long code = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
  const std::int64_t total = total_.load();
  if (transfer.ranged && code == 206) {
    ContentRange range;
    if (!ParseContentRange(transfer.contentRange, range) || range.first != transfer.start) {
      transfer.failure = Failure::RangeIgnored;
      return false;
    }
    if (mode_ == Mode::Probe) {
      total_ = range.total;
      mode_ = Mode::Ranged;
      connections_ = ConnectionsFor(range.total, settings_.maxConnections, settings_.pieceBytes);
      transfer.end = std::min(transfer.end, range.total);
      unassigned_ = transfer.end;
      // Later ranges go straight to where the redirects led.
      if (char* effective = nullptr;
          curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
          effective != nullptr)
        url_ = effective;
    } else if (range.total != total) {
      transfer.failure = Failure::Size;
      return false;
    }
    if (range.last + 1 > transfer.end) {
      transfer.failure = Failure::Size;
      return false;
    }
    // A server may send less than was asked; the rest is asked for again.
    if (range.last + 1 < transfer.end) {
      waiting_.push_back({range.last + 1, transfer.end, 0, Clock::time_point()});
      transfer.end = range.last + 1;
    }
    return true;
  }
  if (transfer.ranged) {
    // The server ignored the Range header: the whole file comes as one stream. The first answer
    // can be that stream; a later one cannot, as other ranges are already on their way.
    if (mode_ != Mode::Probe || transfer.start != 0) {
      transfer.failure = Failure::RangeIgnored;
      return false;
    }
    mode_ = Mode::Stream;
    transfer.ranged = false;
  }
  if (total >= 0 && transfer.contentLength != total) {
    transfer.failure = Failure::Size;
    return false;
  }
  total_ = transfer.contentLength;
  transfer.end = transfer.contentLength;
  return true;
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
  if (failure == Failure::None) {
    switch (result) {
    case CURLE_OK:
      // An answer without a body has not been checked yet.
      if (!transfer->accepted && !AcceptResponse(*transfer)) failure = transfer->failure;
      else if (transfer->end >= 0 && transfer->position < transfer->end) failure = Failure::Dropped;
      break;
    case CURLE_HTTP_RETURNED_ERROR: {
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      // An empty file cannot satisfy the first range; it is fetched as a stream.
      failure = (code == 416 && mode_ == Mode::Probe) ? Failure::RangeIgnored : Failure::Http;
      break;
    }
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_LOGIN_DENIED:
      failure = Failure::Unusable;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      failure = Failure::Unreachable;
      break;
    default:
      failure = Failure::Dropped;
      break;
    }
  }
  Ended(multi, transfer, failure, now);
}

void DownloadTask::Ended(CURLM* multi, Transfer* transfer, Failure failure, Clock::time_point now) {
  switch (failure) {
  case Failure::None:
    if (mode_ == Mode::Stream) {
      // A stream of unknown length is whole when the server ends it cleanly.
      if (total_ < 0) total_ = transfer->position;
      RemoveTransfer(multi, transfer);
      return Finish(multi);
    }
    RemoveTransfer(multi, transfer);
    break;
  case Failure::Write:
    return Fail(multi, kErrorWriteFile);
  case Failure::Size:
    return Fail(multi, kErrorSizeMismatch);
  case Failure::Http:
  case Failure::Unusable:
    return Fail(multi, kErrorBadAddress);
  case Failure::RangeIgnored:
    return FallBackToStream(multi, now);
  case Failure::Dropped:
  case Failure::Unreachable:
  case Failure::Stall: {
    // Failures count while a piece gets no further; new bytes start the count again.
    const int failures = transfer->position > transfer->furthest ? 1 : transfer->failures + 1;
    if (failures > settings_.retries) {
      return Fail(multi, failure == Failure::Stall         ? kErrorStalled
                         : failure == Failure::Unreachable ? kErrorUnreachable
                                                           : kErrorRangeIncomplete);
    }
    Piece retry{transfer->position, transfer->end, failures, now + settings_.retryPause,
                std::max(transfer->furthest, transfer->position)};
    if (mode_ != Mode::Ranged) {
      // Without ranges the stream can only start over.
      done_ -= transfer->position;
      retry.start = 0;
    }
    waiting_.push_back(retry);
    RemoveTransfer(multi, transfer);
    break;
  }
  }
  Schedule(multi, now);
}

void DownloadTask::FallBackToStream(CURLM* multi, Clock::time_point now) {
  RemoveAllTransfers(multi);
  waiting_.clear();
  mode_ = Mode::Stream;
  url_ = request_.url;
  total_ = -1;
  done_ = 0;
  // Ranges already written may not belong to the file the stream brings.
  if (!file_.Open(request_.workingFile, true)) return Fail(multi, kErrorCreateFile);
  Launch(multi, {0, -1, 0, now}, now);
}

void DownloadTask::Tick(CURLM* multi, Clock::time_point now) {
  if (!running_) return;
  std::vector<Transfer*> stalled;
  for (const auto& transfer : transfers_)
    if (now - transfer->lastProgress > settings_.stallLimit) stalled.push_back(transfer.get());
  for (Transfer* transfer : stalled) {
    // An earlier one may have ended the task and taken the others with it.
    if (!running_ ||
        std::none_of(transfers_.begin(), transfers_.end(),
                     [transfer](const auto& owned) { return owned.get() == transfer; }))
      break;
    Ended(multi, transfer, Failure::Stall, now);
  }
  if (!running_) return;
  speedMeter_.Sample(now, done_.load());
  speed_ = speedMeter_.BytesPerSecond();
  Schedule(multi, now);
}

void DownloadTask::Schedule(CURLM* multi, Clock::time_point now) {
  if (!running_) return;
  const int wanted = mode_ == Mode::Ranged ? connections_ : 1;
  while (running_ && static_cast<int>(transfers_.size()) < wanted) {
    auto ready = std::find_if(waiting_.begin(), waiting_.end(),
                              [now](const Piece& piece) { return piece.notBefore <= now; });
    if (ready != waiting_.end()) {
      const Piece piece = *ready;
      waiting_.erase(ready);
      Launch(multi, piece, now);
      continue;
    }
    const std::int64_t total = total_.load();
    if (mode_ != Mode::Ranged || unassigned_ >= total) break;
    const std::int64_t size =
        NextPieceSize(total - unassigned_, connections_, settings_.pieceBytes);
    Launch(multi, {unassigned_, unassigned_ + size, 0, now}, now);
    unassigned_ += size;
  }
  if (running_ && mode_ == Mode::Ranged && transfers_.empty() && waiting_.empty() &&
      unassigned_ >= total_.load())
    Finish(multi);
}

void DownloadTask::Finish(CURLM* multi) {
  const std::int64_t total = total_.load();
  if (done_.load() != total || file_.Size() != total) return Fail(multi, kErrorSizeMismatch);
  file_.Close();
  std::error_code error;
  std::filesystem::rename(request_.workingFile, request_.target, error);
  if (error) return Fail(multi, kErrorRename);
  running_ = false;
  speed_ = 0;
  status_ = kStatusComplete;
}

void DownloadTask::Fail(CURLM* multi, TaskError code) {
  RemoveAllTransfers(multi);
  waiting_.clear();
  file_.Close();
  std::error_code ignored;
  std::filesystem::remove(request_.workingFile, ignored);
  running_ = false;
  started_ = false;
  speed_ = 0;
  error_ = code;
  status_ = kStatusError;
}
