#include "platform/http/curl_request.h"

#include "platform/http/connection_pool.h"
#include "platform/http/header_lines.h"
#include "platform/kernel/ascii_case.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace http {

namespace {

// Large receive blocks keep the calls per body few; libcurl's default is 16 KiB.
constexpr long kReceiveBufferBytes = 256 * 1024;

bool AnyLineNamed(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const auto& line) { return HeaderLineNamed(line, name); });
}

// A "Connection" line that holds the "close" option among its comma-separated ones.
bool AsksToClose(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    if (!HeaderLineNamed(line, "Connection")) return false;
    std::string_view options = HeaderLineValue(line);
    while (!options.empty()) {
      const auto comma = std::min(options.find(','), options.size());
      if (EqualsIgnoringAsciiCase(TrimBlanks(options.substr(0, comma)), "close")) return true;
      options.remove_prefix(std::min(comma + 1, options.size()));
    }
    return false;
  });
}

// libcurl drops a header given as "Name:" with nothing behind it; "Name;" sends it empty.
std::string CurlHeaderForm(const std::string& line) {
  if (!HeaderLineValue(line).empty()) return line;
  return std::string(TrimBlanks(std::string_view(line).substr(0, line.find(':')))) + ";";
}

} // namespace

void InitialiseLibcurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlRequest::Append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown != nullptr) {
    (void)list.release();
    list.reset(grown);
  }
}

CurlRequest::CurlRequest(const HttpExchangeRequest& request) {
  InitialiseLibcurl();
  easy_.reset(curl_easy_init());
  if (!easy_) return;
  CURL* handle = easy_.get();

  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // An exchange abandoned while its host name is being looked up leaves the lookup's thread to
  // end by itself instead of waiting for it: the worker, and the program's end that waits for
  // workers, would otherwise wait as long as the name server keeps quiet.
  curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(handle, CURLOPT_SHARE, SharedSessionsAndNames());
  // libcurl keeps a connection whatever the request's own header lines say; one that told the
  // server to close it is not used again.
  if (AsksToClose(request.headerLines)) curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(
      handle, CURLOPT_HTTP_VERSION,
      static_cast<long>(request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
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

  for (const auto& line : request.headerLines) {
    if (line.find(':') == std::string::npos) continue;
    Append(HeaderLineNamed(line, "Proxy-Authorization") ? proxyHeaders_ : serverHeaders_,
           CurlHeaderForm(line));
  }
  // Only what the caller asked for goes out: libcurl's own defaults are switched off.
  if (!AnyLineNamed(request.headerLines, "Accept")) Append(serverHeaders_, "Accept:");
  if (request.sendsBody && !AnyLineNamed(request.headerLines, "Content-Type"))
    Append(serverHeaders_, "Content-Type:");
  Append(serverHeaders_, "Expect:");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, serverHeaders_.get());
  curl_easy_setopt(handle, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  curl_easy_setopt(handle, CURLOPT_PROXYHEADER, proxyHeaders_.get());
  // An agent cannot carry further header lines in: it ends at its first line break. libcurl
  // copies every text option, so the temporaries below may go once set.
  if (request.userAgent) {
    const std::string agent =
        request.userAgent->substr(0, request.userAgent->find_first_of("\r\n"));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
  }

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
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
}

} // namespace http
