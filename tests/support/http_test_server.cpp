/*
 * Runs the in-process test server. The listener hands each accepted socket to Accepted, which
 * starts a thread running Serve. Serve wraps the socket in a Connection and reads requests one
 * after another. Answer records each request and picks its handler, and Serve then writes the
 * canned bytes with the waits the response asks for. Routes, recorded requests, counts, open
 * sockets and the stopping flag share one mutex. The destructor sets stopping, shuts the open
 * sockets down, wakes every wait, stops the listener and only then joins the connection threads.
 */
#include "support/http_test_server.h"

#include "platform/kernel/ascii_case.h"

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <stdexcept>

namespace testing_support {

namespace {

// The four-iterator std::equal also compares lengths, so "Host" does not match "Hostname".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ToAsciiLower(x) == ToAsciiLower(y); });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The part of a header line before its first colon, trimmed. A line without a colon gives an empty
// name and so matches no non-empty name.
std::string_view LineName(std::string_view line) {
  const auto colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, colon));
}

// Limit on bytes buffered while the end of a request head is still missing; past 1 MiB the request
// is given up as unreadable.
constexpr std::size_t kMaxRequestHead = 1 << 20;

} // namespace

// Takes the text after the colon of the first matching line. LineName found a colon there, so find
// cannot give npos.
std::string ReceivedRequest::HeaderValue(std::string_view name) const {
  for (const auto& line : headerLines) {
    if (EqualsIgnoringCase(LineName(line), name))
      return std::string(Trim(std::string_view(line).substr(line.find(':') + 1)));
  }
  return {};
}

int ReceivedRequest::HeaderCount(std::string_view name) const {
  return static_cast<int>(std::count_if(headerLines.begin(), headerLines.end(), [&](const auto& l) {
    return EqualsIgnoringCase(LineName(l), name);
  }));
}

// The Content-Length counts the filler too, so the client expects body plus filler. For example,
// body "abc" with 5 filler bytes gives Content-Length: 8.
CannedResponse MakeResponse(int status, std::string_view reason,
                            const std::vector<std::string>& headerLines, std::string body,
                            std::size_t fillerBytes) {
  CannedResponse response;
  response.head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& line : headerLines) response.head += line + "\r\n";
  response.head += "Content-Length: " + std::to_string(body.size() + fillerBytes) + "\r\n\r\n";
  response.body = std::move(body);
  response.fillerBytes = fillerBytes;
  return response;
}

// One accepted socket, plain or wrapped in TLS.
class HttpTestServer::Connection {
public:
  // With a TLS context the handshake runs here, on the serving thread. A failed handshake leaves
  // the connection unusable instead of throwing.
  Connection(int socket, SSL_CTX* context) : socket_(socket) {
    if (context == nullptr) return;
    tls_ = SSL_new(context);
    SSL_set_fd(tls_, socket);
    handshakeOk_ = SSL_accept(tls_) == 1;
  }
  ~Connection() {
    if (tls_ != nullptr) {
      // close_notify is sent only over a completed handshake; the SSL object is freed either way.
      if (handshakeOk_) SSL_shutdown(tls_);
      SSL_free(tls_);
    }
  }
  bool Usable() const { return tls_ == nullptr || handshakeOk_; }
  // True only for a TLS handshake that did not resume a session. On plain connections handshakeOk_
  // stays false, so tls_ is never read.
  bool MadeFullHandshake() const { return handshakeOk_ && SSL_session_reused(tls_) == 0; }

  long Read(char* buffer, std::size_t size) {
    if (tls_ != nullptr) return SSL_read(tls_, buffer, static_cast<int>(size));
    return ::recv(socket_, buffer, size, 0);
  }
  // Loops because SSL_write and send may take fewer bytes than given. MSG_NOSIGNAL stops a closed
  // peer from raising SIGPIPE. Any zero or negative return ends the write as failed.
  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const long written = tls_ != nullptr
                               ? SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size()))
                               : ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  // Reads one request; nothing when the peer closed or sent something unreadable.
  std::optional<ReceivedRequest> ReadRequest() {
    std::size_t headEnd;
    // Bytes read past the head stay in pending_. They serve as this request's body or the start of
    // the next request on a kept connection.
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (pending_.size() > kMaxRequestHead || !Fill()) return std::nullopt;
    }
    ReceivedRequest request;
    std::string_view head(pending_.data(), headEnd);
    // A head without CR LF is all request line.
    const auto firstLineEnd = std::min(head.find("\r\n"), head.size());
    const std::string_view requestLine = head.substr(0, firstLineEnd);
    const auto space1 = requestLine.find(' ');
    const auto space2 = requestLine.rfind(' ');
    // Needs two distinct spaces: "GET /a HTTP/1.1" gives method GET, target /a and version
    // HTTP/1.1. The target is everything between the first and last space. A line with only one
    // space is rejected.
    if (space1 == std::string_view::npos || space2 == space1) return std::nullopt;
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.version = requestLine.substr(space2 + 1);
    // Each header line ends at the next CR LF or at the end of the head. The last line has no CR
    // LF of its own, because headEnd points at the blank line.
    std::size_t position = firstLineEnd + 2;
    while (position < head.size()) {
      const auto end = std::min(head.find("\r\n", position), head.size());
      request.headerLines.emplace_back(head.substr(position, end - position));
      position = end + 2;
    }
    // Drops the head and the CR LF CR LF that ended it.
    pending_.erase(0, headEnd + 4);
    const std::string length = request.HeaderValue("Content-Length");
    // Without a Content-Length the request has no body.
    const std::size_t bodyLength = length.empty() ? 0 : std::stoul(length);
    while (pending_.size() < bodyLength) {
      if (!Fill()) return std::nullopt;
    }
    request.body = pending_.substr(0, bodyLength);
    pending_.erase(0, bodyLength);
    return request;
  }

private:
  // One read of up to 16 KiB, appended to pending_. It gives false on end of stream or error,
  // which abandons the request being read.
  bool Fill() {
    char buffer[16384];
    const long received = Read(buffer, sizeof buffer);
    if (received <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(received));
    return true;
  }

  int socket_;
  SSL* tls_ = nullptr;
  bool handshakeOk_ = false;
  std::string pending_;
};

HttpTestServer::HttpTestServer(Transport transport, const CertificateFiles* certificate)
    : transport_(transport) {
  // SIGPIPE is ignored for the whole process, so a write to a peer that has closed returns an
  // error instead of ending the test.
  std::signal(SIGPIPE, SIG_IGN);
  if (transport == Transport::Https) {
    const CertificateFiles& files =
        certificate != nullptr ? *certificate : TestCertificates::Trusted();
    TestCertificates::CaBundle();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // A certificate or key that will not load fails the constructor before tlsContext_ is set.
    if (SSL_CTX_use_certificate_chain_file(context, files.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, files.privateKey.c_str(), SSL_FILETYPE_PEM) != 1) {
      SSL_CTX_free(context);
      throw std::runtime_error("cannot load the test certificate");
    }
    tlsContext_ = context;
  }
}

// The order matters. Shutting the sockets down wakes threads blocked in reads, and the notify
// wakes those waiting out delays. Stopping the listener means no thread is added to
// connectionThreads_ while it is joined.
HttpTestServer::~HttpTestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int socket : openSockets_) ::shutdown(socket, SHUT_RDWR);
  }
  stopped_.notify_all();
  listener_.Stop();
  for (auto& thread : connectionThreads_) thread.join();
  // SSL_CTX_free does nothing with null, which is what a plain HTTP server passes.
  SSL_CTX_free(static_cast<SSL_CTX*>(tlsContext_));
}

void HttpTestServer::Route(const std::string& path, CannedResponse response) {
  // Wraps the response in a handler that returns the same copy for every request on this path.
  Route(path, [response](const ReceivedRequest&) { return response; });
}

void HttpTestServer::Route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // A later route for the same path replaces the earlier one.
  routes_[path] = std::move(handler);
}

void HttpTestServer::RouteEverythingElse(Handler handler) {
  std::lock_guard lock(mutex_);
  unrouted_ = std::move(handler);
}

std::string HttpTestServer::Url(std::string_view pathAndQuery) const {
  return (transport_ == Transport::Https ? "https://" : "http://") + HostAndPort() +
         std::string(pathAndQuery);
}

std::string HttpTestServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(Port()); }

ConnectionCounts HttpTestServer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::vector<ReceivedRequest> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

ReceivedRequest HttpTestServer::LastRequest() const {
  std::lock_guard lock(mutex_);
  return requests_.empty() ? ReceivedRequest{} : requests_.back();
}

// Runs on the listener's thread. Under the lock, a socket accepted after shutdown began is closed
// at once instead of getting a thread that would never be joined.
void HttpTestServer::Accepted(int socket) {
  std::lock_guard lock(mutex_);
  if (stopping_) {
    ::close(socket);
    return;
  }
  openSockets_.push_back(socket);
  ++connections_.accepted;
  // The socket is recorded as open before its thread starts, so the destructor can always shut it
  // down.
  connectionThreads_.emplace_back([this, socket] { Serve(socket); });
}

// The inner scope destroys the Connection, and its TLS session, before the socket is closed.
void HttpTestServer::Serve(int socket) {
  {
    Connection connection(socket, static_cast<SSL_CTX*>(tlsContext_));
    if (connection.MadeFullHandshake()) {
      std::lock_guard lock(mutex_);
      ++connections_.fullHandshakes;
    }
    while (connection.Usable()) {
      auto request = connection.ReadRequest();
      if (!request) break;
      const CannedResponse response = Answer(*request);
      // A response that closes instead of answering, or a stop during its delay, ends the
      // connection with nothing sent.
      if (response.closeInsteadOfAnswering || !WaitUnlessStopping(response.delay)) break;
      bool sent = WriteHead(connection, response) && connection.WriteAll(response.body) &&
                  WaitUnlessStopping(response.stallBeforeFiller);
      // When trickling, the filler goes out one byte at a time with a wait before each. Otherwise
      // it goes in pieces of up to 64 KiB; for example, 100000 filler bytes go as 65536 and then
      // 34464.
      const bool trickle = response.betweenFillerBytes.count() > 0;
      const std::string filler(std::min<std::size_t>(response.fillerBytes, trickle ? 1 : 1 << 16),
                               'x');
      for (std::size_t left = response.fillerBytes; sent && left > 0;) {
        const std::size_t piece = std::min(left, filler.size());
        sent = (!trickle || WaitUnlessStopping(response.betweenFillerBytes)) &&
               connection.WriteAll(std::string_view(filler).substr(0, piece));
        left -= piece;
      }
      // Otherwise the loop reads the next request on the same connection.
      if (!sent || response.closeAfterSending) break;
    }
  }
  // The socket is removed and closed under the lock, so the destructor never shuts down a
  // descriptor number that was already closed and maybe reused.
  std::lock_guard lock(mutex_);
  std::erase(openSockets_, socket);
  ::close(socket);
}

// With betweenHeadLines set, the head goes out line by line, each piece up to and including its
// LF, with a wait before each line but the first. The blank line ending the head counts as a line.
bool HttpTestServer::WriteHead(Connection& connection, const CannedResponse& response) {
  std::string_view head = response.head;
  if (response.betweenHeadLines.count() == 0) return connection.WriteAll(head);
  for (bool first = true; !head.empty(); first = false) {
    // When no LF remains, the rest of the head goes out as one last piece.
    const std::size_t lineEnd = std::min(head.find('\n'), head.size() - 1) + 1;
    if ((!first && !WaitUnlessStopping(response.betweenHeadLines)) ||
        !connection.WriteAll(head.substr(0, lineEnd)))
      return false;
    head.remove_prefix(lineEnd);
  }
  return true;
}

// Every request is recorded before it is answered, even one that gets a 404 or a close.
CannedResponse HttpTestServer::Answer(const ReceivedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // Routes match the path alone, so "/far?x=1" uses the route for "/far".
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (auto route = routes_.find(path); route != routes_.end()) handler = route->second;
    else handler = unrouted_;
  }
  // The handler runs outside the lock, so it can call the server's locking methods without
  // deadlock.
  return handler ? handler(request) : MakeResponse(404, "Not Found");
}

// Waits out the delay unless the server stops first. The predicate is checked before waiting, so a
// zero delay returns at once. False once stopping, which callers treat as the end of sending.
bool HttpTestServer::WaitUnlessStopping(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  stopped_.wait_for(lock, delay, [this] { return stopping_; });
  return !stopping_;
}

} // namespace testing_support
