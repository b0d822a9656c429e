#pragma once
// A libcurl easy handle set up to make one request, with the header lists it points to. libcurl
// reads the request body in place, so the request must outlive the handle. Where the response goes
// is left to the owner (the header and write callbacks), and so is the stall limit.
// Taking the handle apart never waits for a host name lookup that is still under way.
//
// Certificates and host names are verified on every https connection, against the bundle that
// CURL_CA_BUNDLE names when it is set, else the system's; a kept connection or TLS session serves
// only requests under the same bundle. Nothing is logged.

#include "platform/http/exchange_request.h"

#include <curl/curl.h>

#include <memory>

namespace http {

// Sets libcurl up for the process, once; every other call into libcurl comes after it.
void InitialiseLibcurl();

// Redirects followed at most, one after the other.
constexpr long kMaxRedirects = 10;

class CurlRequest {
public:
  explicit CurlRequest(const HttpExchangeRequest& request);

  // Null when libcurl could not make a handle.
  CURL* Handle() const { return easy_.get(); }

private:
  struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };
  struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };
  using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

  static void Append(Slist& list, const std::string& line);

  // Declared first so that the handle goes before the lists it points to.
  Slist serverHeaders_;
  Slist proxyHeaders_;
  std::unique_ptr<CURL, EasyDeleter> easy_;
};

} // namespace http
