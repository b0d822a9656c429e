// The account query against the local double: what the account box shows and which qualities
// are offered for a member, a non-member, a cookie that is not accepted and a failed request, at
// the start and when a second query follows; that only the newest query's answer is shown; and
// the quality that the lookup of an accepted query asks for.

#include "app/account_query.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/fs/ini_file.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/answer_gate.h"
#include "support/modal_answer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

namespace {

using namespace login_test;
using namespace main_window;
using testing_support::ReceivedRequest;
using testing_support::ServiceFault;
using testing_support::ServiceHost;
using testing_support::WaitUntil;

const QStringList kBaseItems = {"1080P", "720P60", "720P"};
const QStringList kMemberItems = {"1080P", "720P60", "720P", "1080P+", "1080P60", "4K"};
constexpr int kRed = 255;
constexpr int kBlack = 0;

Text MemberState() { return GetControlText(MainWindowControl(kMemberState), property::kText); }
Text AccountName() { return GetControlText(MainWindowControl(kAccountName), property::kText); }
int Colour(const char* label) {
  return GetControlInt(MainWindowControl(label), property::kTransparentLabelColour);
}

struct StartCase {
  const char* name;
  Text cookie;
  ServiceFault fault;
  Text memberState;
  Text accountName;
  std::optional<int> colour; // unset: the labels keep their colours
  std::string face;
  QStringList items;
  bool looksUp; // a lookup of the video in the input box follows
};

void PrintTo(const StartCase& test, std::ostream* out) { *out << test.name; }

class AccountAtStart : public app_test::MainWindowTest,
                       public testing::WithParamInterface<StartCase> {
protected:
  void BeforeWindowOpens() override {
    service_.AddAccount(Member());
    service_.AddAccount(NonMember());
    service_.SetFault(ServiceHost::Api, "/x/space/", GetParam().fault);
    WriteIniValue("C:/cookies.ini", "COOKIES", "1", GetParam().cookie);
  }
};

TEST_P(AccountAtStart, ShowsTheAccountAndFitsTheQualities) {
  const StartCase& test = GetParam();
  const int nameColour = Colour(kAccountName);
  const int stateColour = Colour(kMemberState);
  ASSERT_TRUE(WaitUntil([&] {
    return MemberState() == test.memberState && AccountName() == test.accountName &&
           QualityItems() == test.items;
  }));
  EXPECT_EQ(Colour(kMemberState), test.colour.value_or(stateColour));
  EXPECT_EQ(Colour(kAccountName), test.colour.value_or(nameColour));
  EXPECT_EQ(GetControlBytes(MainWindowControl(kAccountFace), property::kContent),
            Bytes(test.face.begin(), test.face.end()));
  EXPECT_EQ(QualityItems(), test.items);
  EXPECT_EQ(AccountRequestCookies(service_), std::vector<std::string>{test.cookie});
  const auto looksUp = [this] {
    const auto pages = service_.Requests(ServiceHost::Web);
    return !pages.empty() && pages[0].target == "/video/BV1hD4y1X7Rm";
  };
  if (test.looksUp) {
    EXPECT_TRUE(WaitUntil(looksUp));
  } else {
    QTest::qWait(200);
    EXPECT_FALSE(looksUp());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountAtStart,
    testing::Values(StartCase{"Member", CookieOf(Member()), ServiceFault::None, "大会员"_gbk,
                              "会员甲"_gbk, kRed, Member().face, kMemberItems, true},
                    StartCase{"NonMember", CookieOf(NonMember()), ServiceFault::None, "非会员"_gbk,
                              "普通乙"_gbk, kBlack, NonMember().face, kBaseItems, true},
                    StartCase{"NotAccepted", "SESSDATA=unknown", ServiceFault::None,
                              "点我COOKIES方式登陆"_gbk, "请检查COOKIES格式是否正确"_gbk,
                              std::nullopt, "", kBaseItems, false},
                    StartCase{"AnswerCutOff", CookieOf(Member()), ServiceFault::CutOffBody,
                              "点我COOKIES方式登陆"_gbk, "请检查COOKIES格式是否正确"_gbk,
                              std::nullopt, "", kBaseItems, false},
                    StartCase{"RefusedWithAPage", CookieOf(Member()), ServiceFault::HtmlErrorPage,
                              "点我COOKIES方式登陆"_gbk, "请检查COOKIES格式是否正确"_gbk,
                              std::nullopt, "", kBaseItems, false}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A member's cookie at the start, then a query for another cookie, as a typed cookie or a QR
// login starts it.
class AccountAfterAMember : public app_test::MainWindowTest {
protected:
  void BeforeWindowOpens() override {
    service_.AddAccount(Member());
    service_.AddAccount(NonMember());
    WriteIniValue("C:/cookies.ini", "COOKIES", "1", CookieOf(Member()));
  }
  void SetUp() override {
    app_test::MainWindowTest::SetUp();
    ASSERT_TRUE(WaitUntil([] { return QualityItems() == kMemberItems; }));
  }
  // Runs the query for the cookie on a worker and waits for its end, serving its window calls.
  static void QueryFor(const Text& cookie) {
    Globals().Set(AppText::SessionCookie, cookie);
    std::atomic<bool> done = false;
    std::thread worker([&] {
      QueryAccount();
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
  }
};

TEST_F(AccountAfterAMember, ANonMemberLeavesTheThreeBaseQualities) {
  QueryFor(CookieOf(NonMember()));
  EXPECT_EQ(QualityItems(), kBaseItems);
  EXPECT_EQ(MemberState(), "非会员"_gbk);
  EXPECT_EQ(Colour(kMemberState), kBlack);
  EXPECT_EQ(Colour(kAccountName), kBlack);
}

TEST_F(AccountAfterAMember, AMemberAgainKeepsTheMemberQualitiesOnceAndThePick) {
  auto* combo = app_test::Find<QComboBox>(kWindow, kQuality);
  combo->setCurrentIndex(5);
  emit combo->activated(5);
  EXPECT_EQ(Globals().Get(AppText::QualityCode), "120");
  QueryFor(CookieOf(Member()));
  EXPECT_EQ(QualityItems(), kMemberItems);
  EXPECT_EQ(combo->currentIndex(), 5);
}

TEST_F(AccountAfterAMember, ACookieNotAcceptedChangesNeitherColoursNorQualities) {
  QueryFor("SESSDATA=unknown");
  EXPECT_EQ(MemberState(), "点我COOKIES方式登陆"_gbk);
  EXPECT_EQ(AccountName(), "请检查COOKIES格式是否正确"_gbk);
  EXPECT_EQ(Colour(kMemberState), kRed);
  EXPECT_EQ(Colour(kAccountName), kRed);
  EXPECT_EQ(QualityItems(), kMemberItems);
}

// The start's account query answers late, after the user has logged in with a typed cookie: the
// account box keeps the login's account, and the late answer neither changes the selector nor
// starts a lookup.
struct LateAnswerCase {
  const char* name;
  Text cookieAtStart;
};

void PrintTo(const LateAnswerCase& test, std::ostream* out) { *out << test.name; }

// The account answer for the request's cookie, as the double gives it for these two accounts.
testing_support::CannedResponse AccountAnswerFor(const ReceivedRequest& request) {
  const auto& service = testing_support::ServiceDouble::Shared();
  std::string body = testing_support::NotLoggedInAnswer();
  for (const auto& account : {Member(), NonMember()})
    if (request.HeaderValue("Cookie") == CookieOf(account))
      body = testing_support::AccountAnswer(
          account, service.Url(ServiceHost::Image,
                               testing_support::ServiceDouble::AccountFacePath(account.sessdata)));
  return testing_support::MakeResponse(200, "OK", {"Content-Type: application/json"}, body);
}

class AccountAnswerAfterALogin : public app_test::MainWindowTest,
                                 public testing::WithParamInterface<LateAnswerCase> {
protected:
  void BeforeWindowOpens() override {
    for (const auto& account : {Member(), NonMember()}) service_.AddAccount(account);
    service_.AddVideo(testing_support::ExampleVideo("BV1hD4y1X7Rm", 1));
    WriteIniValue("C:/cookies.ini", "COOKIES", "1", GetParam().cookieAtStart);
    // The first answer, the start's, waits until the gate opens.
    service_.Route(ServiceHost::Api, "/x/space/myinfo",
                   [gate = gate_](const ReceivedRequest& request) {
                     if (!gate->Arrived()) gate->Pass();
                     return AccountAnswerFor(request);
                   });
  }
  int LookupsStarted() const {
    return static_cast<int>(service_.Requests(ServiceHost::Web).size());
  }

  std::shared_ptr<testing_support::AnswerGate> gate_ =
      std::make_shared<testing_support::AnswerGate>();
};

TEST_P(AccountAnswerAfterALogin, TheLoginsAccountStaysShown) {
  ASSERT_TRUE(WaitUntil([this] { return gate_->Arrived(); }));
  testing_support::AnswerNextModal([](QWidget* box) {
    box->findChild<QLineEdit*>()->setText(QString::fromStdString(CookieOf(NonMember())));
    box->findChildren<QPushButton*>().front()->click();
  });
  Click(kMemberState);
  ASSERT_TRUE(WaitUntil([this] {
    return MemberState() == "非会员"_gbk && AccountName() == "普通乙"_gbk && LookupsStarted() == 1;
  }));
  const std::string face = NonMember().face;

  gate_->Open();
  // Its answer comes back now, and is shown nowhere.
  EXPECT_FALSE(QTest::qWaitFor(
      [this] { return MemberState() != "非会员"_gbk || LookupsStarted() != 1; }, 500));
  EXPECT_EQ(AccountName(), "普通乙"_gbk);
  EXPECT_EQ(Colour(kMemberState), kBlack);
  EXPECT_EQ(GetControlBytes(MainWindowControl(kAccountFace), property::kContent),
            Bytes(face.begin(), face.end()));
  EXPECT_EQ(QualityItems(), kBaseItems);
  EXPECT_EQ(AccountRequestCookies(service_),
            (std::vector<std::string>{GetParam().cookieAtStart, CookieOf(NonMember())}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AccountAnswerAfterALogin,
                         testing::Values(LateAnswerCase{"NotAccepted", "SESSDATA=expired"},
                                         LateAnswerCase{"AMember", CookieOf(Member())}),
                         [](const testing::TestParamInfo<LateAnswerCase>& info) {
                           return std::string(info.param.name);
                         });

// As a guest the service grants less than the selector shows, and later lookups ask for what was
// granted. The lookup that a login starts asks for the selector's quality again.
class LookupAfterALogin : public app_test::MainWindowTest {
protected:
  std::vector<std::string> AskedQualities() const {
    std::vector<std::string> asked;
    for (const auto& request : service_.Requests(ServiceHost::Api))
      if (request.target.starts_with("/x/player/playurl"))
        asked.push_back(testing_support::QueryValue(request.target, "qn"));
    return asked;
  }
  static bool LookupEnded() {
    return GetControlText(MainWindowControl(kDownloadButton), property::kContent) ==
           "下载选中视频"_gbk;
  }
};

TEST_F(LookupAfterALogin, AsksForTheQualityTheSelectorShows) {
  ShownDialog loggedIn;
  const struct {
    const char* name;
    std::function<void()> login;
  } cases[] = {
      {"a cookie typed",
       [] {
         testing_support::AnswerNextModal([](QWidget* box) {
           box->findChild<QLineEdit*>()->setText(QString::fromStdString(CookieOf(NonMember())));
           box->findChildren<QPushButton*>().front()->click();
         });
         Click(kMemberState);
       }},
      {"a QR login",
       [this, &loggedIn] {
         PressFirstButtonOfNextDialog(loggedIn);
         service_.SetQrLoginState(testing_support::QrLoginState::Confirmed);
         Click(kLoginButton);
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The query of the window's start still waits; the ones the logins start are answered.
    service_.Reset();
    service_.AddAccount(NonMember());
    service_.AddAccount(QrAccount());
    service_.AddVideo(testing_support::ExampleVideo("BV1hD4y1X7Rm", 1));
    Globals().Set(AppText::SessionCookie, "SESSDATA=guest");
    service_.SetPlayAnswerRule({.quality = 64});
    SetControlProperty(MainWindowControl(kDownloadButton), property::kContent, Text());
    Click(kFetchButton);
    ASSERT_TRUE(WaitUntil(LookupEnded));
    ASSERT_EQ(Globals().Get(AppText::QualityCode), "64");

    service_.SetPlayAnswerRule({});
    SetControlProperty(MainWindowControl(kDownloadButton), property::kContent, Text());
    test.login();
    ASSERT_TRUE(WaitUntil([this] { return AskedQualities().size() == 2 && LookupEnded(); }));
    EXPECT_EQ(AskedQualities(), (std::vector<std::string>{"80", "80"}));
    EXPECT_EQ(ListGetCell(MainWindowControl(kParts), 0, 3), "1080P mp4");
    EXPECT_EQ(Globals().Get(AppText::QualityCode), "80");
  }
}

} // namespace
