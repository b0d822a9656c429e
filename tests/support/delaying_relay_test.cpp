/*
 * Checks, with libcurl and the in-process HTTP server behind a relay with a 100 ms round trip,
 * that the body passes unchanged and each exchange takes at least as long as a distant server
 * would need.
 */
#include "support/delaying_relay.h"
#include "support/http_test_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using testing_support::DelayingRelay;
using testing_support::HttpTestServer;
using testing_support::MakeResponse;

// libcurl write callback: appends each piece of the body to the std::string given as write data
// and returns the full byte count, since a shorter count makes libcurl fail the transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// What passes is untouched; a new connection costs a round trip before the request's own, a kept
// one only the request's.
TEST(DelayingRelay, PassesAnExchangeAsAFarServerWould) {
  HttpTestServer server;
  server.Route("/far", MakeResponse(200, "OK", {}, "far away"));
  const auto roundTrip = 100ms;
  DelayingRelay relay(server.Port(), roundTrip);
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, ("http://" + relay.HostAndPort() + "/far").c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // The first pass opens the connection, so it waits the relay's extra round trip plus the
  // request's own, at least 200 ms; the second reuses the kept connection, at least 100 ms, so the
  // server accepts one connection.
  for (const auto least : {2 * roundTrip, roundTrip}) {
    body.clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, least);
    EXPECT_EQ(body, "far away");
  }
  curl_easy_cleanup(curl);
  EXPECT_EQ(server.Connections().accepted, 1);
}

} // namespace
