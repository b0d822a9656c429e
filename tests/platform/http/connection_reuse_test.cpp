// Connections kept between exchanges: later requests ride them from any thread, and a request that
// may not ride one never does.

#include "platform/http/http_exchange.h"
#include "support/http_test_server.h"
#include "support/scoped_environment.h"
#include "support/test_certificates.h"
#include "support/tinyproxy_process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using testing_support::CannedResponse;
using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::ReceivedRequest;
using testing_support::Transport;

namespace {

http::HttpExchangeRequest Get(const std::string& url, std::vector<std::string> headerLines = {}) {
  http::HttpExchangeRequest request;
  request.url = url;
  request.headerLines = std::move(headerLines);
  request.stallTimeoutMs = 5'000;
  return request;
}

// The whole exchange, run on a thread of its own as the program's workers run theirs.
bool FetchedOnAWorker(const http::HttpExchangeRequest& request) {
  bool fetched = false;
  std::thread([&] {
    const auto result = http::PerformHttpExchange(request);
    fetched = result.outcome == http::ExchangeOutcome::Complete &&
              http::StatusCode(result.headerLines) == 200;
  }).join();
  return fetched;
}

TEST(ConnectionReuse, LaterRequestsToTheOriginRideTheKeptConnection) {
  HttpTestServer server(Transport::Https);
  server.Route("/a", MakeResponse(200, "OK", {}, "a"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a")))) << i;
  EXPECT_EQ(server.Connections().accepted, 1);
  EXPECT_EQ(server.Connections().fullHandshakes, 1);
}

// The server closes the kept connection after its answer, or takes the next request on it and
// closes without an answer: either way the request goes out again on a new connection.
TEST(ConnectionReuse, AConnectionTheServerClosedIsReplacedWithoutAFailure) {
  const struct {
    const char* name;
    bool closeAfterFirstAnswer;
    bool closeOnSecondRequest;
  } cases[] = {{"closed after the answer", true, false},
               {"closed on the next request", false, true}};
  for (const auto& c : cases) {
    HttpTestServer server(Transport::Https);
    CannedResponse first = MakeResponse(200, "OK", {}, "first");
    first.closeAfterSending = c.closeAfterFirstAnswer;
    server.Route("/first", first);
    int secondArrivals = 0;
    server.Route("/second", [&](const ReceivedRequest&) {
      CannedResponse second = MakeResponse(200, "OK", {}, "second");
      second.closeInsteadOfAnswering = c.closeOnSecondRequest && ++secondArrivals == 1;
      return second;
    });
    EXPECT_TRUE(FetchedOnAWorker(Get(server.Url("/first")))) << c.name;
    EXPECT_TRUE(FetchedOnAWorker(Get(server.Url("/second")))) << c.name;
    EXPECT_EQ(server.Connections().accepted, 2) << c.name;
  }
}

TEST(ConnectionReuse, TwoWorkersFetchingAtOnceBothSucceed) {
  HttpTestServer server(Transport::Https);
  server.Route("/a", MakeResponse(200, "OK", {}, "a"));
  // Neither answer goes before both requests are in, so the two are on the wire at once.
  std::mutex mutex;
  std::condition_variable arrived;
  int arrivals = 0;
  server.Route("/together", [&](const ReceivedRequest&) {
    std::unique_lock lock(mutex);
    ++arrivals;
    arrived.notify_all();
    arrived.wait_for(lock, std::chrono::seconds(5), [&] { return arrivals >= 2; });
    return MakeResponse(200, "OK", {}, "together");
  });
  ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a"))));

  std::optional<bool> first;
  std::optional<bool> second;
  std::thread one([&] { first = FetchedOnAWorker(Get(server.Url("/together"))); });
  std::thread two([&] { second = FetchedOnAWorker(Get(server.Url("/together"))); });
  one.join();
  two.join();
  EXPECT_EQ(first, true);
  EXPECT_EQ(second, true);
  EXPECT_EQ(arrivals, 2);
  // One rode the kept connection, the other opened the second; both are kept.
  EXPECT_EQ(server.Connections().accepted, 2);
  ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a"))));
  ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a"))));
  EXPECT_EQ(server.Connections().accepted, 2);
}

// After a request that kept its connection, each request below goes elsewhere, or to the same
// place under other terms, and must open a connection of its own: the kept one stays unused.
TEST(ConnectionReuse, ARequestElsewhereNeverRidesAKeptConnection) {
  HttpTestServer server(Transport::Https);
  HttpTestServer other(Transport::Https);
  testing_support::TinyproxyProcess proxy;
  for (HttpTestServer* each : {&server, &other})
    each->Route("/a", MakeResponse(200, "OK", {}, "a"));
  const std::string portText = std::to_string(server.Port());
  const struct {
    const char* name;
    http::HttpExchangeRequest request;
    HttpTestServer& target;
    std::optional<std::string> caBundle;
    bool succeeds;
  } cases[] = {
      {"another port", Get(other.Url("/a")), other, {}, true},
      {"another host name", Get("https://localhost:" + portText + "/a"), server, {}, true},
      {"through a proxy",
       [&] {
         auto request = Get(server.Url("/a"));
         request.proxy = proxy.HostAndPort();
         return request;
       }(),
       server,
       {},
       true},
      // A bundle that trusts nobody who signed the server's certificate: verified anew, it fails.
      {"under another CA bundle", Get(server.Url("/a")), server,
       testing_support::TestCertificates::UnknownIssuer().certificate.string(), false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a")))) << c.name;
    const int before = c.target.Connections().accepted;
    testing_support::ScopedEnvironment environment;
    if (c.caBundle) environment.Set("CURL_CA_BUNDLE", *c.caBundle);
    EXPECT_EQ(FetchedOnAWorker(c.request), c.succeeds) << c.name;
    EXPECT_EQ(c.target.Connections().accepted, before + 1) << c.name;
  }
}

// A request that says "Connection: close" leaves no connection behind for the next one.
TEST(ConnectionReuse, ConnectionCloseEndsTheConnection) {
  HttpTestServer server(Transport::Https);
  server.Route("/a", MakeResponse(200, "OK", {}, "a"));
  ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a"), {"Connection: close"})));
  EXPECT_EQ(server.LastRequest().HeaderValue("Connection"), "close");
  ASSERT_TRUE(FetchedOnAWorker(Get(server.Url("/a"))));
  EXPECT_EQ(server.Connections().accepted, 2);
}

} // namespace
