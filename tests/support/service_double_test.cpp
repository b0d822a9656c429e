/*
 * Checks the service double by talking to it over real HTTPS through libcurl, trusting the test CA
 * bundle, much as the program would. Every test shares the one process-wide double. The fixture
 * resets it and adds a one-part and a three-part example video before each test, so no route,
 * fault, header or recorded request carries over. The Send and Get helpers return the status, the
 * raw header block and the body, and also whether libcurl finished the transfer. The tests cover
 * the environment, pages, view and play answers, stream access and ranges, faults, recording,
 * connection counting, the QR login and the account API.
 */
#include "support/service_double.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::ExampleVideo;
using testing_support::PlayAnswerRule;
using testing_support::ReceivedRequest;
using testing_support::ServiceDouble;
using testing_support::ServiceFault;
using testing_support::ServiceHost;

// What one request produced. The status stays 0 when no response line arrived, and the body may be
// partial when complete is false.
struct Reply {
  long status = 0;
  std::string headers;
  std::string body;
  bool complete = false;
};

// Write callback shared by the body and the header block. Returning the full byte count tells
// libcurl every byte was taken; any smaller value would make it abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// A plain libcurl request that sends exactly the header lines given (and no user agent otherwise):
// a GET, or a POST of the body when one is given.
Reply Send(const std::string& url, const std::vector<std::string>& headerLines,
           const std::optional<std::string>& postBody, long timeoutMs = 0) {
  Reply reply;
  // Each call uses a fresh easy handle, so no connection or TLS session is reused between calls to
  // Send.
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const auto& line : headerLines) headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Setting a copied post body turns the request into a POST. An empty string still posts, with a
  // zero-length body, as the "no key" poll below relies on.
  if (postBody) curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, postBody->c_str());
  // A timeout of 0 means libcurl never gives up, so only callers that pass a limit can see a held
  // answer end.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CAINFO, testing_support::TestCertificates::CaBundle().c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  // CURLE_OK comes only when the whole promised body arrived. A cut-off body or a timeout leaves
  // complete false while the status and the bytes received are kept.
  reply.complete = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

Reply Get(const std::string& url, const std::vector<std::string>& headerLines = {}) {
  return Send(url, headerLines, std::nullopt);
}

class ServiceDoubleTest : public testing::Test {
protected:
  // Reset must come first because the double outlives each test. The videos are added afterwards
  // because Reset forgets them.
  void SetUp() override {
    service_.Reset();
    service_.AddVideo(one_);
    service_.AddVideo(three_);
  }
  std::string Api(const std::string& pathAndQuery) const {
    return service_.Url(ServiceHost::Api, pathAndQuery);
  }
  // Headers the stream host accepts: the web host's https origin as Referer and a non-empty agent.
  std::vector<std::string> StreamHeaders() const {
    return {"Referer: " + service_.Url(ServiceHost::Web, ""), "User-Agent: test"};
  }

  // A reference to the process-wide double, not a copy. The copy operations are deleted.
  ServiceDouble& service_ = ServiceDouble::Shared();
  const testing_support::ServiceVideo one_ = ExampleVideo("BV1one", 1);
  const testing_support::ServiceVideo three_ = ExampleVideo("BV1three", 3);
};

TEST_F(ServiceDoubleTest, TheProgramFindsItsHostsInTheEnvironment) {
  EXPECT_EQ(std::getenv("ORVANE_WEB_HOST"), service_.HostAndPort(ServiceHost::Web));
  EXPECT_EQ(std::getenv("ORVANE_API_HOST"), service_.HostAndPort(ServiceHost::Api));
  EXPECT_EQ(std::getenv("ORVANE_IMAGE_HOST"), service_.HostAndPort(ServiceHost::Image));
  EXPECT_EQ(std::getenv("ORVANE_LOGIN_HOST"), service_.HostAndPort(ServiceHost::Login));
}

TEST_F(ServiceDoubleTest, ThePageCarriesTheMarkersAndNamesThePictures) {
  const Reply page = Get(service_.Url(ServiceHost::Web, "/video/BV1three"));
  ASSERT_EQ(page.status, 200);
  const std::string image = service_.HostAndPort(ServiceHost::Image);
  for (const std::string& piece : {
           std::string("<title data-vue-meta=\"true\">示例视频 BV1three_哔哩哔哩_bilibili</title>"),
           "property=\"og:image\" content=\"//" + image + ServiceDouble::CoverPath("BV1three"),
           std::string("name=\"author\" content=\"示例UP主\""),
           "u002Fface\\u002F" + ServiceDouble::FaceFile("BV1three") + "\"",
           std::string("\"sign\":\"这里是示例签名\""),
       })
    EXPECT_NE(page.body.find(piece), std::string::npos) << piece;
  EXPECT_EQ(page.body.find("年度大会员"), std::string::npos);

  // The pictures named by the page must really be served by the image host. Only their leading
  // signature bytes are checked.
  const Reply cover = Get("https://" + image + ServiceDouble::CoverPath("BV1three"));
  EXPECT_EQ(cover.body.substr(0, 2), "\xFF\xD8");
  const Reply face = Get("https://" + image + "/bfs/face/" + ServiceDouble::FaceFile("BV1three"));
  EXPECT_EQ(face.body.substr(1, 3), "PNG");
  // An unknown bvid gets a 404 page rather than an empty one.
  EXPECT_EQ(Get(service_.Url(ServiceHost::Web, "/video/BV1none")).status, 404);
}

// For BV1three, the third part's cid is paired with page 3, which shows that parts are listed in
// order with 1-based page numbers. An unknown bvid gets the -404 JSON answer.
TEST_F(ServiceDoubleTest, ViewAnswersListTheParts) {
  const struct {
    const char* bvid;
    std::vector<std::string> pieces;
  } cases[] = {
      {"BV1one",
       {R"("videos":1)", R"("title":"第1P")", "\"cid\":" + one_.parts[0].cid + ",\"page\":1"}},
      {"BV1three",
       {R"("videos":3)", R"("title":"示例视频 BV1three")",
        "\"cid\":" + three_.parts[2].cid + ",\"page\":3", R"("part":"第2P")"}},
      {"BV1none", {R"({"code":-404,"message":"啥都木有","ttl":1})"}},
  };
  for (const auto& test : cases) {
    const Reply view = Get(Api("/x/web-interface/view?bvid=" + std::string(test.bvid)));
    for (const auto& piece : test.pieces)
      EXPECT_NE(view.body.find(piece), std::string::npos) << test.bvid << ": " << piece;
  }
}

// Stream URLs are "/upgcxcode/<cid>/<cid>-1-" followed by the quality and an extension taken from
// the format. For example, format "flv480" at quality 32 gives "32.flv", and the default "mp4" at
// the asked 74 gives "74.mp4".
TEST_F(ServiceDoubleTest, PlayAddressesFollowTheRule) {
  const std::string cid = three_.parts[1].cid;
  const std::string stream =
      service_.Url(ServiceHost::Stream, "/upgcxcode/" + cid + "/" + cid + "-1-");
  const struct {
    const char* name;
    PlayAnswerRule rule;
    std::string query;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"grants what is asked",
       {},
       "cid=" + cid + "&bvid=BV1three&qn=74",
       {R"("quality":74,"format":"mp4")", stream + "74.mp4?"},
       {}},
      {"grants its own quality and format",
       {.quality = 32, .format = "flv480"},
       "cid=" + cid + "&bvid=BV1three&qn=80",
       {R"("quality":32,"format":"flv480")", stream + "32.flv?"},
       {}},
      {"without a quality",
       {.quality = std::nullopt, .withQuality = false},
       "cid=" + cid + "&bvid=BV1three&qn=80",
       {R"("format":"mp4")"},
       {"quality\":8"}},
      {"a cid of another video", {}, "cid=" + cid + "&bvid=BV1one&qn=80", {R"("code":-404)"}, {}},
  };
  // Each case replaces the rule left by the previous one. The last case uses the default rule, and
  // its cid belongs to BV1three while the bvid names BV1one, so the answer is -404.
  for (const auto& test : cases) {
    service_.SetPlayAnswerRule(test.rule);
    const Reply answer = Get(Api("/x/player/playurl?" + test.query));
    for (const auto& piece : test.present)
      EXPECT_NE(answer.body.find(piece), std::string::npos) << test.name << ": " << piece;
    for (const auto& piece : test.absent)
      EXPECT_EQ(answer.body.find(piece), std::string::npos) << test.name << ": " << piece;
  }
}

// Only an https Referer on the web host, either its root or a page below it, together with a
// non-empty User-Agent, opens a stream. Anything else gets 403.
TEST_F(ServiceDoubleTest, StreamsNeedTheWebSiteAsReferrerAndAUserAgent) {
  const std::string cid = one_.parts[0].cid;
  const std::string url =
      service_.Url(ServiceHost::Stream, "/upgcxcode/" + cid + "/" + cid + "-1-80.mp4");
  const std::string site = service_.Url(ServiceHost::Web, "");
  const std::string bytes = ServiceDouble::StreamBytes(cid, 80, 64 * 1024);
  const struct {
    const char* name;
    std::vector<std::string> headers;
    long status;
    std::string body;
  } cases[] = {
      {"referrer and agent", {"Referer: " + site, "User-Agent: x"}, 200, bytes},
      {"a page of the site", {"Referer: " + site + "/video/BV1one", "User-Agent: x"}, 200, bytes},
      {"no referrer", {"User-Agent: x"}, 403, ""},
      {"another site", {"Referer: https://127.0.0.1:1", "User-Agent: x"}, 403, ""},
      {"plain http",
       {"Referer: http://" + service_.HostAndPort(ServiceHost::Web), "User-Agent: x"},
       403,
       ""},
      {"no agent", {"Referer: " + site}, 403, ""},
      {"empty agent", {"Referer: " + site, "User-Agent;"}, 403, ""},
      {"a range",
       {"Referer: " + site, "User-Agent: x", "Range: bytes=10-19"},
       206,
       bytes.substr(10, 10)},
      {"an open range",
       {"Referer: " + site, "User-Agent: x", "Range: bytes=65530-"},
       206,
       bytes.substr(65530)},
      {"a suffix",
       {"Referer: " + site, "User-Agent: x", "Range: bytes=-6"},
       206,
       bytes.substr(65530)},
  };
  // "User-Agent;" is libcurl's syntax for sending the header with an empty value. Range ends are
  // inclusive, so 10-19 yields 10 bytes. Both "65530-" and the suffix "-6" yield the last 6 of
  // 65536 bytes.
  for (const auto& test : cases) {
    const Reply reply = Get(url, test.headers);
    EXPECT_EQ(reply.status, test.status) << test.name;
    // The 403 body is left unchecked; only its status matters.
    if (test.status != 403) {
      EXPECT_EQ(reply.body, test.body) << test.name;
    }
  }
  // A start at 70000 lies past the 65536 stream bytes, so no part can be served and the answer is
  // 416.
  const Reply outside = Get(url, {"Referer: " + site, "User-Agent: x", "Range: bytes=70000-"});
  EXPECT_EQ(outside.status, 416);
}

TEST_F(ServiceDoubleTest, FaultsAndHeadersApplyBelowTheirPrefix) {
  const std::string view = "/x/web-interface/view?bvid=BV1one";
  const struct {
    ServiceFault fault;
    long status;
    bool complete;
    std::string piece;
  } cases[] = {
      {ServiceFault::None, 200, true, R"("code":0)"},
      {ServiceFault::NotFound, 404, true, "404"},
      {ServiceFault::HtmlErrorPage, 412, true, "<!DOCTYPE html>"},
      {ServiceFault::CutOffBody, 200, false, R"({"code":0)"},
  };
  // The fault is set on the "/x/" prefix and so applies to the view path below it. Each iteration
  // replaces the previous fault for the same prefix. CutOffBody keeps a 200 status and the start
  // of the JSON but leaves the transfer incomplete.
  for (const auto& test : cases) {
    service_.SetFault(ServiceHost::Api, "/x/", test.fault);
    const Reply reply = Get(Api(view));
    EXPECT_EQ(reply.status, test.status);
    EXPECT_EQ(reply.complete, test.complete);
    EXPECT_NE(reply.body.find(test.piece), std::string::npos) << reply.body;
  }
  // The fault is cleared first so the header checks below get normal answers.
  service_.SetFault(ServiceHost::Api, "/x/", ServiceFault::None);
  // A header added under "/x/player/" must appear on play answers only, not on the view answer
  // under "/x/web-interface/".
  service_.AddResponseHeader(ServiceHost::Api, "/x/player/", "Set-Cookie: buvid3=abc; Path=/");
  EXPECT_EQ(Get(Api(view)).headers.find("Set-Cookie"), std::string::npos);
  EXPECT_NE(Get(Api("/x/player/playurl?cid=1")).headers.find("Set-Cookie: buvid3=abc; Path=/"),
            std::string::npos);
}

// The test's route replaces the built-in account answer. The request to the image host is recorded
// even though it gets a 404, so all three requests appear in arrival order across hosts.
TEST_F(ServiceDoubleTest, RecordsEveryRequestInOrderAndTakesRoutesOfTheTest) {
  service_.Route(ServiceHost::Api, "/x/space/myinfo", [](const ReceivedRequest&) {
    return testing_support::MakeResponse(200, "OK", {}, R"({"code":-101})");
  });
  Get(Api("/x/space/myinfo"), {"Cookie: SESSDATA=1"});
  Get(service_.Url(ServiceHost::Web, "/video/BV1one"));
  Get(service_.Url(ServiceHost::Image, "/nothing"));
  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].host, ServiceHost::Api);
  EXPECT_EQ(requests[0].request.HeaderValue("Cookie"), "SESSDATA=1");
  EXPECT_EQ(requests[1].host, ServiceHost::Web);
  EXPECT_EQ(requests[1].request.target, "/video/BV1one");
  EXPECT_EQ(requests[2].host, ServiceHost::Image);
  EXPECT_EQ(service_.Requests(ServiceHost::Web).size(), 1u);

  // Reset drops the test route, so the built-in account API answers again with "not logged in" for
  // a request without a cookie, while an unrouted path stays 404.
  service_.Reset();
  EXPECT_TRUE(service_.Requests().empty());
  EXPECT_NE(Get(Api("/x/space/myinfo")).body.find("账号未登录"), std::string::npos);
  EXPECT_EQ(Get(Api("/x/space/nothing")).status, 404);
}

// With NoAnswer the double never responds. The 300 ms limit makes libcurl give up with no status,
// yet the request is still recorded once.
TEST_F(ServiceDoubleTest, AHeldAnswerNeverComes) {
  service_.SetFault(ServiceHost::Api, "/x/space/", ServiceFault::NoAnswer);
  const Reply reply = Send(Api("/x/space/myinfo"), {}, std::nullopt, 300);
  EXPECT_FALSE(reply.complete);
  EXPECT_EQ(reply.status, 0);
  EXPECT_EQ(service_.Requests(ServiceHost::Api).size(), 1u);
}

// One easy handle keeps its connection and its TLS session: a request on the kept connection
// opens none, and a new connection that resumes the session makes no full handshake.
TEST_F(ServiceDoubleTest, CountsConnectionsAndFullHandshakes) {
  const auto before = service_.Connections(ServiceHost::Api);
  CURL* curl = curl_easy_init();
  std::string ignored;
  curl_easy_setopt(curl, CURLOPT_URL, Api("/x/space/myinfo").c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, testing_support::TestCertificates::CaBundle().c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ignored);
  struct Step {
    bool closeAfter;
    int accepted;
    int fullHandshakes;
  };
  // The counts are deltas from before. The first perform opens a connection and does a full
  // handshake, and the second reuses it. The third reuses it and then closes it. The fourth opens
  // a second connection but resumes the TLS session, so the full handshakes stay at 1.
  constexpr Step kSteps[] = {{false, 1, 1}, {false, 1, 1}, {true, 1, 1}, {false, 2, 1}};
  for (const Step& step : kSteps) {
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, step.closeAfter ? 1L : 0L);
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    const auto counts = service_.Connections(ServiceHost::Api);
    EXPECT_EQ(counts.accepted - before.accepted, step.accepted);
    EXPECT_EQ(counts.fullHandshakes - before.fullHandshakes, step.fullHandshakes);
  }
  curl_easy_cleanup(curl);
}

// Each login URL request issues a fresh key, and IssuedLoginUrls lists the keys' URLs in the order
// issued.
TEST_F(ServiceDoubleTest, QrLoginIssuesKeysAndAnswersPollsInTheStateSet) {
  const std::string login = service_.Url(ServiceHost::Login, "");
  std::vector<std::string> keys;
  for (int i = 0; i < 2; ++i) {
    const Reply answer = Get(login + "/qrcode/getLoginUrl");
    const auto start = answer.body.find(R"("oauthKey":")");
    ASSERT_NE(start, std::string::npos) << answer.body;
    // The 12 skipped characters are the length of "oauthKey":" itself, and the key is taken as 32
    // characters long.
    keys.push_back(answer.body.substr(start + 12, 32));
    EXPECT_NE(
        answer.body.find(R"("url":")" + login + "/qrcode/h5/login?oauthKey=" + keys.back() + "\""),
        std::string::npos)
        << answer.body;
  }
  EXPECT_NE(keys[0], keys[1]);
  EXPECT_EQ(service_.IssuedLoginUrls(),
            (std::vector<std::string>{login + "/qrcode/h5/login?oauthKey=" + keys[0],
                                      login + "/qrcode/h5/login?oauthKey=" + keys[1]}));

  service_.SetLoginCookies({"a=1", "SESSDATA=new", "b=2"});
  const struct {
    const char* name;
    testing_support::QrLoginState state;
    std::string body;
    std::string piece;
    std::string cookies; // the Set-Cookie pairs, in order
  } cases[] = {
      {"waiting", testing_support::QrLoginState::Waiting, "oauthKey=" + keys[1], R"("data":-4)",
       ""},
      {"expired", testing_support::QrLoginState::Expired, "oauthKey=" + keys[0], R"("data":-2)",
       ""},
      {"confirmed", testing_support::QrLoginState::Confirmed, "oauthKey=" + keys[1],
       R"({"code":0,)", "a=1,SESSDATA=new,b=2,"},
      {"a key never issued", testing_support::QrLoginState::Confirmed, "oauthKey=x", R"("data":-1)",
       ""},
      {"no key", testing_support::QrLoginState::Confirmed, "", R"("data":-1)", ""},
  };
  // Polls post the form body "oauthKey=<key>". A key never issued, or no key at all, gets -1 even
  // while the state is Confirmed. Only the confirming answer sets cookies.
  for (const auto& test : cases) {
    service_.SetQrLoginState(test.state);
    const Reply poll = Send(login + "/qrcode/getLoginInfo", {}, test.body);
    EXPECT_NE(poll.body.find(test.piece), std::string::npos) << test.name << ": " << poll.body;
    std::string cookies;
    for (auto at = poll.headers.find("Set-Cookie: "); at != std::string::npos;
         at = poll.headers.find("Set-Cookie: ", at + 1))
      cookies += poll.headers.substr(at + 12, poll.headers.find(';', at) - at - 12) + ",";
    EXPECT_EQ(cookies, test.cookies) << test.name;
  }
  // Every poll counts, including those with an unknown key or no key, so the five cases give 5.
  EXPECT_EQ(service_.QrPollCount(), 5);
}

// Accounts are matched by the SESSDATA value alone, even among other cookie pairs. An unknown
// value, an empty value or a missing Cookie header all get -101.
TEST_F(ServiceDoubleTest, AccountAnswersFollowTheSessionCookie) {
  testing_support::ServiceAccount member{"m%2C1", "会员甲", true, "member face"};
  testing_support::ServiceAccount plain{"p%2C2", "普通乙", false, "plain face"};
  service_.AddAccount(member);
  service_.AddAccount(plain);
  const std::string faces = service_.Url(ServiceHost::Image, "");
  const struct {
    const char* cookie;
    std::vector<std::string> pieces;
  } cases[] = {
      {"Cookie: SESSDATA=m%2C1",
       {R"("code":0)", R"("name":"会员甲")", R"("vip":{"type":2,"status":1,)",
        R"("face":")" + faces + ServiceDouble::AccountFacePath("m%2C1") + "\""}},
      {"Cookie: bili_jct=x; SESSDATA=p%2C2; sid=y", {R"("name":"普通乙")", R"("status":0,)"}},
      {"Cookie: SESSDATA=unknown", {R"({"code":-101,"message":"账号未登录","ttl":1})"}},
      {"Cookie: SESSDATA=", {R"("code":-101)"}},
      {"X-None: 1", {R"("code":-101)"}},
  };
  for (const auto& test : cases) {
    const Reply answer = Get(Api("/x/space/myinfo"), {test.cookie});
    for (const auto& piece : test.pieces)
      EXPECT_NE(answer.body.find(piece), std::string::npos) << test.cookie << ": " << piece;
  }
  // The account face is served by the image host at AccountFacePath, with exactly the bytes given
  // to the account.
  EXPECT_EQ(Get(faces + ServiceDouble::AccountFacePath("m%2C1")).body, "member face");
}

} // namespace
