/*
 * Implements the WinINet calls over a shared handle table, where each handle maps to a Session,
 * Connection or Request object. Each child holds its parent by shared_ptr, so closing a parent
 * handle does not take settings from a child that is still open. Calls go open, connect, open
 * request, then send. HttpSendRequestA turns the stored settings into one HttpExchange and keeps
 * it on the Request. InternetReadFile and HttpQueryInfoA then read from that exchange until the
 * handle is closed or the request is sent again.
 */
#include "platform/wininet/wininet.h"

#include "platform/http/handle_table.h"
#include "platform/http/header_lines.h"
#include "platform/http/http_exchange.h"
#include "platform/http/proxy_list.h"
#include "platform/http/request_url.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// WinINet's own bounds when the caller sets none.
constexpr long kConnectTimeoutMs = 60'000;
// Passed as the exchange's stall limit, which bounds each wait for data rather than the whole
// transfer.
constexpr long kStallTimeoutMs = 60'000;
// The headersLength that means the headers run to their terminating zero.
constexpr DWORD kToTerminatingZero = 0xFFFFFFFF;

struct Session : http::HandleObject {
  std::optional<std::string> agent;
  DWORD accessType = INTERNET_OPEN_TYPE_DIRECT;
  std::string proxyList;
};

struct Connection : http::HandleObject {
  std::shared_ptr<Session> session;
  std::string host;
  INTERNET_PORT port = 0;
};

struct Request : http::HandleObject {
  std::shared_ptr<Connection> connection;
  std::string verb;
  std::string path;
  bool http10 = false;
  DWORD flags = 0;
  // Empty before the first send and after a send that failed; reads and header queries need it
  // set.
  std::optional<http::HttpExchange> response; // once the response headers are in
};

// Never destroyed: a worker that the program does not wait for may still call in while the
// process ends.
http::HandleTable& Handles() {
  // Allocated once and never deleted, so the table outlives static destruction.
  static auto* const handles = new http::HandleTable;
  return *handles;
}

// PRECONFIG gives nullopt, which leaves the choice to the exchange's environment proxy. PROXY
// picks the list entry for the request's scheme. DIRECT, the only other type InternetOpenA lets
// through, gives an empty text, which is kept apart from nullopt.
std::optional<std::string> Proxy(const Session& session, bool secure) {
  switch (session.accessType) {
  case INTERNET_OPEN_TYPE_PRECONFIG:
    return std::nullopt;
  case INTERNET_OPEN_TYPE_PROXY:
    return http::ProxyForScheme(session.proxyList, secure ? "https" : "http");
  default:
    return std::string();
  }
}

} // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR, DWORD flags) {
  const bool knownType = accessType == INTERNET_OPEN_TYPE_PRECONFIG ||
                         accessType == INTERNET_OPEN_TYPE_DIRECT ||
                         accessType == INTERNET_OPEN_TYPE_PROXY;
  // Rejects unknown access types, any flags, and a PROXY session that names no proxy list.
  if (!knownType || flags != 0 || (accessType == INTERNET_OPEN_TYPE_PROXY && proxy == nullptr))
    return http::FailHandle(ERROR_INVALID_PARAMETER);
  auto session = std::make_shared<Session>();
  // A null agent stays nullopt rather than becoming an empty text.
  if (agent != nullptr) session->agent = agent;
  session->accessType = accessType;
  if (accessType == INTERNET_OPEN_TYPE_PROXY) session->proxyList = proxy;
  return Handles().Add(std::move(session));
}

HINTERNET InternetConnectA(HINTERNET sessionHandle, LPCSTR serverName, INTERNET_PORT serverPort,
                           LPCSTR userName, LPCSTR password, DWORD service, DWORD, DWORD_PTR) {
  auto session = Handles().Find<Session>(sessionHandle);
  // A stale or wrong-kind handle returns null here without setting another error.
  if (!session) return nullptr;
  if (serverName == nullptr || *serverName == '\0' || userName != nullptr || password != nullptr ||
      service != INTERNET_SERVICE_HTTP)
    return http::FailHandle(ERROR_INVALID_PARAMETER);
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(session);
  connection->host = serverName;
  // Port 0 is kept as is and only turned into 80 or 443 at send time, once the SECURE flag of the
  // request is known.
  connection->port = serverPort;
  return Handles().Add(std::move(connection));
}

HINTERNET HttpOpenRequestA(HINTERNET connectionHandle, LPCSTR verb, LPCSTR objectName,
                           LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags,
                           DWORD_PTR) {
  auto connection = Handles().Find<Connection>(connectionHandle);
  if (!connection) return nullptr;
  // A null version counts as "HTTP/1.1"; a null or empty verb becomes "GET" and a null or empty
  // object name becomes "/".
  const std::string_view versionText = version == nullptr ? "HTTP/1.1" : version;
  if ((versionText != "HTTP/1.1" && versionText != "HTTP/1.0") || referrer != nullptr ||
      acceptTypes != nullptr)
    return http::FailHandle(ERROR_INVALID_PARAMETER);
  auto request = std::make_shared<Request>();
  request->connection = std::move(connection);
  request->verb = verb == nullptr || *verb == '\0' ? "GET" : verb;
  request->path = objectName == nullptr || *objectName == '\0' ? "/" : objectName;
  request->http10 = versionText == "HTTP/1.0";
  request->flags = flags;
  return Handles().Add(std::move(request));
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID, DWORD) {
  if (!Handles().Find(handle)) return FALSE;
  // Every option fails on a valid handle: the security flags with NOT_SETTABLE, anything else with
  // INVALID_OPTION.
  SetLastError(option == INTERNET_OPTION_SECURITY_FLAGS ? ERROR_INTERNET_OPTION_NOT_SETTABLE
                                                        : ERROR_INTERNET_INVALID_OPTION);
  return FALSE;
}

BOOL HttpSendRequestA(HINTERNET requestHandle, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  const Connection& connection = *request->connection;
  const bool secure = (request->flags & INTERNET_FLAG_SECURE) != 0;
  // For example, port 0 on a request with INTERNET_FLAG_SECURE gives 443, and port 8080 stays
  // 8080.
  const int port = connection.port != 0
                       ? connection.port
                       : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  // Cleared first, so a resend that fails leaves no earlier response, and later reads fail with
  // INCORRECT_HANDLE_STATE.
  request->response.reset();
  const auto url = http::BuildRequestUrl(secure, connection.host, port, request->path);
  if (!url) return http::FailCall(ERROR_INTERNET_CANNOT_CONNECT);

  http::HttpExchangeRequest exchange;
  exchange.url = *url;
  exchange.method = request->verb;
  exchange.http10 = request->http10;
  exchange.proxy = Proxy(*connection.session, secure);
  exchange.userAgent = connection.session->agent;
  if (headers != nullptr) {
    const std::size_t length =
        headersLength == kToTerminatingZero ? std::strlen(headers) : headersLength;
    exchange.headerLines = http::SplitHeaderLines(std::string_view(headers, length));
  }
  const auto* data = static_cast<const std::uint8_t*>(optional);
  // A body is sent when data is given, or for any verb other than GET and HEAD, so a POST with no
  // data still sends an empty body.
  exchange.sendsBody = (data != nullptr && optionalLength > 0) ||
                       (request->verb != "GET" && request->verb != "HEAD");
  if (data != nullptr) exchange.body.assign(data, data + optionalLength);
  exchange.followRedirects = (request->flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  exchange.keepsCookies = (request->flags & INTERNET_FLAG_NO_COOKIES) == 0;
  exchange.connectTimeoutMs = kConnectTimeoutMs;
  exchange.stallTimeoutMs = kStallTimeoutMs;

  http::HttpExchange response(std::move(exchange));
  // NotSent maps to CANNOT_CONNECT and NoResponse to CONNECTION_ABORTED; any other outcome has
  // response headers and is kept.
  switch (response.Outcome()) {
  case http::ExchangeOutcome::NotSent:
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    return FALSE;
  case http::ExchangeOutcome::NoResponse:
    SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
    return FALSE;
  default:
    request->response.emplace(std::move(response));
    return TRUE;
  }
}

BOOL InternetReadFile(HINTERNET requestHandle, LPVOID buffer, DWORD bytesToRead,
                      LPDWORD bytesRead) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0))
    return http::FailCall(ERROR_INVALID_PARAMETER);
  *bytesRead = 0;
  if (!request->response) return http::FailCall(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // A read fills the buffer unless the body ends first, as a synchronous WinINet read does.
  http::HttpExchange& response = *request->response;
  auto* target = static_cast<std::uint8_t*>(buffer);
  std::size_t count = 0;
  // Read may return less than asked, so the loop keeps reading until the buffer is full or Read
  // gives 0.
  while (count < bytesToRead) {
    const std::size_t read = response.Read(target + count, bytesToRead - count);
    if (read == 0) break;
    count += read;
  }
  // Only a read that got nothing reports the break, so data that arrived before it is handed out
  // first, and the next read fails with CONNECTION_RESET.
  if (count == 0 && response.ReadUpToTheBreak())
    return http::FailCall(ERROR_INTERNET_CONNECTION_RESET);
  *bytesRead = static_cast<DWORD>(count);
  return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET requestHandle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                    LPDWORD) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF || bufferLength == nullptr)
    return http::FailCall(ERROR_INVALID_PARAMETER);
  if (!request->response) return http::FailCall(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  const std::string raw = http::JoinRawHeaders(request->response->HeaderLines());
  // The size needed counts the terminating zero; for 100 header bytes, a null buffer or one under
  // 101 fails and reports 101.
  if (buffer == nullptr || *bufferLength < raw.size() + 1) {
    *bufferLength = static_cast<DWORD>(raw.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, raw.c_str(), raw.size() + 1);
  *bufferLength = static_cast<DWORD>(raw.size());
  return TRUE;
}

// Fails when Remove does not find the handle.
BOOL InternetCloseHandle(HINTERNET handle) { return Handles().Remove(handle) ? TRUE : FALSE; }
