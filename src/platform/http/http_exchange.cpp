#include "platform/http/http_exchange.h"

#include "platform/http/connection_pool.h"
#include "platform/http/curl_request.h"
#include "platform/http/header_lines.h"
#include "platform/kernel/thread_stop.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace http {

namespace {

// The longest single wait for the sockets; libcurl's own timers shorten it when they are due.
constexpr int kPollMs = 1000;
// On a thread that can be asked to stop, the wait looks at the request this often.
constexpr int kStoppablePollMs = 50;

} // namespace

// The transfer runs on a pooled multi handle holding the one easy handle, driven only while the
// caller waits for something: the headers, or body bytes when none are left to read. Removing the
// easy handle leaves its connection in the multi handle's cache when the response was read to
// its end and the connection may stay open; one left half-way is closed.
struct HttpExchange::Transfer {
  explicit Transfer(HttpExchangeRequest sent)
      : request(std::move(sent)), multi(request), curl(request) {}

  ~Transfer() {
    if (added) curl_multi_remove_handle(multi.get(), curl.Handle());
  }

  template <typename Condition> void RunUntil(Condition reached);
  // The time left before the stall limit; nothing when there is no limit.
  std::optional<std::chrono::milliseconds> StallTimeLeft();
  void Resume();
  void TakeEnd();
  ExchangeOutcome Outcome() const;
  std::size_t Unread() const { return pending.size() - start; }

  static size_t OnHeaderLine(char* data, size_t size, size_t count, void* context);
  static size_t OnBodyBytes(char* data, size_t size, size_t count, void* context);

  HttpExchangeRequest request;
  // Declared before the easy handle, so that the multi handle goes back to the pool only once
  // the easy handle is gone.
  PooledMulti multi;
  CurlRequest curl;
  bool added = false;
  bool ended = false;
  CURLcode result = CURLE_OK;

  std::vector<std::string> headerLines;
  bool headersEnded = false; // the headers of the latest response (not an interim one) ended
  bool locationGiven = false;
  long redirectsFollowed = 0;
  bool responded = false; // the headers the caller gets are in
  curl_off_t announced = -1;

  // Arrived body bytes; those before `start` have been read.
  Bytes pending;
  std::size_t start = 0;
  std::size_t taken = 0;
  bool paused = false;
  // When the current wait began or a byte last moved, and how many request bytes had gone. The
  // lines of a response's headers do not count as moving: a server that sends them slowly has
  // one stall limit for all of them, so that it cannot hold the exchange line by line.
  std::chrono::steady_clock::time_point lastMoved;
  curl_off_t sentBytes = 0;
  // While set, body bytes go straight here instead of into `pending`.
  Bytes* whole = nullptr;
};

size_t HttpExchange::Transfer::OnHeaderLine(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  // Behind the headers of the response the caller gets, libcurl passes only the trailers of a
  // chunked body here: they move the body along but are not kept, however many a server sends.
  if (transfer.responded && transfer.headersEnded) {
    transfer.lastMoved = std::chrono::steady_clock::now();
    return size * count;
  }
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new response begins: an interim one or the next hop of a redirect replaces the last.
    transfer.headerLines.clear();
    transfer.headersEnded = false;
    transfer.locationGiven = false;
    transfer.responded = false;
  }
  if (!line.empty()) {
    transfer.headerLines.emplace_back(line);
    if (HeaderLineNamed(line, "Location") && !HeaderLineValue(line).empty())
      transfer.locationGiven = true;
    return size * count;
  }
  // libcurl goes on by itself past an interim response and a redirect that it follows; any
  // other response is the one the caller gets. An interim response is no answer at all: its lines
  // go, and the wait for the headers goes on.
  const int status = StatusCode(transfer.headerLines);
  if (status >= 100 && status < 200) {
    transfer.headerLines.clear();
    return size * count;
  }
  transfer.headersEnded = true;
  const bool followed = transfer.request.followRedirects && status >= 300 && status < 400 &&
                        transfer.locationGiven && transfer.redirectsFollowed < kMaxRedirects;
  if (followed) {
    // The request to the next place goes out: its response gets a whole wait of its own.
    ++transfer.redirectsFollowed;
    transfer.lastMoved = std::chrono::steady_clock::now();
  }
  transfer.responded = !followed;
  curl_easy_getinfo(transfer.curl.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                    &transfer.announced);
  return size * count;
}

size_t HttpExchange::Transfer::OnBodyBytes(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  const size_t length = size * count;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  transfer.lastMoved = std::chrono::steady_clock::now();
  // libcurl passes no body of a redirect it follows: body bytes belong to the last response.
  transfer.responded = true;
  if (transfer.taken + length > kMaxBodyBytes) return 0;
  if (transfer.whole != nullptr) {
    transfer.whole->insert(transfer.whole->end(), bytes, bytes + length);
  } else if (transfer.Unread() == 0) {
    transfer.pending.assign(bytes, bytes + length);
    transfer.start = 0;
  } else if (transfer.pending.size() + length <= kBodyBytesAhead) {
    transfer.pending.insert(transfer.pending.end(), bytes, bytes + length);
  } else {
    // libcurl keeps these bytes and hands them over again when the transfer resumes.
    transfer.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer.taken += length;
  return length;
}

// Only time spent waiting counts against the stall limit: a caller that reads slowly is no stall.
template <typename Condition> void HttpExchange::Transfer::RunUntil(Condition reached) {
  lastMoved = std::chrono::steady_clock::now();
  while (!reached() && !ended) {
    // A worker that has been asked to stop sends nothing more and abandons what it awaits.
    if (CurrentThreadStopRequested()) {
      ended = true;
      result = CURLE_ABORTED_BY_CALLBACK;
      return;
    }
    if (paused) {
      Resume();
      continue;
    }
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      ended = true;
      result = CURLE_FAILED_INIT;
      return;
    }
    TakeEnd();
    if (reached() || ended) return;
    const auto left = StallTimeLeft();
    if (left && left->count() <= 0) {
      ended = true;
      result = CURLE_OPERATION_TIMEDOUT;
      return;
    }
    const int pollMs = CurrentStopSignal() != nullptr ? kStoppablePollMs : kPollMs;
    const int waitMs = left ? static_cast<int>(std::min<long long>(left->count(), pollMs)) : pollMs;
    curl_multi_poll(multi.get(), nullptr, 0, waitMs, nullptr);
  }
}

std::optional<std::chrono::milliseconds> HttpExchange::Transfer::StallTimeLeft() {
  if (request.stallTimeoutMs <= 0) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  curl_off_t sent = 0;
  curl_easy_getinfo(curl.Handle(), CURLINFO_SIZE_UPLOAD_T, &sent);
  if (sent != sentBytes) {
    sentBytes = sent;
    lastMoved = now;
  }
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastMoved);
  return std::chrono::milliseconds(request.stallTimeoutMs) - idle;
}

// Lifts the pause once every arrived byte has been read; libcurl hands the bytes it kept back
// to OnBodyBytes before it returns.
void HttpExchange::Transfer::Resume() {
  paused = false;
  const CURLcode resumed = curl_easy_pause(curl.Handle(), CURLPAUSE_CONT);
  if (resumed != CURLE_OK) {
    ended = true;
    result = resumed;
  }
}

void HttpExchange::Transfer::TakeEnd() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    ended = true;
    result = message->data.result;
  }
}

ExchangeOutcome HttpExchange::Transfer::Outcome() const {
  if (responded || headersEnded) {
    if (!ended || paused) return ExchangeOutcome::Receiving;
    return result == CURLE_OK ? ExchangeOutcome::Complete : ExchangeOutcome::CutOff;
  }
  curl_off_t pretransfer = 0;
  if (curl.Handle() != nullptr)
    curl_easy_getinfo(curl.Handle(), CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return pretransfer > 0 ? ExchangeOutcome::NoResponse : ExchangeOutcome::NotSent;
}

HttpExchange::HttpExchange(HttpExchangeRequest request)
    : transfer_(std::make_unique<Transfer>(std::move(request))) {
  Transfer& transfer = *transfer_;
  CURL* handle = transfer.curl.Handle();
  if (handle == nullptr || transfer.multi.get() == nullptr) {
    transfer.ended = true;
    transfer.result = CURLE_FAILED_INIT;
    return;
  }
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::OnHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnBodyBytes);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  transfer.added = curl_multi_add_handle(transfer.multi.get(), handle) == CURLM_OK;
  if (!transfer.added) {
    transfer.ended = true;
    transfer.result = CURLE_FAILED_INIT;
    return;
  }
  transfer.RunUntil([&] { return transfer.responded; });
}

HttpExchange::~HttpExchange() = default;
HttpExchange::HttpExchange(HttpExchange&&) noexcept = default;
HttpExchange& HttpExchange::operator=(HttpExchange&&) noexcept = default;

ExchangeOutcome HttpExchange::Outcome() const { return transfer_->Outcome(); }

bool HttpExchange::Responded() const {
  const ExchangeOutcome outcome = Outcome();
  return outcome != ExchangeOutcome::NotSent && outcome != ExchangeOutcome::NoResponse;
}

const std::vector<std::string>& HttpExchange::HeaderLines() const { return transfer_->headerLines; }

std::size_t HttpExchange::Available() {
  Transfer& transfer = *transfer_;
  if (transfer.Unread() == 0) transfer.RunUntil([&] { return transfer.Unread() > 0; });
  return transfer.Unread();
}

std::size_t HttpExchange::Read(void* buffer, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = std::min(size, Available());
  if (count > 0) std::memcpy(buffer, transfer_->pending.data() + transfer_->start, count);
  transfer_->start += count;
  return count;
}

Bytes HttpExchange::ReadToEnd() {
  Transfer& transfer = *transfer_;
  Bytes body;
  // Taking the announced length in one piece spares growing the body step by step.
  if (transfer.announced > 0)
    body.reserve(std::min(static_cast<std::size_t>(transfer.announced), kMaxBodyBytes));
  body.assign(transfer.pending.begin() + static_cast<std::ptrdiff_t>(transfer.start),
              transfer.pending.end());
  transfer.pending.clear();
  transfer.start = 0;
  transfer.whole = &body;
  transfer.RunUntil([] { return false; });
  transfer.whole = nullptr;
  return body;
}

bool HttpExchange::ReadUpToTheBreak() const {
  return transfer_->Unread() == 0 && Outcome() == ExchangeOutcome::CutOff;
}

int StatusCode(const std::vector<std::string>& headerLines) {
  if (headerLines.empty()) return 0;
  const std::string_view statusLine = headerLines.front();
  const auto space = statusLine.find(' ');
  if (space == std::string_view::npos) return 0;
  return std::atoi(std::string(statusLine.substr(space + 1, 3)).c_str());
}

std::string ReasonPhrase(const std::vector<std::string>& headerLines) {
  if (headerLines.empty()) return {};
  const std::string_view statusLine = headerLines.front();
  const auto first = statusLine.find(' ');
  if (first == std::string_view::npos) return {};
  const auto second = statusLine.find(' ', first + 1);
  return second == std::string_view::npos ? std::string()
                                          : std::string(statusLine.substr(second + 1));
}

HttpExchangeResult PerformHttpExchange(HttpExchangeRequest request) {
  HttpExchange exchange(std::move(request));
  HttpExchangeResult result;
  if (exchange.Responded()) {
    result.body = exchange.ReadToEnd();
    result.headerLines = exchange.HeaderLines();
  }
  result.outcome = exchange.Outcome();
  return result;
}

} // namespace http
