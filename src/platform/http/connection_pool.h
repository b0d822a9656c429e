#pragma once
// What the exchanges keep between requests, for the whole process: live connections, TLS sessions
// and resolved names, as the Windows HTTP stacks keep them.
//
// Connections live in the connection caches of libcurl multi handles. Each multi handle serves one
// exchange at a time: an exchange borrows the one that last served its origin and proxy, runs its
// transfer there and gives it back with the connection left open, so that the next request to that
// origin, on whichever thread, rides it. libcurl checks a kept connection before it reuses it
// (same host, port, proxy and TLS settings, the CA bundle included, and still alive) and opens a
// new one otherwise. libcurl's shared connection cache is not used: libcurl does not support it
// between concurrent threads, and the workers run at once.
//
// TLS sessions and resolved names are shared by every easy handle through one share object with a
// lock per kind of data, which libcurl supports across threads. Cookies are never shared.

#include "platform/http/exchange_request.h"

#include <curl/curl.h>

#include <string>

namespace http {

// The share object that every request's easy handle joins. Made on first use, never freed, since
// workers that are not waited for may still use it while the program ends.
CURLSH* SharedSessionsAndNames();

// A multi handle borrowed from the pool for one exchange, given back when this goes.
class PooledMulti {
public:
  explicit PooledMulti(const HttpExchangeRequest& request);
  ~PooledMulti();
  PooledMulti(const PooledMulti&) = delete;
  PooledMulti& operator=(const PooledMulti&) = delete;

  // Null when libcurl could not make one.
  CURLM* get() const { return multi_; }

private:
  std::string origin_;
  CURLM* multi_ = nullptr;
};

} // namespace http
