#pragma once
// One HTTP exchange over its own libcurl easy handle: the request goes out, the last response's
// header lines and its body come back. The WinINet and WinHTTP facades and the WinHttpRequest
// object are built on it. It blocks the calling thread; any thread may call it.
//
// Certificates and host names are verified on every https connection, against the bundle that
// CURL_CA_BUNDLE names when it is set, else the system's. Nothing is logged.

#include "platform/kernel/text_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace http {

// Bodies longer than this are not taken in: the exchange ends as if the connection broke there.
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;

struct Credentials {
  std::string user;
  std::string password;
};

struct HttpExchangeRequest {
  std::string url; // http:// or https://, already escaped (see request_url.h)
  std::string method = "GET";
  bool http10 = false; // HTTP/1.0 instead of HTTP/1.1
  // Unset: the proxy of the environment (http_proxy and its kin). Empty: none. Else host:port.
  std::optional<std::string> proxy = std::string();
  std::optional<std::string> userAgent; // sent unless a header line names one
  // "Name: value" lines in order; a line without a value is sent with an empty value. A
  // Proxy-Authorization line goes to the proxy only, never to the server behind it.
  std::vector<std::string> headerLines;
  bool sendsBody = false; // POST-like request with `body` (possibly empty) as its content
  Bytes body;
  std::optional<Credentials> serverCredentials; // Basic, sent with the first request
  std::optional<Credentials> proxyCredentials;  // Basic, sent with the first request
  bool followRedirects = true;
  bool keepsCookies = true;  // cookies set by a response go back on the redirects that follow
  long connectTimeoutMs = 0; // 0: no limit of our own
  long stallTimeoutMs = 0;   // no byte moving for this long ends the exchange; 0: no limit
};

enum class ExchangeOutcome {
  Complete,
  NotSent,    // no connection (name, connect, proxy or certificate failure), bad URL
  NoResponse, // sent, but the connection ended or stalled before the response headers ended
  CutOff,     // the headers came, the body ended early (broken, stalled or over the bound)
};

struct HttpExchangeResult {
  ExchangeOutcome outcome = ExchangeOutcome::NotSent;
  // The status line and header lines of the last response, as received, without line ends.
  std::vector<std::string> headerLines;
  Bytes body;

  int StatusCode() const;
  std::string ReasonPhrase() const;
};

HttpExchangeResult PerformHttpExchange(const HttpExchangeRequest& request);

} // namespace http
