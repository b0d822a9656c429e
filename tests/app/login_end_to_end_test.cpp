// The login end to end, through the main window as the program opens it: a member's cookie in
// the cookie file is shown at the start, a QR login replaces it, and the new cookie is in the
// cookie file once the window has closed. Screenshots of the account box and of the QR panel go
// into the build folder for people to look at.

#include "app/app_state.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "login_test_support.h"
#include "platform/fs/ini_file.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"

#include <QTest>

#include <filesystem>

namespace {

using namespace login_test;
using namespace main_window;
using testing_support::QrLoginState;
using testing_support::WaitUntil;

void SaveScreenshot(QWidget* widget, const char* file) {
  const std::filesystem::path path = std::filesystem::path(ORVANE_TEST_BINARY_DIR) / file;
  EXPECT_TRUE(widget->grab().save(QString::fromStdString(path.string()), "PNG")) << file;
}

class LoginEndToEnd : public app_test::MainWindowTest {
protected:
  void BeforeWindowOpens() override {
    service_.AddAccount(Member());
    service_.AddAccount(QrAccount());
    service_.AddVideo(testing_support::ExampleVideo("BV1hD4y1X7Rm", 2));
    WriteIniValue("C:/cookies.ini", "COOKIES", "1", CookieOf(Member()));
  }
};

TEST_F(LoginEndToEnd, AMembersCookieAtTheStartThenAQrLoginThatIsSavedAtTheEnd) {
  ASSERT_TRUE(WaitUntil([] {
    return GetControlText(MainWindowControl(kMemberState), property::kText) == "大会员"_gbk &&
           QualityItems().size() == 6;
  }));
  EXPECT_EQ(GetControlText(MainWindowControl(kAccountName), property::kText), "会员甲"_gbk);
  const std::string face = Member().face;
  EXPECT_EQ(GetControlBytes(MainWindowControl(kAccountFace), property::kContent),
            Bytes(face.begin(), face.end()));
  EXPECT_EQ(QualityItems().size(), 6);
  // The accepted cookie looks the video in the input box up: its two parts and their streams.
  EXPECT_TRUE(WaitUntil([] { return !ListGetCell(MainWindowControl(kParts), 1, 4).empty(); }));
  EXPECT_EQ(ListGetCell(MainWindowControl(kParts), 0, 1), "第1P"_gbk);
  SaveScreenshot(app_test::Find<QWidget>(kWindow, kAccountBox), "account_box.png");

  Click(kLoginButton);
  ASSERT_TRUE(WaitUntil([&] { return !QrPicture().empty() && service_.QrPollCount() >= 1; }));
  SaveScreenshot(app_test::FindWindow(kWindow), "qr_panel.png");
  ShownDialog shown;
  PressFirstButtonOfNextDialog(shown);
  service_.SetQrLoginState(QrLoginState::Confirmed);
  ASSERT_TRUE(WaitUntil([] {
    return GetControlText(MainWindowControl(kMemberState), property::kText) == "非会员"_gbk &&
           QualityItems().size() == 3;
  }));
  EXPECT_EQ(shown.message, QStringLiteral("登陆成功！"));
  EXPECT_FALSE(PanelVisible());
  EXPECT_EQ(GetControlText(MainWindowControl(kAccountName), property::kText), "扫码丙"_gbk);
  // The login's own lookup cuts the cookie back to its SESSDATA pair after each of the parts.
  const Text session = "SESSDATA=08644b47%2C1598869197%2C8508f%2A72";
  EXPECT_TRUE(WaitUntil([&] {
    int plays = 0;
    for (const auto& request : service_.Requests(testing_support::ServiceHost::Api))
      if (request.target.starts_with("/x/player/playurl") &&
          request.HeaderValue("Cookie").starts_with(session))
        ++plays;
    return plays == 2 && Globals().Get(AppText::SessionCookie) == session;
  }));

  app_test::CloseWindow(kWindow);
  EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", ""), session);
  const auto mode = std::filesystem::status(sandbox_->dataDir() / "cookies.ini").permissions();
  EXPECT_EQ(mode & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
