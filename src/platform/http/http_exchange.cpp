#include "platform/http/http_exchange.h"

#include "platform/com/dispatch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace http {

namespace {

constexpr long kMaxRedirects = 10;
// Large receive blocks keep the calls per body few; libcurl's default is 16 KiB.
constexpr long kReceiveBufferBytes = 256 * 1024;

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void Append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown != nullptr) {
    (void)list.release();
    list.reset(grown);
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool NameIs(std::string_view line, std::string_view name) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  return NamesMatch(Trim(line.substr(0, colon)), name);
}

bool AnyLineNamed(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return NameIs(l, name); });
}

// libcurl drops a header given as "Name:" with nothing behind it; "Name;" sends it empty.
std::string CurlHeaderForm(const std::string& line) {
  const auto colon = line.find(':');
  if (!Trim(std::string_view(line).substr(colon + 1)).empty()) return line;
  return std::string(Trim(std::string_view(line).substr(0, colon))) + ";";
}

struct Receiver {
  CURL* handle = nullptr;
  std::vector<std::string> headerLines;
  bool headersEnded = false;
  bool overBound = false;
  Bytes body;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* context) {
  auto& receiver = *static_cast<Receiver*>(context);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new response begins: an interim one or the next hop of a redirect replaces the last.
    receiver.headerLines.clear();
    receiver.headersEnded = false;
    receiver.body.clear();
  }
  if (!line.empty()) {
    receiver.headerLines.emplace_back(line);
    return size * count;
  }
  receiver.headersEnded = true;
  // Taking the announced length in one piece spares growing the body step by step.
  curl_off_t announced = -1;
  curl_easy_getinfo(receiver.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0)
    receiver.body.reserve(std::min(static_cast<std::size_t>(announced), kMaxBodyBytes));
  return size * count;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* context) {
  auto& receiver = *static_cast<Receiver*>(context);
  const size_t length = size * count;
  if (receiver.body.size() + length > kMaxBodyBytes) {
    receiver.overBound = true;
    return 0;
  }
  receiver.body.insert(receiver.body.end(), data, data + length);
  return length;
}

} // namespace

int HttpExchangeResult::StatusCode() const {
  if (headerLines.empty()) return 0;
  const std::string_view statusLine = headerLines.front();
  const auto space = statusLine.find(' ');
  if (space == std::string_view::npos) return 0;
  return std::atoi(std::string(statusLine.substr(space + 1, 3)).c_str());
}

std::string HttpExchangeResult::ReasonPhrase() const {
  if (headerLines.empty()) return {};
  const std::string_view statusLine = headerLines.front();
  const auto first = statusLine.find(' ');
  if (first == std::string_view::npos) return {};
  const auto second = statusLine.find(' ', first + 1);
  return second == std::string_view::npos ? std::string()
                                          : std::string(statusLine.substr(second + 1));
}

HttpExchangeResult PerformHttpExchange(const HttpExchangeRequest& request) {
  InitialiseCurlOnce();
  HttpExchangeResult result;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return result;
  CURL* handle = easy.get();
  Receiver receiver;
  receiver.handle = handle;

  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION,
                   request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0')
    curl_easy_setopt(handle, CURLOPT_CAINFO, bundle);

  if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (request.sendsBody) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    // POST stays a plain POST so that a redirect turns it into a GET, as browsers do.
    if (request.method != "POST")
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method != "GET") {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  Slist serverHeaders;
  Slist proxyHeaders;
  for (const auto& line : request.headerLines) {
    if (line.find(':') == std::string::npos) continue;
    Append(NameIs(line, "Proxy-Authorization") ? proxyHeaders : serverHeaders,
           CurlHeaderForm(line));
  }
  // Only what the caller asked for goes out: libcurl's own defaults are switched off.
  if (!AnyLineNamed(request.headerLines, "Accept")) Append(serverHeaders, "Accept:");
  if (request.sendsBody && !AnyLineNamed(request.headerLines, "Content-Type"))
    Append(serverHeaders, "Content-Type:");
  Append(serverHeaders, "Expect:");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, serverHeaders.get());
  curl_easy_setopt(handle, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
  curl_easy_setopt(handle, CURLOPT_PROXYHEADER, proxyHeaders.get());
  // An agent cannot carry further header lines in: it ends at its first line break.
  const std::string agent =
      request.userAgent ? request.userAgent->substr(0, request.userAgent->find_first_of("\r\n"))
                        : std::string();
  if (request.userAgent) curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());

  if (request.proxy) {
    const std::string proxyUrl = request.proxy->empty() ? "" : "http://" + *request.proxy;
    curl_easy_setopt(handle, CURLOPT_PROXY, proxyUrl.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
  }
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (request.serverCredentials) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_USERNAME, request.serverCredentials->user.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, request.serverCredentials->password.c_str());
  }
  if (request.proxyCredentials) {
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, request.proxyCredentials->user.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, request.proxyCredentials->password.c_str());
  }

  if (request.followRedirects) {
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  if (request.keepsCookies) curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  if (request.connectTimeoutMs > 0)
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  if (request.stallTimeoutMs > 0) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, (request.stallTimeoutMs + 999) / 1000);
  }

  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &receiver);
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBodyBytes);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiver);

  const CURLcode code = curl_easy_perform(handle);
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);

  if (receiver.headersEnded) {
    result.outcome = code == CURLE_OK ? ExchangeOutcome::Complete : ExchangeOutcome::CutOff;
    result.headerLines = std::move(receiver.headerLines);
    result.body = std::move(receiver.body);
  } else {
    result.outcome = pretransfer > 0 ? ExchangeOutcome::NoResponse : ExchangeOutcome::NotSent;
  }
  return result;
}

} // namespace http
