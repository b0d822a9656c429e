/*
 * Implements a synchronous part of the WinHTTP C API on top of the platform http helpers. Session,
 * Connection and Request objects live behind handles in one table for the whole process. Each
 * child holds a shared_ptr to its parent, so the parent's settings stay reachable for as long as
 * the child exists. Settings collect on a Request until WinHttpSendRequest builds an exchange and
 * runs it up to the response headers; the later receive, query and read calls work on that stored
 * exchange. A handle that Find does not resolve makes a function return FALSE or null at once, and
 * other failures go through http::FailCall or FailHandle with an error code.
 */
#include "platform/winhttp/winhttp.h"

#include "platform/http/handle_table.h"
#include "platform/http/header_lines.h"
#include "platform/http/http_exchange.h"
#include "platform/http/phase_timeouts.h"
#include "platform/http/proxy_list.h"
#include "platform/http/request_url.h"
#include "platform/http/url_parts.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/wide_strings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// A header length equal to this means the text ends at its terminating zero and its length must be
// counted.
constexpr DWORD kToTerminatingZero = 0xFFFFFFFF;
// How much WinHttpQueryDataAvailable offers at once.
constexpr std::size_t kMaxChunk = std::size_t{1} << 20;

// Holds what WinHttpOpen and WinHttpSetTimeouts set. Requests reach the proxy and agent through
// their connection when they are sent.
struct Session : http::HandleObject {
  DWORD accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::string proxyList;
  std::optional<std::string> agent;
  http::PhaseTimeouts timeouts;
};

struct Connection : http::HandleObject {
  std::shared_ptr<Session> session;
  std::string host;
  INTERNET_PORT port = 0;
};

// sent and response are cleared at the start of every send. response stays empty when the request
// went out but no response headers came back.
struct Request : http::HandleObject {
  std::shared_ptr<Connection> connection;
  std::string verb;
  std::string path;
  bool http10 = false;
  bool secure = false;
  http::PhaseTimeouts timeouts;
  std::optional<http::Credentials> serverCredentials;
  std::optional<http::Credentials> proxyCredentials;
  bool followRedirects = true;
  bool keepsCookies = true;
  std::vector<std::string> headerLines;
  bool sent = false;
  std::optional<http::HttpExchange> response; // once the response headers are in
};

// Never destroyed: a worker that the program does not wait for may still call in while the
// process ends.
http::HandleTable& Handles() {
  static auto* const handles = new http::HandleTable;
  return *handles;
}

std::size_t WideLength(LPCWSTR text) { return static_cast<std::size_t>(lstrlenW(text)); }

// A terminated UTF-16 argument as UTF-8; a null pointer gives the empty text.
std::string ArgumentUtf8(LPCWSTR text) {
  return text == nullptr ? std::string() : Utf16ToUtf8(std::u16string_view(text, WideLength(text)));
}

// There are three answers: nullopt for the default type, the scheme's entry from the list for the
// named type, and an empty string for every other type, including no-proxy.
std::optional<std::string> Proxy(const Session& session, bool secure) {
  switch (session.accessType) {
  case WINHTTP_ACCESS_TYPE_DEFAULT_PROXY:
    return std::nullopt;
  case WINHTTP_ACCESS_TYPE_NAMED_PROXY:
    return http::ProxyForScheme(session.proxyList, secure ? "https" : "http");
  default:
    return std::string();
  }
}

// Points one part of the cracked URL into the caller's text when the caller asked for it.
bool PointInto(LPCWSTR url, http::UrlSpan span, LPWSTR& pointer, DWORD& length) {
  // A zero length means the caller did not ask for this part, so it is left alone. A non-zero
  // length with a buffer pointer asks for a copy, which is not offered here, so the crack fails.
  if (length == 0) return true;
  if (pointer != nullptr) return false;
  // The part is returned as a pointer into the caller's own URL text, with its length in
  // characters.
  pointer = const_cast<LPWSTR>(url + span.offset);
  length = static_cast<DWORD>(span.length);
  return true;
}

} // namespace

BOOL WinHttpCheckPlatform() { return TRUE; }

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components) {
  if (url == nullptr || components == nullptr || flags != 0 ||
      components->dwStructSize != sizeof(URL_COMPONENTS))
    return http::FailCall(ERROR_INVALID_PARAMETER);
  // A zero length means the URL ends at its terminating zero.
  const std::u16string_view text(url, urlLength == 0 ? WideLength(url) : urlLength);
  const auto split = http::SplitUrl(text);
  if (const auto* error = std::get_if<http::UrlError>(&split))
    return http::FailCall(*error == http::UrlError::UnknownScheme
                              ? ERROR_WINHTTP_UNRECOGNIZED_SCHEME
                              : ERROR_WINHTTP_INVALID_URL);
  const auto& parts = std::get<http::UrlParts>(split);
  // Results go into a copy and reach the caller only if every part succeeds, so a failed crack
  // leaves *components unchanged.
  URL_COMPONENTS result = *components;
  result.nScheme = parts.secure ? INTERNET_SCHEME_HTTPS : INTERNET_SCHEME_HTTP;
  result.nPort = static_cast<INTERNET_PORT>(parts.port);
  const bool pointed =
      PointInto(url, parts.scheme, result.lpszScheme, result.dwSchemeLength) &&
      PointInto(url, parts.host, result.lpszHostName, result.dwHostNameLength) &&
      PointInto(url, parts.user, result.lpszUserName, result.dwUserNameLength) &&
      PointInto(url, parts.password, result.lpszPassword, result.dwPasswordLength) &&
      PointInto(url, parts.path, result.lpszUrlPath, result.dwUrlPathLength) &&
      PointInto(url, parts.extra, result.lpszExtraInfo, result.dwExtraInfoLength);
  if (!pointed) return http::FailCall(ERROR_INVALID_PARAMETER);
  *components = result;
  return TRUE;
}

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR, DWORD flags) {
  const bool knownType = accessType == WINHTTP_ACCESS_TYPE_DEFAULT_PROXY ||
                         accessType == WINHTTP_ACCESS_TYPE_NO_PROXY ||
                         accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  // The named type needs a proxy list; no flags are accepted.
  if (!knownType || flags != 0 ||
      (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && proxy == nullptr))
    return http::FailHandle(ERROR_INVALID_PARAMETER);
  auto session = std::make_shared<Session>();
  session->accessType = accessType;
  if (accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) session->proxyList = ArgumentUtf8(proxy);
  // A null agent leaves agent unset, while an empty string sets an empty agent.
  if (agent != nullptr) session->agent = ArgumentUtf8(agent);
  return Handles().Add(std::move(session));
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout,
                        int receiveTimeout) {
  auto object = Handles().Find(handle);
  if (!object) return FALSE;
  // -1 is accepted in any position, and a value below it fails the call before anything is stored.
  if (std::min({resolveTimeout, connectTimeout, sendTimeout, receiveTimeout}) < -1)
    return http::FailCall(ERROR_INVALID_PARAMETER);
  const http::PhaseTimeouts timeouts{resolveTimeout, connectTimeout, sendTimeout, receiveTimeout};
  // Only sessions and requests take timeouts; a connection handle fails with an
  // incorrect-handle-state error.
  if (auto session = std::dynamic_pointer_cast<Session>(object)) session->timeouts = timeouts;
  else if (auto request = std::dynamic_pointer_cast<Request>(object)) request->timeouts = timeouts;
  else return http::FailCall(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  return TRUE;
}

HINTERNET WinHttpConnect(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT serverPort,
                         DWORD reserved) {
  auto session = Handles().Find<Session>(sessionHandle);
  if (!session) return nullptr;
  if (serverName == nullptr || *serverName == u'\0' || reserved != 0)
    return http::FailHandle(ERROR_INVALID_PARAMETER);
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(session);
  connection->host = ArgumentUtf8(serverName);
  connection->port = serverPort;
  return Handles().Add(std::move(connection));
}

HINTERNET WinHttpOpenRequest(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName,
                             LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags) {
  auto connection = Handles().Find<Connection>(connectionHandle);
  if (!connection) return nullptr;
  // A null version means HTTP/1.1, and only HTTP/1.1 and HTTP/1.0 are accepted. The secure flag is
  // the only flag allowed, and referrer and accept types must be null.
  const std::string versionText = version == nullptr ? "HTTP/1.1" : ArgumentUtf8(version);
  if ((versionText != "HTTP/1.1" && versionText != "HTTP/1.0") || referrer != nullptr ||
      acceptTypes != nullptr || (flags & ~WINHTTP_FLAG_SECURE) != 0)
    return http::FailHandle(ERROR_INVALID_PARAMETER);
  auto request = std::make_shared<Request>();
  // A null or empty verb defaults to GET, and a null or empty object name defaults to "/".
  request->verb = verb == nullptr || *verb == u'\0' ? "GET" : ArgumentUtf8(verb);
  request->path = objectName == nullptr || *objectName == u'\0' ? "/" : ArgumentUtf8(objectName);
  request->http10 = versionText == "HTTP/1.0";
  request->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  // The timeouts are copied now, so later calls to WinHttpSetTimeouts on the session do not reach
  // this request.
  request->timeouts = connection->session->timeouts;
  request->connection = std::move(connection);
  return Handles().Add(std::move(request));
}

BOOL WinHttpSetCredentials(HINTERNET requestHandle, DWORD authTargets, DWORD authScheme,
                           LPCWSTR userName, LPCWSTR password, LPVOID) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  // Only Basic credentials with a user name are taken. A null password becomes an empty one
  // through ArgumentUtf8.
  if (authScheme != WINHTTP_AUTH_SCHEME_BASIC || userName == nullptr ||
      (authTargets != WINHTTP_AUTH_TARGET_SERVER && authTargets != WINHTTP_AUTH_TARGET_PROXY))
    return http::FailCall(ERROR_INVALID_PARAMETER);
  http::Credentials credentials{ArgumentUtf8(userName), ArgumentUtf8(password)};
  (authTargets == WINHTTP_AUTH_TARGET_SERVER ? request->serverCredentials
                                             : request->proxyCredentials) = std::move(credentials);
  return TRUE;
}

BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  auto object = Handles().Find(handle);
  if (!object) return FALSE;
  // Security flags are refused as not settable, so certificate checks stay on. Every option other
  // than DISABLE_FEATURE is invalid.
  if (option == WINHTTP_OPTION_SECURITY_FLAGS)
    return http::FailCall(ERROR_WINHTTP_OPTION_NOT_SETTABLE);
  if (option != WINHTTP_OPTION_DISABLE_FEATURE) return http::FailCall(ERROR_WINHTTP_INVALID_OPTION);
  auto request = std::dynamic_pointer_cast<Request>(object);
  if (!request) return http::FailCall(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (buffer == nullptr || bufferLength != sizeof(DWORD))
    return http::FailCall(ERROR_INVALID_PARAMETER);
  DWORD features;
  // memcpy reads the DWORD without relying on how the caller's buffer is aligned.
  std::memcpy(&features, buffer, sizeof features);
  // Any bit beyond cookies and redirects fails the whole call before either feature is changed.
  // These flags only turn features off, and nothing here turns them back on.
  if ((features & ~(WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS)) != 0)
    return http::FailCall(ERROR_INVALID_PARAMETER);
  if ((features & WINHTTP_DISABLE_COOKIES) != 0) request->keepsCookies = false;
  if ((features & WINHTTP_DISABLE_REDIRECTS) != 0) request->followRedirects = false;
  return TRUE;
}

BOOL WinHttpAddRequestHeaders(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength,
                              DWORD modifiers) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (headers == nullptr || modifiers != WINHTTP_ADDREQ_FLAG_ADD)
    return http::FailCall(ERROR_INVALID_PARAMETER);
  const std::size_t length =
      headersLength == kToTerminatingZero ? WideLength(headers) : headersLength;
  // Every line the split yields must contain a colon. If the lines are "A: 1" and "Bad", the call
  // fails and neither line is added.
  const auto lines = http::SplitHeaderLines(Utf16ToUtf8(std::u16string_view(headers, length)));
  const bool wellFormed = std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(':') != std::string::npos;
  });
  if (lines.empty() || !wellFormed) return http::FailCall(ERROR_INVALID_PARAMETER);
  // Lines are appended; earlier lines with the same name are kept.
  request->headerLines.insert(request->headerLines.end(), lines.begin(), lines.end());
  return TRUE;
}

BOOL WinHttpSendRequest(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength,
                        LPVOID optional, DWORD optionalLength, DWORD totalLength, DWORD_PTR) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  // Headers cannot be passed here, the whole body must come in this call (totalLength equal to
  // optionalLength), and a non-zero length needs a buffer.
  if ((headers != nullptr && headersLength != 0) || totalLength != optionalLength ||
      (optional == nullptr && optionalLength != 0))
    return http::FailCall(ERROR_INVALID_PARAMETER);
  // Earlier state is cleared before any step that can fail, so a failed send leaves the request
  // unsent and without a response.
  request->sent = false;
  request->response.reset();
  const Connection& connection = *request->connection;
  // INTERNET_DEFAULT_PORT becomes 443 for a secure request and 80 otherwise; any other port, such
  // as 8080, is kept as given.
  const int port =
      connection.port != INTERNET_DEFAULT_PORT ? connection.port : (request->secure ? 443 : 80);
  const auto url = http::BuildRequestUrl(request->secure, connection.host, port, request->path);
  if (!url) return http::FailCall(ERROR_WINHTTP_CANNOT_CONNECT);

  http::HttpExchangeRequest exchange;
  exchange.url = *url;
  exchange.method = request->verb;
  exchange.http10 = request->http10;
  // The proxy and agent are read from the session at send time, by way of the connection.
  exchange.proxy = Proxy(*connection.session, request->secure);
  exchange.userAgent = connection.session->agent;
  exchange.headerLines = request->headerLines;
  const auto* data = static_cast<const std::uint8_t*>(optional);
  exchange.sendsBody = optionalLength > 0 || (request->verb != "GET" && request->verb != "HEAD");
  if (optionalLength > 0) exchange.body.assign(data, data + optionalLength);
  exchange.serverCredentials = request->serverCredentials;
  exchange.proxyCredentials = request->proxyCredentials;
  exchange.followRedirects = request->followRedirects;
  exchange.keepsCookies = request->keepsCookies;
  exchange.connectTimeoutMs = http::ConnectLimitMs(request->timeouts);
  exchange.stallTimeoutMs = http::StallLimitMs(request->timeouts);

  // Outcome and Responded are read right after construction, so construction has already tried the
  // exchange.
  http::HttpExchange response(std::move(exchange));
  if (response.Outcome() == http::ExchangeOutcome::NotSent)
    return http::FailCall(ERROR_WINHTTP_CANNOT_CONNECT);
  request->sent = true;
  // If the request went out but no headers came back, response stays empty, and
  // WinHttpReceiveResponse then reports a connection error.
  if (response.Responded()) request->response.emplace(std::move(response));
  return TRUE;
}

BOOL WinHttpReceiveResponse(HINTERNET requestHandle, LPVOID) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (!request->sent) return http::FailCall(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (!request->response) return http::FailCall(ERROR_WINHTTP_CONNECTION_ERROR);
  return TRUE;
}

BOOL WinHttpQueryDataAvailable(HINTERNET requestHandle, LPDWORD bytesAvailable) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (bytesAvailable == nullptr) return http::FailCall(ERROR_INVALID_PARAMETER);
  if (!request->response) return http::FailCall(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  const std::size_t arrived = request->response->Available();
  // Zero bytes with ReadUpToTheBreak true is reported as a connection error; otherwise zero is
  // returned as the amount available. No more than kMaxChunk is reported at once.
  if (arrived == 0 && request->response->ReadUpToTheBreak())
    return http::FailCall(ERROR_WINHTTP_CONNECTION_ERROR);
  *bytesAvailable = static_cast<DWORD>(std::min(arrived, kMaxChunk));
  return TRUE;
}

BOOL WinHttpReadData(HINTERNET requestHandle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0))
    return http::FailCall(ERROR_INVALID_PARAMETER);
  *bytesRead = 0;
  if (!request->response) return http::FailCall(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  *bytesRead = static_cast<DWORD>(request->response->Read(buffer, bytesToRead));
  return TRUE;
}

BOOL WinHttpQueryHeaders(HINTERNET requestHandle, DWORD infoLevel, LPCWSTR name, LPVOID buffer,
                         LPDWORD bufferLength, LPDWORD) {
  auto request = Handles().Find<Request>(requestHandle);
  if (!request) return FALSE;
  if (infoLevel != WINHTTP_QUERY_RAW_HEADERS_CRLF || name != nullptr || bufferLength == nullptr)
    return http::FailCall(ERROR_INVALID_PARAMETER);
  if (!request->response) return http::FailCall(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  // The raw headers, status line included, are turned into UTF-16 text.
  const std::u16string raw = Utf8ToUtf16(http::JoinRawHeaders(request->response->HeaderLines()));
  const std::size_t bytes = raw.size() * sizeof(char16_t);
  // The size needed counts the terminating zero, so 100 characters need 202 bytes. On success, the
  // length reported leaves the zero out (200).
  if (buffer == nullptr || *bufferLength < bytes + sizeof(char16_t)) {
    *bufferLength = static_cast<DWORD>(bytes + sizeof(char16_t));
    return http::FailCall(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, raw.c_str(), bytes + sizeof(char16_t));
  *bufferLength = static_cast<DWORD>(bytes);
  return TRUE;
}

// Closing goes through the table's Remove. Objects that a child still holds through its shared_ptr
// stay alive after their own handle is closed.
BOOL WinHttpCloseHandle(HINTERNET handle) { return Handles().Remove(handle) ? TRUE : FALSE; }
