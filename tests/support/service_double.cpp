/*
 * Runs one HTTPS test server per service host and sends all their requests through Answer, which
 * records each request, picks the handler by exact path or longest "/"-ended prefix, applies any
 * fault set for the path and adds extra header lines. Test state (routes, faults, videos, login
 * state, accounts, recorded requests) sits behind mutex_, which the built-in handlers take
 * themselves. Tests configure it with AddVideo, AddAccount, SetFault and similar calls, read back
 * Requests and Connections, and call Reset between tests; MoveAway puts a delaying relay in front
 * of every host.
 */
#include "support/service_double.h"

#include "support/sample_pictures.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace testing_support {

namespace {

struct HostSetting {
  ServiceHost host;
  const char* environment; // null: reached only through addresses in answers
};

// Five hosts; the constructor builds one server for each and MoveAway one relay for each, in this
// order.
constexpr HostSetting kHosts[] = {
    {ServiceHost::Web, "ORVANE_WEB_HOST"},     {ServiceHost::Api, "ORVANE_API_HOST"},
    {ServiceHost::Image, "ORVANE_IMAGE_HOST"}, {ServiceHost::Stream, nullptr},
    {ServiceHost::Login, "ORVANE_LOGIN_HOST"},
};

// The cookie pairs a real QR login sets, in the order the service sends them.
const std::vector<std::string> kLoginCookies = {
    "sid=8154307w",
    "DedeUserID=293793435",
    "DedeUserID__ckMd5=0f29fd1a85097417",
    "SESSDATA=08644b47%2C1598869197%2C8508f%2A72",
    "bili_jct=88e394a691661668cee019ab3ece084d",
};

// The value of the first SESSDATA pair of a Cookie header; empty when there is none.
std::string SessdataOf(const std::string& cookieHeader) {
  // Splits on ";", drops leading spaces of each pair and matches the name case-sensitively: "a=1;
  // SESSDATA=xyz; b=2" gives "xyz", while "sessdata=xyz" gives empty.
  std::size_t position = 0;
  while (position < cookieHeader.size()) {
    const auto end = std::min(cookieHeader.find(';', position), cookieHeader.size());
    std::string pair = cookieHeader.substr(position, end - position);
    pair.erase(0, pair.find_first_not_of(' '));
    // The value is returned as sent, still percent-encoded.
    if (pair.compare(0, 9, "SESSDATA=") == 0) return pair.substr(9);
    position = end + 1;
  }
  return {};
}

// Cuts the query: "/video/BV1/?p=2" becomes "/video/BV1/".
std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

CannedResponse JsonResponse(std::string body) {
  return MakeResponse(200, "OK", {"Content-Type: application/json; charset=utf-8"},
                      std::move(body));
}

CannedResponse Refused(int status, std::string_view reason) {
  return MakeResponse(status, reason, {"Content-Type: text/html"},
                      "<html><body><h1>" + std::to_string(status) + " " + std::string(reason) +
                          "</h1></body></html>");
}

// NotFound and HtmlErrorPage discard the handler's answer; NoAnswer and CutOffBody keep it and
// only change how it is sent.
CannedResponse WithFault(CannedResponse response, ServiceFault fault) {
  switch (fault) {
  case ServiceFault::None:
    return response;
  case ServiceFault::NotFound:
    return Refused(404, "Not Found");
  case ServiceFault::HtmlErrorPage:
    return MakeResponse(412, "Precondition Failed", {"Content-Type: text/html; charset=utf-8"},
                        HtmlErrorPage());
  case ServiceFault::NoAnswer:
    response.delay = std::chrono::minutes(10);
    return response;
  case ServiceFault::CutOffBody: {
    // The head keeps the whole length; only half of the body follows before the close.
    response.body.resize(response.body.size() / 2);
    response.closeAfterSending = true;
    return response;
  }
  }
  return response;
}

// The extension a stream address ends in for a format of the play-address answer.
std::string StreamExtension(const std::string& format) {
  // flv480 gives .flv; mp4 and hdflv2 give .mp4, since only a leading "flv" counts.
  return format.starts_with("flv") ? ".flv" : ".mp4";
}

std::optional<std::size_t> Number(const std::string& text) {
  std::size_t value = 0;
  // The whole text must be digits: empty text, a sign or trailing characters give nothing, which
  // is how "bytes=10-" ends up with no end.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "bytes=first-last", "bytes=first-" or "bytes=-suffix" of a file of `size` bytes; false when the
// range cannot be served.
bool ParseRange(const std::string& header, std::size_t size, std::size_t& first,
                std::size_t& last) {
  // For a 100-byte file, "bytes=-30" gives 70-99, "bytes=10-" gives 10-99, "bytes=10-500" is
  // clipped to 10-99, and "bytes=200-" or "bytes=-0" fail. Lists of ranges and an empty file are
  // refused.
  if (!StartsWith(header, "bytes=") || size == 0) return false;
  const std::string bounds = header.substr(6);
  const auto dash = bounds.find('-');
  if (dash == std::string::npos || bounds.find(',') != std::string::npos) return false;
  const auto from = Number(bounds.substr(0, dash));
  const auto to = Number(bounds.substr(dash + 1));
  if (dash == 0) {
    if (!to || *to == 0) return false;
    // A suffix longer than the file covers the whole file: -500 of 100 bytes gives 0-99.
    first = size - std::min(*to, size);
    last = size - 1;
  } else {
    // A start is required, and text after the dash must be a number when present.
    if (!from || (dash + 1 < bounds.size() && !to)) return false;
    first = *from;
    last = to ? std::min(*to, size - 1) : size - 1;
  }
  // Fails for a start past the end or a start after the end, e.g. "bytes=50-20".
  return first <= last && first < size;
}

} // namespace

// Gives the first pair whose name matches exactly, undecoded: for "/p?cid=5&bvid=BV1", key "cid"
// gives "5", "cidx=5" does not match "cid", and a missing key or no query gives empty.
std::string QueryValue(const std::string& target, const std::string& key) {
  const auto question = target.find('?');
  if (question == std::string::npos) return {};
  std::size_t position = question + 1;
  // The bound is <= so a trailing empty pair after "&" is still looked at, and the loop ends once
  // position passes the end.
  while (position <= target.size()) {
    const auto end = std::min(target.find('&', position), target.size());
    const std::string pair = target.substr(position, end - position);
    if (StartsWith(pair, key + "=")) return pair.substr(key.size() + 1);
    position = end + 1;
  }
  return {};
}

// Built on first use and kept until the program ends; the host environment variables are set at
// that moment, so this has to run before the code under test reads them.
ServiceDouble& ServiceDouble::Shared() {
  static ServiceDouble instance;
  return instance;
}

ServiceDouble::ServiceDouble() {
  for (const HostSetting& setting : kHosts) {
    // Each host gets its own HTTPS server with no routes of its own; every request goes to the
    // single catch-all, which calls Answer with the host it serves.
    auto server = std::make_unique<HttpTestServer>(Transport::Https);
    const ServiceHost host = setting.host;
    server->RouteEverythingElse(
        [this, host](const ReceivedRequest& request) { return Answer(host, request); });
    // Only hosts with an environment name are published, as host:port.
    if (setting.environment != nullptr)
      setenv(setting.environment, server->HostAndPort().c_str(), 1);
    servers_[host] = std::move(server);
  }
  AddBuiltInRoutes();
}

ServiceDouble::~ServiceDouble() {
  // The servers stop first: their connection threads answer through the members below.
  relays_.clear();
  servers_.clear();
}

void ServiceDouble::Reset() {
  {
    std::lock_guard lock(mutex_);
    routes_.clear();
    faults_.clear();
    extraHeaders_.clear();
    videos_.clear();
    playRule_ = {};
    requests_.clear();
    qrState_ = QrLoginState::Waiting;
    // Login cookies go back to the standard set, not to an empty list.
    loginCookies_ = kLoginCookies;
    issuedKeys_.clear();
    qrPolls_ = 0;
    accounts_.clear();
  }
  AddBuiltInRoutes();
}

void ServiceDouble::AddBuiltInRoutes() {
  // "/video/", "/bfs/" and "/upgcxcode/" end in "/" and so match by prefix; the API and login
  // paths match only exactly.
  Route(ServiceHost::Web, "/video/", [this](const ReceivedRequest& r) { return Page(r); });
  Route(ServiceHost::Api, "/x/web-interface/view",
        [this](const ReceivedRequest& r) { return View(r); });
  Route(ServiceHost::Api, "/x/player/playurl",
        [this](const ReceivedRequest& r) { return PlayAddress(r); });
  Route(ServiceHost::Image, "/bfs/", [this](const ReceivedRequest& r) { return Picture(r); });
  Route(ServiceHost::Stream, "/upgcxcode/", [this](const ReceivedRequest& r) { return Stream(r); });
  Route(ServiceHost::Login, "/qrcode/getLoginUrl",
        [this](const ReceivedRequest& r) { return LoginUrl(r); });
  Route(ServiceHost::Login, "/qrcode/getLoginInfo",
        [this](const ReceivedRequest& r) { return LoginInfo(r); });
  Route(ServiceHost::Api, "/x/space/myinfo",
        [this](const ReceivedRequest& r) { return AccountInfo(r); });
}

void ServiceDouble::AddVideo(const ServiceVideo& video) {
  std::lock_guard lock(mutex_);
  videos_.push_back(video);
}

void ServiceDouble::SetPlayAnswerRule(const PlayAnswerRule& rule) {
  std::lock_guard lock(mutex_);
  playRule_ = rule;
}

void ServiceDouble::SetQrLoginState(QrLoginState state) {
  std::lock_guard lock(mutex_);
  qrState_ = state;
}

void ServiceDouble::SetLoginCookies(std::vector<std::string> pairs) {
  std::lock_guard lock(mutex_);
  loginCookies_ = std::move(pairs);
}

// Keys are copied under the lock and the URLs built outside it; each URL is the one LoginUrl
// handed out, in the order issued.
std::vector<std::string> ServiceDouble::IssuedLoginUrls() const {
  std::vector<std::string> keys;
  {
    std::lock_guard lock(mutex_);
    keys = issuedKeys_;
  }
  std::vector<std::string> urls;
  for (const std::string& key : keys)
    urls.push_back(Url(ServiceHost::Login, "/qrcode/h5/login?oauthKey=" + key));
  return urls;
}

int ServiceDouble::QrPollCount() const {
  std::lock_guard lock(mutex_);
  return qrPolls_;
}

void ServiceDouble::AddAccount(const ServiceAccount& account) {
  std::lock_guard lock(mutex_);
  accounts_.push_back(account);
}

void ServiceDouble::Route(ServiceHost host, const std::string& path,
                          HttpTestServer::Handler handler) {
  std::lock_guard lock(mutex_);
  // A second route for the same host and path replaces the first, including a built-in one.
  routes_[{host, path}] = std::move(handler);
}

void ServiceDouble::SetFault(ServiceHost host, const std::string& pathPrefix, ServiceFault fault) {
  std::lock_guard lock(mutex_);
  // Matched as a prefix of the path without its query; Answer picks the longest matching prefix,
  // and an empty prefix covers every path on the host.
  faults_[{host, pathPrefix}] = fault;
}

void ServiceDouble::AddResponseHeader(ServiceHost host, const std::string& pathPrefix,
                                      std::string line) {
  std::lock_guard lock(mutex_);
  extraHeaders_[{host, pathPrefix}].push_back(std::move(line));
}

std::vector<ServiceRequest> ServiceDouble::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

ConnectionCounts ServiceDouble::Connections(ServiceHost host) const {
  // Counts come from the server itself, so connections made through a relay are counted there too.
  return servers_.at(host)->Connections();
}

std::vector<ReceivedRequest> ServiceDouble::Requests(ServiceHost host) const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedRequest> requests;
  for (const ServiceRequest& request : requests_)
    if (request.host == host) requests.push_back(request.request);
  return requests;
}

void ServiceDouble::MoveAway(std::chrono::milliseconds roundTrip) {
  for (const HostSetting& setting : kHosts) {
    // Each relay forwards to its server's port with the given round trip and the environment
    // variables now name the relay; a second call replaces the relays.
    auto relay = std::make_unique<DelayingRelay>(servers_.at(setting.host)->Port(), roundTrip);
    if (setting.environment != nullptr)
      setenv(setting.environment, relay->HostAndPort().c_str(), 1);
    relays_[setting.host] = std::move(relay);
  }
}

std::string ServiceDouble::HostAndPort(ServiceHost host) const {
  // Once MoveAway has run, addresses handed to clients point at the relay, so page links and
  // stream URLs are delayed as well.
  if (const auto relay = relays_.find(host); relay != relays_.end())
    return relay->second->HostAndPort();
  return servers_.at(host)->HostAndPort();
}

std::string ServiceDouble::Url(ServiceHost host, const std::string& pathAndQuery) const {
  return "https://" + HostAndPort(host) + pathAndQuery;
}

std::string ServiceDouble::StreamBytes(const std::string& cid, int quality, std::size_t size) {
  // Seeded from the cid's hash xor the quality, so within one run the same cid, quality and size
  // give the same bytes and a range request matches the whole download; each generator output
  // keeps only its low byte.
  std::mt19937 generator(static_cast<unsigned>(std::hash<std::string>{}(cid)) ^
                         static_cast<unsigned>(quality));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

std::string ServiceDouble::CoverPath(const std::string& bvid) {
  // BV1 gives /bfs/archive/BV1cover.jpg, which Picture matches exactly.
  return "/bfs/archive/" + bvid + "cover.jpg";
}

std::string ServiceDouble::FaceFile(const std::string& bvid) { return bvid + "face.png"; }

std::string ServiceDouble::AccountFacePath(const std::string& sessdata) {
  // The value's own "%" and "," stay out of the path.
  return "/bfs/face/account" + std::to_string(std::hash<std::string>{}(sessdata)) + ".png";
}

ServiceVideo ExampleVideo(const std::string& bvid, std::size_t partCount) {
  ServiceVideo video;
  video.bvid = bvid;
  video.title = "示例视频 " + bvid;
  video.uploader = "示例UP主";
  video.signature = "这里是示例签名";
  // Each video has cids of its own, as on the service.
  const std::size_t firstCid = 10000000 + std::hash<std::string>{}(bvid) % 90000 * 1000;
  for (std::size_t i = 1; i <= partCount; ++i)
    video.parts.push_back({std::to_string(firstCid + i), "第" + std::to_string(i) + "P"});
  // Cover and face are the same 3 x 2 sample picture, encoded as JPEG and as PNG.
  const Bytes cover = sample_pictures::Encode(sample_pictures::SamplePicture(), "JPEG");
  const Bytes face = sample_pictures::Encode(sample_pictures::SamplePicture(), "PNG");
  video.cover.assign(cover.begin(), cover.end());
  video.face.assign(face.begin(), face.end());
  return video;
}

HttpTestServer::Handler ServiceDouble::FindRoute(ServiceHost host, const std::string& path) const {
  // An exact match wins over prefixes; otherwise only routes ending in "/" count as prefixes and
  // the longest wins, so with "/bfs/" and "/bfs/face/" both routed, "/bfs/face/x.png" goes to the
  // second. No match gives an empty handler.
  if (auto exact = routes_.find({host, path}); exact != routes_.end()) return exact->second;
  HttpTestServer::Handler best;
  std::size_t bestLength = 0;
  for (const auto& [key, handler] : routes_) {
    const std::string& prefix = key.second;
    if (key.first == host && prefix.ends_with('/') && StartsWith(path, prefix) &&
        prefix.size() > bestLength) {
      best = handler;
      bestLength = prefix.size();
    }
  }
  return best;
}

CannedResponse ServiceDouble::Answer(ServiceHost host, const ReceivedRequest& request) {
  // Routing and faults use the path only; handlers still see the full target with its query.
  const std::string path = PathOf(request.target);
  HttpTestServer::Handler handler;
  ServiceFault fault = ServiceFault::None;
  std::size_t faultLength = 0;
  std::vector<std::string> headers;
  {
    std::lock_guard lock(mutex_);
    // Every request is recorded before routing, including those that end in 404.
    requests_.push_back({host, request});
    handler = FindRoute(host, path);
    for (const auto& [key, value] : faults_) {
      // The longest matching prefix wins, and an empty prefix matches every path on the host.
      if (key.first == host && StartsWith(path, key.second) && key.second.size() >= faultLength) {
        fault = value;
        faultLength = key.second.size();
      }
    }
    for (const auto& [key, lines] : extraHeaders_)
      if (key.first == host && StartsWith(path, key.second))
        headers.insert(headers.end(), lines.begin(), lines.end());
  }
  // The handler runs after the lock is released; the built-in handlers take the same lock again.
  CannedResponse response = handler ? handler(request) : Refused(404, "Not Found");
  // The fault is applied after the handler has run, so its side effects, such as issuing a login
  // key, still happen.
  response = WithFault(std::move(response), fault);
  std::string extra;
  // Extra header lines are added even to a faulted answer.
  for (const std::string& line : headers) extra += line + "\r\n";
  // The extra lines go right behind the status line.
  response.head.insert(response.head.find("\r\n") + 2, extra);
  return response;
}

std::optional<ServiceVideo> ServiceDouble::VideoByBvid(const std::string& bvid) const {
  std::lock_guard lock(mutex_);
  for (const ServiceVideo& video : videos_)
    if (video.bvid == bvid) return video;
  return std::nullopt;
}

std::optional<ServiceVideo> ServiceDouble::VideoByCid(const std::string& cid) const {
  std::lock_guard lock(mutex_);
  for (const ServiceVideo& video : videos_)
    for (const ServicePart& part : video.parts)
      if (part.cid == cid) return video;
  return std::nullopt;
}

CannedResponse ServiceDouble::Page(const ReceivedRequest& request) const {
  // "/video/BV1xx/?p=2" gives the bvid "BV1xx".
  std::string bvid = PathOf(request.target).substr(std::string("/video/").size());
  if (bvid.ends_with('/')) bvid.pop_back();
  const auto video = VideoByBvid(bvid);
  if (!video) return Refused(404, "Not Found");
  // Hosts come from HostAndPort, so after MoveAway the page names the relays.
  const PageAddresses addresses{HostAndPort(ServiceHost::Web), HostAndPort(ServiceHost::Image),
                                CoverPath(bvid), FaceFile(bvid)};
  return MakeResponse(200, "OK", {"Content-Type: text/html; charset=utf-8"},
                      VideoPage(*video, addresses));
}

CannedResponse ServiceDouble::View(const ReceivedRequest& request) const {
  // A missing or unknown bvid gets the -404 JSON with HTTP status 200.
  const auto video = VideoByBvid(QueryValue(request.target, "bvid"));
  return JsonResponse(video ? ViewAnswer(*video) : NotFoundAnswer());
}

CannedResponse ServiceDouble::PlayAddress(const ReceivedRequest& request) const {
  const std::string cid = QueryValue(request.target, "cid");
  const auto video = VideoByCid(cid);
  // The cid must belong to a known video and the bvid in the query must be that video's; otherwise
  // the -404 JSON.
  if (!video || QueryValue(request.target, "bvid") != video->bvid)
    return JsonResponse(NotFoundAnswer());
  PlayAnswerRule rule;
  {
    std::lock_guard lock(mutex_);
    rule = playRule_;
  }
  const std::string asked = QueryValue(request.target, "qn");
  // A quality set in the rule overrides the asked one; without qn the default is 64, and a
  // non-numeric qn becomes 0 through atoi.
  const int quality = rule.quality.value_or(asked.empty() ? 64 : std::atoi(asked.c_str()));
  PlayGrant grant;
  grant.quality = quality;
  grant.format = rule.format;
  grant.withQuality = rule.withQuality;
  // cid 10005001 at quality 80 with format mp4 gives /upgcxcode/10005001/10005001-1-80.mp4 plus
  // the query; Stream reads the cid and quality back from exactly this shape.
  grant.streamUrl =
      Url(ServiceHost::Stream, "/upgcxcode/" + cid + "/" + cid + "-1-" + std::to_string(quality) +
                                   StreamExtension(rule.format) +
                                   "?deadline=1660852684&gen=playurlv2&upsig=b959b8");
  return JsonResponse(PlayAnswer(grant));
}

CannedResponse ServiceDouble::Picture(const ReceivedRequest& request) const {
  const std::string path = PathOf(request.target);
  std::lock_guard lock(mutex_);
  // Covers and video faces are matched first, then account faces, all by exact path without the
  // query.
  for (const ServiceVideo& video : videos_) {
    if (path == CoverPath(video.bvid))
      return MakeResponse(200, "OK", {"Content-Type: image/jpeg"}, video.cover);
    if (path == "/bfs/face/" + FaceFile(video.bvid))
      return MakeResponse(200, "OK", {"Content-Type: image/png"}, video.face);
  }
  for (const ServiceAccount& account : accounts_)
    if (path == AccountFacePath(account.sessdata))
      return MakeResponse(200, "OK", {"Content-Type: image/png"}, account.face);
  return Refused(404, "Not Found");
}

CannedResponse ServiceDouble::Stream(const ReceivedRequest& request) const {
  // Like the real CDN: no stream without the web site as referrer and a user agent.
  const std::string webSite = "https://" + HostAndPort(ServiceHost::Web);
  const std::string referrer = request.HeaderValue("Referer");
  if ((referrer != webSite && !StartsWith(referrer, webSite + "/")) ||
      request.HeaderValue("User-Agent").empty())
    return Refused(403, "Forbidden");
  // "/upgcxcode/<cid>/<cid>-1-<quality>.<extension>"
  const std::string path = PathOf(request.target);
  // "/upgcxcode/" is 11 characters long, so the cid runs from there to the next "/".
  const std::string cid = path.substr(11, path.find('/', 11) - 11);
  const auto video = VideoByCid(cid);
  const auto dash = path.rfind('-');
  if (!video || dash == std::string::npos) return Refused(404, "Not Found");
  // atoi reads the quality after the last "-" up to the extension: "-1-80.mp4" gives 80.
  const std::string bytes = StreamBytes(cid, std::atoi(path.c_str() + dash + 1), video->streamSize);
  const std::string range = request.HeaderValue("Range");
  if (range.empty())
    return MakeResponse(200, "OK", {"Content-Type: video/mp4", "Accept-Ranges: bytes"}, bytes);
  std::size_t first = 0;
  std::size_t last = 0;
  if (!ParseRange(range, bytes.size(), first, last))
    return MakeResponse(416, "Range Not Satisfiable",
                        {"Content-Range: bytes */" + std::to_string(bytes.size())});
  // "bytes=0-99" of 65536 bytes sends 100 bytes with Content-Range bytes 0-99/65536.
  return MakeResponse(206, "Partial Content",
                      {"Content-Type: video/mp4", "Accept-Ranges: bytes",
                       "Content-Range: bytes " + std::to_string(first) + "-" +
                           std::to_string(last) + "/" + std::to_string(bytes.size())},
                      bytes.substr(first, last - first + 1));
}

} // namespace testing_support

namespace testing_support {

CannedResponse ServiceDouble::LoginUrl(const ReceivedRequest&) {
  std::string key;
  {
    std::lock_guard lock(mutex_);
    // 32 hex digits, as the service's keys have; a new one each time.
    char digits[33];
    // Key n starts with n in 16 hex digits, so keys differ and the first starts with
    // "0000000000000001", followed by 16 digits from the hash.
    std::snprintf(digits, sizeof digits, "%016zx%016zx", issuedKeys_.size() + 1,
                  std::hash<std::size_t>{}(issuedKeys_.size() + 1));
    key = digits;
    // Kept so that LoginInfo accepts only keys handed out here and IssuedLoginUrls can list them.
    issuedKeys_.push_back(key);
  }
  return JsonResponse(
      LoginUrlAnswer(Url(ServiceHost::Login, "/qrcode/h5/login?oauthKey=" + key), key));
}

CannedResponse ServiceDouble::LoginInfo(const ReceivedRequest& request) {
  std::lock_guard lock(mutex_);
  // Counted before any check, so malformed or unknown polls count too.
  ++qrPolls_;
  // The body must be exactly "oauthKey=" followed by an issued key; "oauthKey=abc&x=1" is refused.
  const bool issued = StartsWith(request.body, "oauthKey=") &&
                      std::find(issuedKeys_.begin(), issuedKeys_.end(), request.body.substr(9)) !=
                          issuedKeys_.end();
  // A request that is not POST, or carries an unknown key, gets data -1 whatever the QR state.
  if (request.method != "POST" || !issued)
    return JsonResponse(R"({"status":false,"data":-1,"message":"Not exist oauthKey~"})");
  std::vector<std::string> headers = {"Content-Type: application/json;charset=UTF-8"};
  // Cookies are sent only on Confirmed, one Set-Cookie line per pair, in the order of
  // loginCookies_.
  if (qrState_ == QrLoginState::Confirmed)
    for (const std::string& pair : loginCookies_)
      headers.push_back("Set-Cookie: " + pair +
                        "; Domain=.bilibili.com; Expires=Mon, 31-Aug-2020 10:19:57 GMT; Path=/");
  return MakeResponse(200, "OK", headers, LoginInfoAnswer(qrState_));
}

CannedResponse ServiceDouble::AccountInfo(const ReceivedRequest& request) const {
  // A request without a SESSDATA cookie never matches, not even an account stored with an empty
  // sessdata.
  const std::string sessdata = SessdataOf(request.HeaderValue("Cookie"));
  std::lock_guard lock(mutex_);
  for (const ServiceAccount& account : accounts_)
    if (!sessdata.empty() && account.sessdata == sessdata)
      return JsonResponse(
          AccountAnswer(account, Url(ServiceHost::Image, AccountFacePath(account.sessdata))));
  return JsonResponse(NotLoggedInAnswer());
}

} // namespace testing_support
