#include "platform/http/connection_pool.h"

#include "platform/http/curl_request.h"
#include "platform/http/url_parts.h"

#include <array>
#include <iterator>
#include <list>
#include <mutex>
#include <string_view>
#include <utility>

namespace http {

namespace {

// Idle multi handles kept at most, over all origins; the one given back longest ago goes first.
// A few per host of the service leaves room for workers that overlap.
constexpr std::size_t kMostIdleMultis = 16;

struct SharedData {
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  CURLSH* share = nullptr;
};

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* context) {
  static_cast<SharedData*>(context)->locks[data].lock();
}

void Unlock(CURL*, curl_lock_data data, void* context) {
  static_cast<SharedData*>(context)->locks[data].unlock();
}

// Scheme, host and port as written, with the proxy setting: requests that may share a connection.
std::string OriginOf(const HttpExchangeRequest& request) {
  std::string origin;
  const auto split = SplitUrl(std::string_view(request.url));
  if (const auto* parts = std::get_if<UrlParts>(&split))
    for (const char c : std::string_view(request.url).substr(0, parts->path.offset))
      origin += ToAsciiLower(c);
  origin += request.proxy ? " via " + *request.proxy : " via the environment's proxy";
  return origin;
}

class MultiPool {
public:
  CURLM* Take(const std::string& origin) {
    {
      std::lock_guard lock(mutex_);
      for (auto idle = idle_.rbegin(); idle != idle_.rend(); ++idle) {
        if (idle->first != origin) continue;
        CURLM* multi = idle->second;
        idle_.erase(std::next(idle).base());
        return multi;
      }
    }
    return curl_multi_init();
  }

  void GiveBack(const std::string& origin, CURLM* multi) {
    CURLM* surplus = nullptr;
    {
      std::lock_guard lock(mutex_);
      idle_.emplace_back(origin, multi);
      if (idle_.size() > kMostIdleMultis) {
        surplus = idle_.front().second;
        idle_.pop_front();
      }
    }
    // Closing its connections may take a moment; it is nobody's any more, so no lock is needed.
    if (surplus != nullptr) curl_multi_cleanup(surplus);
  }

private:
  std::mutex mutex_;
  std::list<std::pair<std::string, CURLM*>> idle_; // oldest first
};

// Never destroyed, as the share object.
MultiPool& Pool() {
  static auto* pool = new MultiPool;
  return *pool;
}

} // namespace

CURLSH* SharedSessionsAndNames() {
  static SharedData* shared = [] {
    auto* data = new SharedData;
    data->share = curl_share_init();
    if (data->share != nullptr) {
      curl_share_setopt(data->share, CURLSHOPT_LOCKFUNC, &Lock);
      curl_share_setopt(data->share, CURLSHOPT_UNLOCKFUNC, &Unlock);
      curl_share_setopt(data->share, CURLSHOPT_USERDATA, data);
      curl_share_setopt(data->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
      curl_share_setopt(data->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    return data;
  }();
  return shared->share;
}

PooledMulti::PooledMulti(const HttpExchangeRequest& request) : origin_(OriginOf(request)) {
  InitialiseLibcurl();
  multi_ = Pool().Take(origin_);
}

PooledMulti::~PooledMulti() {
  if (multi_ != nullptr) Pool().GiveBack(origin_, multi_);
}

} // namespace http
