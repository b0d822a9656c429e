/*
 * Drives HttpExchange against a local test server with canned, delayed, stalled or trickled
 * answers. The tests check what reaches the caller and the outcome each exchange ends with. They
 * follow the outcomes from NotSent, before anything left, through NoResponse, Receiving, CutOff
 * and Complete, and check that body buffering stays within kBodyBytesAhead. They also check that
 * trailers stay out of the header lines and that redirects get no credentials. A stop signal set
 * on the worker thread abandons a wait or prevents sending.
 */
#include "platform/http/http_exchange.h"

#include "platform/kernel/thread_stop.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::Transport;

namespace {

http::HttpExchangeRequest Get(const std::string& url) {
  http::HttpExchangeRequest request;
  request.url = url;
  // A 1 s stall bound keeps the failing cases short while the servers' 4 s delays still exceed it.
  request.stallTimeoutMs = 1'000;
  return request;
}

// Bytes that differ from their neighbours, so that a piece lost, doubled or moved shows.
std::string Patterned(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>('a' + i % 23 + i / 4099 % 3);
  return bytes;
}

TEST(HttpExchange, StreamsALargeBodyWithBoundedBuffering) {
  HttpTestServer server;
  // The extra 7 bytes keep the length off any round read size, so the last read comes up short.
  const std::string body = Patterned(6 * 1024 * 1024 + 7);
  server.Route("/large", MakeResponse(200, "OK", {}, body));

  http::HttpExchange exchange(Get(server.Url("/large")));
  ASSERT_TRUE(exchange.Responded());
  std::string received;
  std::size_t mostWaiting = 0;
  for (;;) {
    const std::size_t waiting = exchange.Available();
    mostWaiting = std::max(mostWaiting, waiting);
    // Reads of odd sizes, smaller and larger than what waits, as the facades make them.
    std::string piece(received.size() % 3 == 0 ? 1000 : 70'001, '\0');
    const std::size_t read = exchange.Read(piece.data(), piece.size());
    if (read == 0) break;
    received.append(piece, 0, read);
  }
  EXPECT_EQ(exchange.Outcome(), http::ExchangeOutcome::Complete);
  EXPECT_EQ(received.size(), body.size());
  EXPECT_TRUE(received == body) << "the streamed body differs from what was sent";
  // Available never grew past kBodyBytesAhead, however far the 6 MiB body ran ahead of the reads.
  // It was above 0 at least once, so data did wait between reads.
  EXPECT_LE(mostWaiting, http::kBodyBytesAhead);
  EXPECT_GT(mostWaiting, 0u);
}

TEST(HttpExchange, ReadsTheRestWholeAfterStreamedPieces) {
  HttpTestServer server;
  const std::string body = Patterned(3 * 1024 * 1024);
  server.Route("/whole", MakeResponse(200, "OK", {}, body));

  http::HttpExchange exchange(Get(server.Url("/whole")));
  std::string start(100, '\0');
  // After a partial Read, ReadToEnd must return exactly the rest, leaving nothing available.
  ASSERT_EQ(exchange.Read(start.data(), start.size()), start.size());
  const Bytes rest = exchange.ReadToEnd();
  EXPECT_EQ(exchange.Outcome(), http::ExchangeOutcome::Complete);
  EXPECT_TRUE(start + std::string(rest.begin(), rest.end()) == body);
  EXPECT_EQ(exchange.Available(), 0u);
}

// The headers come back while the body is still on its way; a body that then stalls ends as cut
// off, after what arrived.
TEST(HttpExchange, HandsOverTheHeadersBeforeAStalledBody) {
  HttpTestServer server;
  // Content-Length 14 is the 4 bytes of "part" plus 10 filler bytes. The filler is held back 4 s,
  // past the 1 s stall bound.
  auto stalled = MakeResponse(200, "OK", {"X-Kind: stalled"}, "part", 10);
  stalled.stallBeforeFiller = std::chrono::milliseconds(4'000);
  server.Route("/stalled", stalled);

  http::HttpExchange exchange(Get(server.Url("/stalled")));
  EXPECT_EQ(exchange.Outcome(), http::ExchangeOutcome::Receiving);
  EXPECT_EQ(exchange.HeaderLines(),
            (std::vector<std::string>{"HTTP/1.1 200 OK", "X-Kind: stalled", "Content-Length: 14"}));
  std::string received(64, '\0');
  received.resize(exchange.Read(received.data(), received.size()));
  EXPECT_EQ(received, "part");
  // This is still false before the read that meets the stall, and true once the exchange has ended
  // cut off.
  EXPECT_FALSE(exchange.ReadUpToTheBreak());
  EXPECT_EQ(exchange.Read(received.data(), received.size()), 0u);
  EXPECT_EQ(exchange.Outcome(), http::ExchangeOutcome::CutOff);
  EXPECT_TRUE(exchange.ReadUpToTheBreak());
}

TEST(HttpExchange, TellsFailuresBeforeTheHeadersApart) {
  HttpTestServer server;
  auto silent = MakeResponse(200, "OK");
  silent.delay = std::chrono::milliseconds(4'000);
  server.Route("/silent", silent);
  const struct {
    std::string url;
    http::ExchangeOutcome outcome;
  } cases[] = {
      {"http://127.0.0.1:1/", http::ExchangeOutcome::NotSent},
      {server.Url("/silent"), http::ExchangeOutcome::NoResponse},
  };
  for (const auto& c : cases) {
    http::HttpExchange exchange(Get(c.url));
    EXPECT_EQ(exchange.Outcome(), c.outcome) << c.url;
    EXPECT_FALSE(exchange.Responded()) << c.url;
    EXPECT_TRUE(exchange.HeaderLines().empty()) << c.url;
    EXPECT_EQ(exchange.Available(), 0u) << c.url;
  }
}

} // namespace

// Trailers behind a chunked body are no header lines of the response, however many there are.
TEST(HttpExchange, KeepsTrailersOutOfTheHeaderLines) {
  HttpTestServer server;
  auto chunked = MakeResponse(200, "OK");
  chunked.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  chunked.body = "5\r\nhello\r\n0\r\nSet-Cookie: trailer=1\r\n";
  // 20,000 trailer lines follow the terminating zero chunk; none of them may appear among the
  // response's header lines.
  for (int i = 0; i < 20'000; ++i) chunked.body += "X-Trailer-" + std::to_string(i) + ": t\r\n";
  chunked.body += "\r\n";
  server.Route("/chunked", chunked);

  http::HttpExchange exchange(Get(server.Url("/chunked")));
  const Bytes body = exchange.ReadToEnd();
  EXPECT_EQ(std::string(body.begin(), body.end()), "hello");
  EXPECT_EQ(exchange.Outcome(), http::ExchangeOutcome::Complete);
  EXPECT_EQ(exchange.HeaderLines(),
            (std::vector<std::string>{"HTTP/1.1 200 OK", "Transfer-Encoding: chunked"}));
}

// Headers that come a line at a time keep bytes moving, but their wait is bounded as a whole; each
// redirect that is followed starts a new wait.
TEST(HttpExchange, BoundsTheWaitForTheHeadersAsAWhole) {
  HttpTestServer server;
  auto trickled = MakeResponse(200, "OK", std::vector<std::string>(12, "X-Slow: 1"), "late");
  trickled.betweenHeadLines = std::chrono::milliseconds(250);
  server.Route("/trickled", trickled);
  auto interim = MakeResponse(200, "OK", {}, "late");
  for (int i = 0; i < 6; ++i) interim.head = "HTTP/1.1 102 Processing\r\n\r\n" + interim.head;
  interim.betweenHeadLines = std::chrono::milliseconds(250);
  server.Route("/interim", interim);
  const std::pair<const char*, const char*> hops[] = {{"/hop1", "/hop2"}, {"/hop2", "/end"}};
  for (const auto& [from, to] : hops) {
    auto late = MakeResponse(302, "Found", {std::string("Location: ") + to});
    // Each hop waits 900 ms, under the 1.5 s bound, but two together take 1.8 s. The exchange
    // completes only because each followed redirect restarts the wait.
    late.delay = std::chrono::milliseconds(900);
    server.Route(from, late);
  }
  server.Route("/end", MakeResponse(200, "OK", {}, "arrived"));

  const struct {
    const char* path;
    http::ExchangeOutcome outcome;
    const char* body;
  } cases[] = {
      {"/trickled", http::ExchangeOutcome::NoResponse, ""},
      {"/interim", http::ExchangeOutcome::NoResponse, ""},
      {"/hop1", http::ExchangeOutcome::Complete, "arrived"},
  };
  for (const auto& c : cases) {
    auto request = Get(server.Url(c.path));
    request.stallTimeoutMs = 1'500;
    http::HttpExchange exchange(std::move(request));
    const Bytes body = exchange.ReadToEnd();
    EXPECT_EQ(exchange.Outcome(), c.outcome) << c.path;
    EXPECT_EQ(std::string(body.begin(), body.end()), c.body) << c.path;
  }
}

// What proves who the caller is goes to the place the caller named, never to the place a redirect
// points at: another port or another host name gets neither the Cookie and Authorization lines
// nor the credentials. A redirect to https is held to a trusted certificate.
TEST(HttpExchange, KeepsSecretsFromTheTargetsOfRedirects) {
  HttpTestServer first;
  HttpTestServer other;
  other.Route("/to", MakeResponse(200, "OK", {}, "there"));
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  // Same server as other.Url but named by host name instead of address, so a change of name alone
  // must withhold the secrets too.
  const std::string otherHost = "http://localhost:" + std::to_string(other.Port()) + "/to";
  const struct {
    std::string target;
    std::vector<std::string> headerLines;
    std::optional<http::Credentials> credentials;
  } cases[] = {
      {other.Url("/to"), {"Cookie: session=secret", "Authorization: Bearer secret"}, {}},
      {otherHost, {"Cookie: session=secret", "Authorization: Bearer secret"}, {}},
      {other.Url("/to"), {}, http::Credentials{"user", "secret"}},
      {otherHost, {}, http::Credentials{"user", "secret"}},
  };
  for (const auto& c : cases) {
    first.Route("/from", MakeResponse(302, "Found", {"Location: " + c.target}));
    auto request = Get(first.Url("/from"));
    request.headerLines = c.headerLines;
    request.serverCredentials = c.credentials;
    http::HttpExchange exchange(std::move(request));
    const Bytes body = exchange.ReadToEnd();
    EXPECT_EQ(std::string(body.begin(), body.end()), "there") << c.target;
    // The first hop still received exactly one Authorization line, from the header line or from
    // the credentials.
    EXPECT_EQ(first.LastRequest().HeaderCount("Authorization"), 1) << c.target;
    const auto redirected = other.LastRequest();
    EXPECT_EQ(redirected.HeaderCount("Cookie"), 0) << c.target;
    EXPECT_EQ(redirected.HeaderCount("Authorization"), 0) << c.target;
  }

  // The redirect points at an https server whose certificate comes from an unknown issuer. The
  // exchange fails and no request reaches that server.
  first.Route("/from", MakeResponse(302, "Found", {"Location: " + stranger.Url("/")}));
  http::HttpExchange refused(Get(first.Url("/from")));
  EXPECT_TRUE(refused.ReadToEnd().empty());
  EXPECT_NE(refused.Outcome(), http::ExchangeOutcome::Complete);
  EXPECT_TRUE(stranger.Requests().empty());
}

namespace {

// A worker that is asked to stop abandons the answer it waits for, and one already stopped sends
// nothing at all.
TEST(HttpExchange, AWorkerAskedToStopAbandonsItsRequest) {
  HttpTestServer server;
  auto never = MakeResponse(200, "OK", {}, "late");
  never.delay = std::chrono::minutes(10);
  server.Route("/never", never);
  auto signal = std::make_shared<StopSignal>();
  std::optional<http::ExchangeOutcome> outcome;
  std::thread worker([&] {
    SetCurrentStopSignal(signal);
    http::HttpExchangeRequest request = Get(server.Url("/never"));
    request.stallTimeoutMs = 0;
    http::HttpExchange exchange(request);
    outcome = exchange.Outcome();
  });
  while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  signal->Request();
  worker.join();
  EXPECT_EQ(outcome, http::ExchangeOutcome::NoResponse);

  // The same signal is already set when this thread starts, so the exchange ends NotSent, and the
  // server's count stays at 1.
  std::thread([&] {
    SetCurrentStopSignal(signal);
    http::HttpExchange exchange(Get(server.Url("/never")));
    EXPECT_EQ(exchange.Outcome(), http::ExchangeOutcome::NotSent);
  }).join();
  EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
