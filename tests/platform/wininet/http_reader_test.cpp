/*
 * Checks HttpGetBytes against a local test server. It covers the request it sends and the body
 * returned whatever the status. Bad URLs, a refused port and a cut-off body all give empty bytes.
 * The fixture unsets the proxy variables through a ScopedEnvironment member before each test.
 */
#include "platform/wininet/http_reader.h"

#include "support/http_test_server.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;

namespace {

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class HttpGetBytesTest : public testing::Test {
protected:
  // The reader goes through the environment's proxy; these tests want none.
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      environment_.Unset(name);
  }

private:
  testing_support::ScopedEnvironment environment_;
};

TEST_F(HttpGetBytesTest, SendsOneHttp10GetAndReturnsAnyBody) {
  HttpTestServer server;
  server.Route("/img", MakeResponse(200, "OK", {}, std::string("a\0b", 3)));
  server.Route("/missing", MakeResponse(404, "Not Found", {}, "error page"));
  // The fragment is left out of the request target, and the embedded null byte survives in the
  // body.
  EXPECT_EQ(AsString(HttpGetBytes(server.Url("/img?x=1#frag"))), std::string("a\0b", 3));
  const auto request = server.LastRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/img?x=1");
  EXPECT_EQ(request.version, "HTTP/1.0");
  EXPECT_EQ(request.HeaderValue("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(request.HeaderValue("Accept"), "*/*");
  // A 404's body is returned like any other.
  EXPECT_EQ(AsString(HttpGetBytes(server.Url("/missing"))), "error page");
}

TEST_F(HttpGetBytesTest, GivesNothingForBadUrlsAndBrokenBodies) {
  HttpTestServer server;
  auto cut = MakeResponse(200, "OK", {}, "partial");
  cut.head = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n";
  cut.closeAfterSending = true;
  server.Route("/cut", cut);
  // An empty, a non-http, an unparsable, a refused (port 1) and a truncated request all give empty
  // bytes.
  for (const std::string& url :
       {std::string(), std::string("ftp://127.0.0.1/"), std::string("not a url"),
        std::string("http://127.0.0.1:1/"), server.Url("/cut")})
    EXPECT_TRUE(HttpGetBytes(url).empty()) << url;
}

} // namespace
