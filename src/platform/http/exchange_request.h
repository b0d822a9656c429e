#pragma once
// What one HTTP exchange sends: the request as the WinINet and WinHTTP facades and the
// WinHttpRequest object describe it to the exchange (see http_exchange.h).

#include "platform/kernel/text_types.h"

#include <optional>
#include <string>
#include <vector>

namespace http {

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
  // Ends the exchange when a call waits this long for a byte to move, or for the whole headers of
  // a response once its request is out; 0: no limit.
  long stallTimeoutMs = 0;
};

} // namespace http
