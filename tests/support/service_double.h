#pragma once
// A local double of the video service: one HTTPS server per service host on 127.0.0.1, trusted
// through the test CA, reached by the program through ORVANE_WEB_HOST, ORVANE_API_HOST,
// ORVANE_IMAGE_HOST and ORVANE_LOGIN_HOST. The stream files are served by a host of their own, as a
// real CDN serves them; the play-address answers name it.
//
// The program reads its host names once per process, so there is one double per test process,
// made on first use and set back to its empty state by Reset between tests.
//
// Answers come from a route table: a path ending in "/" answers every path below it, any other
// path only itself, and a test's own route replaces a built-in one of the same path. Every
// request is recorded in arrival order, on whichever host it came. Faults and extra header lines
// can be switched on for the paths below a prefix.

#include "support/delaying_relay.h"
#include "support/http_test_server.h"
#include "support/service_answers.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

enum class ServiceHost { Web, Api, Image, Stream, Login };

struct ServiceRequest {
  ServiceHost host;
  ReceivedRequest request;
};

enum class ServiceFault {
  None,
  NotFound,      // 404 with a short HTML body
  HtmlErrorPage, // 412 with the front end's refusal page instead of JSON
  CutOffBody,    // the headers promise more than is sent, then the connection closes
  NoAnswer,      // nothing comes back until the client gives up (or the double ends)
};

// How the play-address API answers. Without a quality set it grants the quality asked for.
struct PlayAnswerRule {
  std::optional<int> quality;
  std::string format = "mp4";
  bool withQuality = true;
};

class ServiceDouble {
public:
  // The one double of this process, its environment set before the program reads it.
  static ServiceDouble& Shared();

  // Forgets videos, test routes, faults, extra headers and recorded requests, and puts back the
  // built-in routes and the default play-address rule.
  void Reset();

  // Serves the video's page, view answer, play addresses, pictures and streams.
  void AddVideo(const ServiceVideo& video);
  void SetPlayAnswerRule(const PlayAnswerRule& rule);

  // The QR login. Each login URL request issues a new key, whose URL is
  // "https://<login host>/qrcode/h5/login?oauthKey=<key>". Polls of an issued key answer with the
  // state set here (Waiting after Reset); the confirming answer sets the cookie pairs given here,
  // each in a Set-Cookie line of its own, in order (after Reset those of a real login, SESSDATA
  // "08644b47%2C1598869197%2C8508f%2A72" among them).
  void SetQrLoginState(QrLoginState state);
  void SetLoginCookies(std::vector<std::string> pairs);
  std::vector<std::string> IssuedLoginUrls() const;
  // How many login-info requests came, for any key.
  int QrPollCount() const;

  // The account API answers for the account whose SESSDATA the request's cookie carries, and
  // that it does not know with the "not logged in" answer. Its face is served by the image host.
  void AddAccount(const ServiceAccount& account);

  void Route(ServiceHost host, const std::string& path, HttpTestServer::Handler handler);
  void SetFault(ServiceHost host, const std::string& pathPrefix, ServiceFault fault);
  // A header line added to every answer below the prefix, e.g. a Set-Cookie of the service's own.
  void AddResponseHeader(ServiceHost host, const std::string& pathPrefix, std::string line);

  std::vector<ServiceRequest> Requests() const;
  // What the host saw of connections since the double was made.
  ConnectionCounts Connections(ServiceHost host) const;
  std::vector<ReceivedRequest> Requests(ServiceHost host) const;

  // Puts every host a round trip away, behind a relay of its own: from then on the environment,
  // the addresses below and the answers name the relays. Made for benchmarks, before the program
  // reads its hosts.
  void MoveAway(std::chrono::milliseconds roundTrip);

  // "127.0.0.1:port" of the host.
  std::string HostAndPort(ServiceHost host) const;
  // "https://127.0.0.1:port" followed by the path.
  std::string Url(ServiceHost host, const std::string& pathAndQuery) const;

  // The bytes of the stream of a part at a quality, as the stream host serves them.
  static std::string StreamBytes(const std::string& cid, int quality, std::size_t size);
  static std::string CoverPath(const std::string& bvid);
  static std::string FaceFile(const std::string& bvid);
  static std::string AccountFacePath(const std::string& sessdata);

  ServiceDouble(const ServiceDouble&) = delete;
  ServiceDouble& operator=(const ServiceDouble&) = delete;

private:
  ServiceDouble();
  ~ServiceDouble();

  CannedResponse Answer(ServiceHost host, const ReceivedRequest& request);
  HttpTestServer::Handler FindRoute(ServiceHost host, const std::string& path) const;
  void AddBuiltInRoutes();
  std::optional<ServiceVideo> VideoByBvid(const std::string& bvid) const;
  std::optional<ServiceVideo> VideoByCid(const std::string& cid) const;
  CannedResponse Page(const ReceivedRequest& request) const;
  CannedResponse View(const ReceivedRequest& request) const;
  CannedResponse PlayAddress(const ReceivedRequest& request) const;
  CannedResponse Picture(const ReceivedRequest& request) const;
  CannedResponse Stream(const ReceivedRequest& request) const;
  CannedResponse LoginUrl(const ReceivedRequest& request);
  CannedResponse LoginInfo(const ReceivedRequest& request);
  CannedResponse AccountInfo(const ReceivedRequest& request) const;

  std::map<ServiceHost, std::unique_ptr<HttpTestServer>> servers_;
  std::map<ServiceHost, std::unique_ptr<DelayingRelay>> relays_;

  mutable std::mutex mutex_;
  std::map<std::pair<ServiceHost, std::string>, HttpTestServer::Handler> routes_;
  std::map<std::pair<ServiceHost, std::string>, ServiceFault> faults_;
  std::map<std::pair<ServiceHost, std::string>, std::vector<std::string>> extraHeaders_;
  std::vector<ServiceVideo> videos_;
  PlayAnswerRule playRule_;
  std::vector<ServiceRequest> requests_;
  QrLoginState qrState_ = QrLoginState::Waiting;
  std::vector<std::string> loginCookies_;
  std::vector<std::string> issuedKeys_;
  int qrPolls_ = 0;
  std::vector<ServiceAccount> accounts_;
};

// A video of the given number of parts with plain titles, cids of its own and small sample
// pictures.
ServiceVideo ExampleVideo(const std::string& bvid, std::size_t partCount);

// The value of `key` in the query of a request target; empty when it is not there.
std::string QueryValue(const std::string& target, const std::string& key);

} // namespace testing_support
