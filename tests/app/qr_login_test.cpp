// The QR login against the local double of the login host: the code shown, the polls, expiry and
// refresh, the confirmed login and its cookie, cancelling, and a second login started over one.

#include "app/app_state.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"
#include "support/qr_reader.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace {

using namespace login_test;
using namespace main_window;
using testing_support::QrLoginState;
using testing_support::ReadQrCodes;
using testing_support::ServiceFault;
using testing_support::ServiceHost;
using testing_support::WaitUntil;

// Longer than one period between polls: a worker that still polls shows itself in it.
constexpr int kLongerThanAPoll = 800;

class QrLogin : public app_test::MainWindowTest {};

TEST_F(QrLogin, ShowsACodeOfTheLoginUrlAndPollsWithItsKey) {
  Click(kLoginButton);
  EXPECT_TRUE(PanelVisible());
  ASSERT_TRUE(WaitUntil([] { return !QrPicture().empty(); }));
  const auto urls = service_.IssuedLoginUrls();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(ReadQrCodes(QrPicture()), std::vector<std::string>{urls[0]});
  ASSERT_TRUE(WaitUntil([&] { return service_.QrPollCount() >= 2; }));

  const auto requests = service_.Requests(ServiceHost::Login);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/qrcode/getLoginUrl");
  for (std::size_t i = 1; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].target, "/qrcode/getLoginInfo");
    EXPECT_EQ(requests[i].body, "oauthKey=" + IssuedKey(service_, 0));
    EXPECT_EQ(requests[i].HeaderValue("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:46.0) Gecko/20100101 Firefox/46.0");
    EXPECT_EQ(requests[i].HeaderCount("Cookie"), 0);
  }
  EXPECT_EQ(GetControlText(MainWindowControl(kQrButton), property::kContent), "取消登陆"_gbk);
}

Text QrButtonCaption() { return GetControlText(MainWindowControl(kQrButton), property::kContent); }

// What the user clicks at the control's place: the control itself, or whatever lies over it.
void ClickAtThePlaceOf(const char* control) {
  QWidget* window = app_test::FindWindow(kWindow);
  auto* target = app_test::Find<QWidget>(kWindow, control);
  const QPoint centre = target->mapTo(window, target->rect().center());
  QTest::mouseClick(window->childAt(centre), Qt::LeftButton);
}

// After every expiry the button refreshes the code; once a new code is shown it cancels again,
// and a cancelled panel no longer lies over the input.
TEST_F(QrLogin, AnExpiredCodeOffersARefreshAndTheNewCodeCanBeCancelled) {
  Click(kLoginButton);
  for (std::size_t expiry = 0; expiry < 2; ++expiry) {
    SCOPED_TRACE(expiry);
    ShownDialog shown;
    PressFirstButtonOfNextDialog(shown);
    service_.SetQrLoginState(QrLoginState::Expired);
    ASSERT_TRUE(WaitUntil([] { return QrButtonCaption() == "刷新二维码"_gbk; }));
    EXPECT_EQ(shown.title, QStringLiteral("提示 :"));
    EXPECT_EQ(shown.message, QStringLiteral("二维码超时！"));
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("好的")});
    EXPECT_TRUE(PanelVisible());
    // The worker has ended with the expiry.
    const int polls = service_.QrPollCount();
    QTest::qWait(kLongerThanAPoll);
    EXPECT_EQ(service_.QrPollCount(), polls);

    service_.SetQrLoginState(QrLoginState::Waiting);
    Click(kQrButton);
    ASSERT_TRUE(WaitUntil([&] {
      const auto urls = service_.IssuedLoginUrls();
      return urls.size() == expiry + 2 &&
             ReadQrCodes(QrPicture()) == std::vector<std::string>{urls.back()};
    }));
    EXPECT_TRUE(
        WaitUntil([&] { return PollsFor(service_, IssuedKey(service_, expiry + 1)) >= 1; }));
    EXPECT_TRUE(PanelVisible());
    EXPECT_EQ(QrButtonCaption(), "取消登陆"_gbk);
  }

  // While the panel is shown, a click at "获取" lands on the panel.
  ClickAtThePlaceOf(kFetchButton);
  Click(kQrButton);
  EXPECT_FALSE(PanelVisible());
  const int polls = service_.QrPollCount();
  QTest::qWait(kLongerThanAPoll);
  EXPECT_EQ(service_.QrPollCount(), polls);
  EXPECT_TRUE(service_.Requests(ServiceHost::Web).empty());
  ClickAtThePlaceOf(kFetchButton);
  EXPECT_TRUE(WaitUntil([&] { return !service_.Requests(ServiceHost::Web).empty(); }));
}

TEST_F(QrLogin, AConfirmedLoginKeepsTheLastSessdataPairAndQueriesTheAccount) {
  service_.SetFault(ServiceHost::Api, "/x/space/myinfo", ServiceFault::None);
  service_.AddAccount({"new", "新账户", true, ""});
  const struct {
    const char* name;
    Text cookieBefore;
    std::vector<std::string> cookiesSet;
    Text cookieAfter;
  } cases[] = {
      {"an old session, then a pair, a new session and a pair",
       "SESSDATA=old",
       {"A=1", "SESSDATA=new", "B=2"},
       "SESSDATA=new; B=2"},
      {"the pairs of a real login",
       "",
       {"sid=8154307w", "SESSDATA=08644b47%2C1598869197%2C8508f%2A72",
        "bili_jct=88e394a691661668cee019ab3ece084d"},
       "SESSDATA=08644b47%2C1598869197%2C8508f%2A72; bili_jct=88e394a691661668cee019ab3ece084d"},
      {"no session pair anywhere", "a=1", {"b=2"}, "SESSDATA="},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Globals().Set(AppText::SessionCookie, test.cookieBefore);
    service_.SetQrLoginState(QrLoginState::Waiting);
    service_.SetLoginCookies(test.cookiesSet);
    const std::size_t accountRequests = AccountRequestCookies(service_).size();
    Click(kLoginButton);
    ASSERT_TRUE(WaitUntil([&] { return service_.QrPollCount() >= 1; }));
    ShownDialog shown;
    PressFirstButtonOfNextDialog(shown);
    service_.SetQrLoginState(QrLoginState::Confirmed);

    ASSERT_TRUE(WaitUntil([] { return !PanelVisible(); }));
    EXPECT_EQ(shown.title, QStringLiteral("提示 :"));
    EXPECT_EQ(shown.message, QStringLiteral("登陆成功！"));
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("好的")});
    EXPECT_EQ(Globals().Get(AppText::SessionCookie), test.cookieAfter);
    // The account query follows on the login's worker, with the cookie that was cut.
    ASSERT_TRUE(
        WaitUntil([&] { return AccountRequestCookies(service_).size() > accountRequests; }));
    EXPECT_EQ(AccountRequestCookies(service_).back(), test.cookieAfter);
    EXPECT_TRUE(WaitUntil([&] {
      return GetControlText(MainWindowControl(kMemberState), property::kText) ==
             (test.cookieAfter == "SESSDATA=new; B=2" ? "大会员"_gbk : "点我COOKIES方式登陆"_gbk);
    }));
    service_.Reset();
    service_.AddAccount({"new", "新账户", true, ""});
  }
}

// The account query that follows a login runs on the login's own worker: while its answer is
// awaited, the QR worker still runs.
TEST_F(QrLogin, TheAccountQueryOfALoginRunsOnItsWorker) {
  service_.SetLoginCookies({"SESSDATA=new"});
  const std::size_t accountRequests = AccountRequestCookies(service_).size();
  ShownDialog shown;
  PressFirstButtonOfNextDialog(shown);
  service_.SetQrLoginState(QrLoginState::Confirmed);
  Click(kLoginButton);
  ASSERT_TRUE(WaitUntil([&] { return AccountRequestCookies(service_).size() > accountRequests; }));
  EXPECT_EQ(AccountRequestCookies(service_).back(), "SESSDATA=new");
  EXPECT_TRUE(RequestThreadStop(Globals().LoginThread()));
}

TEST_F(QrLogin, ACancelHidesThePanelAtOnceAndNothingFollows) {
  const struct {
    const char* name;
    bool duringAPoll;
  } cases[] = {{"between polls", false}, {"while a poll waits for its answer", true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    service_.SetQrLoginState(QrLoginState::Waiting);
    service_.SetFault(ServiceHost::Login, "/qrcode/getLoginInfo", ServiceFault::None);
    Globals().Set(AppText::SessionCookie, "SESSDATA=kept");
    const int pollsBefore = service_.QrPollCount();
    Click(kLoginButton);
    ASSERT_TRUE(WaitUntil([&] { return service_.QrPollCount() > pollsBefore; }));
    if (test.duringAPoll) {
      service_.SetFault(ServiceHost::Login, "/qrcode/getLoginInfo", ServiceFault::NoAnswer);
      const int polls = service_.QrPollCount();
      ASSERT_TRUE(WaitUntil([&] { return service_.QrPollCount() > polls; }));
    }

    Click(kQrButton);
    EXPECT_FALSE(PanelVisible());
    const int polls = service_.QrPollCount();
    // Were the worker still at work, it would now poll and be told the login is confirmed.
    service_.SetFault(ServiceHost::Login, "/qrcode/getLoginInfo", ServiceFault::None);
    service_.SetLoginCookies({"SESSDATA=stolen"});
    service_.SetQrLoginState(QrLoginState::Confirmed);
    QTest::qWait(kLongerThanAPoll);
    EXPECT_EQ(service_.QrPollCount(), polls);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(PanelVisible());
    EXPECT_EQ(Globals().Get(AppText::SessionCookie), "SESSDATA=kept");
    EXPECT_EQ(GetControlText(MainWindowControl(kQrButton), property::kContent), "取消登陆"_gbk);
  }
}

TEST_F(QrLogin, ASecondLoginStopsTheFirstWorker) {
  Click(kLoginButton);
  ASSERT_TRUE(WaitUntil([&] { return PollsFor(service_, IssuedKey(service_, 0)) >= 1; }));
  Click(kLoginButton);
  ASSERT_TRUE(WaitUntil([&] { return PollsFor(service_, IssuedKey(service_, 1)) >= 1; }));
  const int firstPolls = PollsFor(service_, IssuedKey(service_, 0));
  const int secondPolls = PollsFor(service_, IssuedKey(service_, 1));
  QTest::qWait(kLongerThanAPoll);
  EXPECT_EQ(PollsFor(service_, IssuedKey(service_, 0)), firstPolls);
  EXPECT_TRUE(WaitUntil([&] { return PollsFor(service_, IssuedKey(service_, 1)) > secondPolls; }));
  EXPECT_EQ(ReadQrCodes(QrPicture()), std::vector<std::string>{service_.IssuedLoginUrls()[1]});

  // A cancel stops the newest, so nothing polls any more.
  Click(kQrButton);
  const int polls = service_.QrPollCount();
  QTest::qWait(kLongerThanAPoll);
  EXPECT_EQ(service_.QrPollCount(), polls);
}

// A failed login URL request leaves no code to show, and failed polls count as a login not yet
// confirmed: the worker goes on polling, with the empty key, until the user cancels.
TEST_F(QrLogin, FailedRequestsShowNoCodeAndKeepPolling) {
  service_.SetFault(ServiceHost::Login, "/qrcode/getLoginUrl", ServiceFault::NotFound);
  service_.SetFault(ServiceHost::Login, "/qrcode/getLoginInfo", ServiceFault::HtmlErrorPage);
  Click(kLoginButton);
  ASSERT_TRUE(WaitUntil([&] { return service_.QrPollCount() >= 3; }));
  EXPECT_TRUE(QrPicture().empty());
  for (const auto& request : service_.Requests(ServiceHost::Login))
    if (request.target == "/qrcode/getLoginInfo") {
      EXPECT_EQ(request.body, "oauthKey=");
    }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(PanelVisible());
}

} // namespace
