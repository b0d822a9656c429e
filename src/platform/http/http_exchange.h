#pragma once
// One HTTP exchange over its own libcurl easy handle, on a connection that an earlier exchange may
// have left open and that it leaves open for a later one (see connection_pool.h). The request goes
// out and the exchange runs until the last response's header lines are in; its body then comes in
// as the caller reads it, never more than a small buffer ahead of the reads. The WinINet and
// WinHTTP facades and the WinHttpRequest object are built on it. Its calls block the calling
// thread; one thread at a time may use an exchange. See curl_request.h for how the request is made.

#include "platform/http/exchange_request.h"
#include "platform/kernel/text_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace http {

// Bodies longer than this are not taken in: the exchange ends as if the connection broke there.
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
// At most this many body bytes wait to be read: the transfer pauses until the reads catch up.
constexpr std::size_t kBodyBytesAhead = std::size_t{1} << 20;

enum class ExchangeOutcome {
  Receiving,  // the headers are in, the body is still coming
  Complete,   // the headers and the whole body are in
  NotSent,    // no connection (name, connect, proxy or certificate failure), bad URL
  NoResponse, // sent, but the connection ended or stalled before the response headers ended
  CutOff,     // the headers came, the body ended early (broken, stalled or over the bound)
};

class HttpExchange {
public:
  // Sends the request and waits until the headers of the last response are in (redirects and
  // interim responses are passed over), or until the exchange failed before they were.
  explicit HttpExchange(HttpExchangeRequest request);
  ~HttpExchange();
  HttpExchange(HttpExchange&&) noexcept;
  HttpExchange& operator=(HttpExchange&&) noexcept;

  ExchangeOutcome Outcome() const;
  // The headers of the last response are in: Receiving, Complete or CutOff.
  bool Responded() const;
  // The status line and header lines of the last response, as received, without line ends.
  const std::vector<std::string>& HeaderLines() const;

  // How many body bytes arrived and were not yet read. When there are none, it first waits until
  // some arrive or the body ends: 0 then means the end (Complete or CutOff).
  std::size_t Available();
  // Copies up to `size` bytes of the body to `buffer`, waiting as Available does; gives the
  // count, 0 only at the end of the body.
  std::size_t Read(void* buffer, std::size_t size);
  // The rest of the body, received straight into one buffer: for callers that want it whole.
  Bytes ReadToEnd();
  // Everything that arrived has been read, and the body had ended early.
  bool ReadUpToTheBreak() const;

private:
  struct Transfer;
  std::unique_ptr<Transfer> transfer_;
};

// The status code of a status line such as "HTTP/1.1 200 OK"; 0 when there is none.
int StatusCode(const std::vector<std::string>& headerLines);
// The text behind the status code of the status line ("OK").
std::string ReasonPhrase(const std::vector<std::string>& headerLines);

// One exchange read to its end: what the WinHttpRequest object hands out.
struct HttpExchangeResult {
  ExchangeOutcome outcome = ExchangeOutcome::NotSent;
  std::vector<std::string> headerLines; // as HttpExchange::HeaderLines
  Bytes body;
};

HttpExchangeResult PerformHttpExchange(HttpExchangeRequest request);

} // namespace http
