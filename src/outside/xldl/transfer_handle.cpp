#include "outside/xldl/transfer_handle.h"

#include "outside/xldl/answer_headers.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";
constexpr long kReceiveBuffer = 256 * 1024;
constexpr long kMaxRedirects = 10;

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

TransferHandle::TransferHandle(const TransferSetup& setup) {
  easy_ = curl_easy_init();
  CURL* easy = easy_;
  if (easy == nullptr) return;
  const TaskRequest& request = setup.request;
  curl_easy_setopt(easy, CURLOPT_URL, setup.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, setup.owner);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Taking the transfer apart while its name lookup runs leaves the lookup's thread behind
  // instead of waiting for it, which would hold the library's thread.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Separate connections, so that a server's limit per connection applies to each range.
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Answers of every status reach the callbacks, where the task judges the status before it takes
  // a byte.
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  if (!request.referrer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, request.referrer.c_str());
  if (!request.cookies.empty()) AddCookies(easy, request.cookies, HostOf(request.url));
  if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0')
    curl_easy_setopt(easy, CURLOPT_CAINFO, bundle);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(setup.settings.stallLimit.count()));
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, setup.onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, setup.owner);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, setup.onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, setup.owner);
  if (setup.ranged) {
    char range[64];
    std::snprintf(range, sizeof range, "%lld-%lld", static_cast<long long>(setup.start),
                  static_cast<long long>(setup.end - 1));
    curl_easy_setopt(easy, CURLOPT_RANGE, range);
    if (!setup.ifRange.empty()) {
      headers_ = curl_slist_append(nullptr, ("If-Range: " + setup.ifRange).c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
    }
  }
}

TransferHandle::~TransferHandle() {
  curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}
