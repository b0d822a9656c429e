/*
 * Tests the WinHttpRequest object against local HTTP and HTTPS test servers and a proxy process.
 * Request wraps one object, created when the Request is constructed. Call keeps the value of the
 * last method call for Result, while Get returns a property value and drops the HRESULT. The tests
 * check what reaches the server and what comes back, which calls and header values are refused,
 * redirect handling, failure on cut, late or untrusted responses, and that proxy credentials stay
 * at the proxy.
 */
#include "platform/com/dispatch.h"
#include "platform/objects/winhttp_request_object.h"

#include "support/http_test_server.h"
#include "support/tinyproxy_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::HttpTestServer;
using testing_support::MakeResponse;
using testing_support::Transport;

namespace {

// Widens each byte to one UTF-16 unit, which is correct for the ASCII URLs used here.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class Request {
public:
  HRESULT Call(std::string_view name, std::vector<Variant> arguments = {}) {
    return object_->Invoke(name, DispatchKind::Method, arguments, result_);
  }
  HRESULT Put(std::string_view name, std::vector<Variant> arguments) {
    Variant ignored;
    return object_->Invoke(name, DispatchKind::PropertyPut, arguments, ignored);
  }
  Variant Get(std::string_view name) {
    Variant value;
    object_->Invoke(name, DispatchKind::PropertyGet, {}, value);
    return value;
  }
  const Variant& Result() const { return result_; }

private:
  ObjectRef object_ = CreateWinHttpRequestObject();
  Variant result_;
};

// The server sees the target without its fragment and the body with its zero byte. A header set
// twice under names that differ in case keeps the last value, an empty Cookie is still sent once,
// and no Content-Type is added. The header block lists the server's headers plus Content-Length
// and ends with an empty line.
TEST(WinHttpRequest, RunsARequestAndHandsBackTheResponse) {
  HttpTestServer server;
  server.Route("/api", MakeResponse(200, "Fine", {"Set-Cookie: s=1; Path=/", "X-A: b"}, "{}"));
  Request request;
  EXPECT_EQ(request.Call("SetTimeouts", {15000, 15000, 15000, 15000}), S_OK);
  EXPECT_EQ(request.Call("Open", {u"POST", Wide(server.Url("/api?x=1#frag")), false}), S_OK);
  EXPECT_EQ(request.Call("SetRequestHeader", {u"Cookie", u""}), S_OK);
  EXPECT_EQ(request.Call("SetRequestHeader", {u"X-Text", u"\u4E2D"}), S_OK);
  EXPECT_EQ(request.Call("SetRequestHeader", {u"x-text", u"again"}), S_OK);
  EXPECT_EQ(request.Call("Send", {Bytes{'k', '=', 0, 'v'}}), S_OK);

  EXPECT_EQ(std::get<Bytes>(request.Get("ResponseBody")), (Bytes{'{', '}'}));
  EXPECT_EQ(std::get<std::int32_t>(request.Get("Status")), 200);
  EXPECT_EQ(std::get<std::u16string>(request.Get("StatusText")), u"Fine");
  EXPECT_EQ(request.Call("GetAllResponseHeaders"), S_OK);
  EXPECT_EQ(std::get<std::u16string>(request.Result()),
            u"Set-Cookie: s=1; Path=/\r\nX-A: b\r\nContent-Length: 2\r\n\r\n");

  const auto received = server.LastRequest();
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.target, "/api?x=1");
  EXPECT_EQ(received.body, std::string("k=\0v", 4));
  EXPECT_EQ(received.HeaderValue("Cookie"), "");
  EXPECT_EQ(received.HeaderCount("Cookie"), 1);
  EXPECT_EQ(received.HeaderValue("X-Text"), "again");
  EXPECT_EQ(received.HeaderCount("Content-Type"), 0);
}

// No route is set, so each case expects 404. The text body goes out as UTF-8: five bytes, two for
// a= and three for the one character. A GET with an empty string or an empty Variant sends no
// Content-Length, while a PUT with an empty string sends 0.
TEST(WinHttpRequest, SendsTextBodiesAsUtf8AndGetsWithoutBody) {
  HttpTestServer server;
  Request request;
  const struct {
    const char16_t* verb;
    Variant body;
    const char* sent;
    const char* length;
  } cases[] = {
      {u"POST", std::u16string(u"a=\u4E2D"), "a=\xE4\xB8\xAD", "5"},
      {u"GET", std::u16string(), "", ""},
      {u"GET", Variant(), "", ""},
      {u"PUT", std::u16string(), "", "0"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(request.Call("Open", {c.verb, Wide(server.Url("/"))}), S_OK);
    ASSERT_EQ(request.Call("Send", {c.body}), S_OK);
    EXPECT_EQ(std::get<std::int32_t>(request.Get("Status")), 404);
    EXPECT_EQ(server.LastRequest().body, c.sent);
    EXPECT_EQ(server.LastRequest().HeaderValue("Content-Length"), c.length);
  }
}

TEST(WinHttpRequest, RefusesBadCallsAndHeaderInjection) {
  Request request;
  EXPECT_NE(request.Call("SetRequestHeader", {u"A", u"1"}), S_OK) << "before Open";
  EXPECT_NE(request.Call("Send"), S_OK) << "before Open";
  EXPECT_NE(request.Call("Open", {u"GET", u"ftp://h/"}), S_OK);
  EXPECT_NE(request.Call("Open", {u"GET", u""}), S_OK);
  // Passing true as the third Open argument is refused with E_NOTIMPL.
  EXPECT_EQ(request.Call("Open", {u"GET", u"http://h/", true}), E_NOTIMPL);
  EXPECT_NE(request.Call("Open", {u"GE T", u"http://h/"}), S_OK);
  // Open succeeds here and only the Send below fails, after which Status and ResponseBody stay
  // empty.
  ASSERT_EQ(request.Call("Open", {u"GET", u"http://127.0.0.1:1/"}), S_OK);
  EXPECT_EQ(request.Call("SetRequestHeader", {u"", u""}), E_INVALIDARG);
  // A colon in the name or CR LF in the value would add a header line, so both are refused before
  // anything is sent.
  EXPECT_EQ(request.Call("SetRequestHeader", {u"A: b", u"1"}), E_INVALIDARG);
  EXPECT_EQ(request.Call("SetRequestHeader", {u"A", u"1\r\nInjected: 2"}), E_INVALIDARG);
  EXPECT_EQ(request.Put("Option", {4, 0x3300}), E_INVALIDARG);
  EXPECT_NE(request.Call("Send"), S_OK);
  EXPECT_TRUE(IsEmpty(request.Get("Status")));
  EXPECT_TRUE(IsEmpty(request.Get("ResponseBody")));
}

// With option 6 on, the 302 is followed to /to. With it off, the 302 and its own body are
// returned.
TEST(WinHttpRequest, FollowsRedirectsUnlessOptionSixIsOff) {
  HttpTestServer server;
  server.Route("/from", MakeResponse(302, "Found", {"Location: /to"}, "moved"));
  server.Route("/to", MakeResponse(200, "OK", {}, "arrived"));
  for (const bool follow : {true, false}) {
    Request request;
    ASSERT_EQ(request.Put("Option", {6, follow}), S_OK);
    ASSERT_EQ(request.Call("Open", {u"GET", Wide(server.Url("/from"))}), S_OK);
    ASSERT_EQ(request.Call("Send"), S_OK);
    EXPECT_EQ(std::get<std::int32_t>(request.Get("Status")), follow ? 200 : 302);
    const Bytes body = std::get<Bytes>(request.Get("ResponseBody"));
    EXPECT_EQ(std::string(body.begin(), body.end()), follow ? "arrived" : "moved");
  }
}

TEST(WinHttpRequest, FailsTheSendWhenTheResponseDoesNotArriveWhole) {
  HttpTestServer server;
  auto cut = MakeResponse(200, "OK");
  // The head promises nine bytes, but only three are sent before the connection closes.
  cut.head = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n";
  cut.body = "abc";
  cut.closeAfterSending = true;
  server.Route("/cut", cut);
  auto slow = MakeResponse(200, "OK", {}, "late");
  // The four-second delay is longer than the one-second timeouts set below.
  slow.delay = std::chrono::milliseconds(4000);
  server.Route("/slow", slow);
  HttpTestServer stranger(Transport::Https, &testing_support::TestCertificates::UnknownIssuer());
  const std::string urls[] = {server.Url("/cut"), server.Url("/slow"), stranger.Url("/")};
  for (const auto& url : urls) {
    Request request;
    ASSERT_EQ(request.Call("SetTimeouts", {1000, 1000, 1000, 1000}), S_OK);
    ASSERT_EQ(request.Call("Open", {u"GET", Wide(url)}), S_OK);
    EXPECT_NE(request.Call("Send"), S_OK) << url;
    EXPECT_TRUE(IsEmpty(request.Get("ResponseBody"))) << url;
  }
  // The untrusted certificate ends the exchange before any request reaches that server.
  EXPECT_TRUE(stranger.Requests().empty());
}

// The proxy's password goes to the proxy only: through a tunnel to an https server the
// Proxy-Authorization line is not passed on.
TEST(WinHttpRequest, AuthenticatesAtTheProxyOnly) {
  testing_support::TinyproxyProcess proxy({{"pu", "pp"}});
  HttpTestServer plain;
  plain.Route("/", MakeResponse(200, "OK", {}, "plain"));
  HttpTestServer secure(Transport::Https);
  secure.Route("/", MakeResponse(200, "OK", {}, "secure"));
  for (const HttpTestServer* server : {&plain, &secure}) {
    for (const bool withPassword : {false, true}) {
      Request request;
      ASSERT_EQ(request.Call("SetProxy", {2, Wide(proxy.HostAndPort())}), S_OK);
      ASSERT_EQ(request.Call("Open", {u"GET", Wide(server->Url("/"))}), S_OK);
      if (withPassword) {
        ASSERT_EQ(request.Call("SetCredentials", {u"pu", u"pp", 1}), S_OK);
        ASSERT_EQ(request.Call("SetRequestHeader", {u"Proxy-Authorization", u"Basic cHU6cHA="}),
                  S_OK);
      }
      const HRESULT sent = request.Call("Send");
      if (withPassword) {
        ASSERT_EQ(sent, S_OK) << proxy.Log();
        EXPECT_EQ(std::get<std::int32_t>(request.Get("Status")), 200);
        // The plain request goes through the proxy and the https one through a tunnel, and in
        // neither case does the server see a Proxy-Authorization header.
        EXPECT_EQ(server->LastRequest().HeaderCount("Proxy-Authorization"), 0);
      } else {
        // Without credentials the proxy may refuse either by failing the send or by answering 407,
        // so either outcome passes.
        EXPECT_TRUE(sent != S_OK || std::get<std::int32_t>(request.Get("Status")) == 407);
      }
    }
  }
}

} // namespace
