#pragma once
// An HTTP or HTTPS server inside the test process, on 127.0.0.1 and a free port. It records every
// request exactly as it came over the wire and answers with canned bytes, so a test can check the
// verb, the target, each header line in its order and the body, and can send answers that no
// well-behaved server would: cut off, stalled, oversized or malformed.

#include "support/loopback_listener.h"
#include "support/test_certificates.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

struct ReceivedRequest {
  std::string method;
  std::string target; // the path with its query, as on the request line
  std::string version;
  std::vector<std::string> headerLines; // in the order received, without CR LF
  std::string body;

  // The value of the first header line with this name (ASCII case ignored), trimmed; empty when
  // there is none.
  std::string HeaderValue(std::string_view name) const;
  // How many header lines carry this name (ASCII case ignored).
  int HeaderCount(std::string_view name) const;
};

struct CannedResponse {
  std::string head; // status line and header lines, each ending in CR LF, then CR LF
  std::string body;
  std::size_t fillerBytes = 0;                    // this many further "x" bytes follow the body
  std::chrono::milliseconds delay{0};             // waited before anything is sent
  std::chrono::milliseconds stallBeforeFiller{0}; // waited between the body and the filler
  // Waited before each line of the head but the first.
  std::chrono::milliseconds betweenHeadLines{0};
  // When set, the filler trickles out one byte at a time, this long before each.
  std::chrono::milliseconds betweenFillerBytes{0};
  bool closeAfterSending = false;       // the connection is closed once the bytes are out
  bool closeInsteadOfAnswering = false; // the connection is closed and nothing is sent
};

// A well-formed response: the status line, the given header lines, a Content-Length for the body
// (and the filler, when one is asked for) and the body.
CannedResponse MakeResponse(int status, std::string_view reason,
                            const std::vector<std::string>& headerLines = {}, std::string body = {},
                            std::size_t fillerBytes = 0);

enum class Transport { Http, Https };

// What a server saw of its clients' connections.
struct ConnectionCounts {
  int accepted = 0;
  int fullHandshakes = 0; // TLS handshakes that did not resume an earlier session
};

class HttpTestServer {
public:
  using Handler = std::function<CannedResponse(const ReceivedRequest&)>;

  // An HTTPS server presents the given certificate, by default the trusted one.
  explicit HttpTestServer(Transport transport = Transport::Http,
                          const CertificateFiles* certificate = nullptr);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // Answers requests for this path (the query is not compared). Unrouted paths get a 404.
  void Route(const std::string& path, CannedResponse response);
  void Route(const std::string& path, Handler handler);
  // Answers every request whose path has no route of its own, in place of the 404.
  void RouteEverythingElse(Handler handler);

  int Port() const { return listener_.Port(); }
  // "http://127.0.0.1:port" or "https://…" followed by the path.
  std::string Url(std::string_view pathAndQuery) const;
  // "127.0.0.1:port".
  std::string HostAndPort() const;

  ConnectionCounts Connections() const;

  std::vector<ReceivedRequest> Requests() const;
  // The last request; a default one when none came.
  ReceivedRequest LastRequest() const;

private:
  class Connection;

  void Accepted(int socket);
  void Serve(int socket);
  bool WriteHead(Connection& connection, const CannedResponse& response);
  CannedResponse Answer(const ReceivedRequest& request);
  bool WaitUnlessStopping(std::chrono::milliseconds delay);

  Transport transport_;
  void* tlsContext_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<std::thread> connectionThreads_;
  std::vector<int> openSockets_;
  std::map<std::string, Handler> routes_;
  Handler unrouted_;
  std::vector<ReceivedRequest> requests_;
  ConnectionCounts connections_;
  // Last, so that it starts once all it calls on is ready.
  LoopbackListener listener_{[this](int socket) { Accepted(socket); }};
};

} // namespace testing_support
