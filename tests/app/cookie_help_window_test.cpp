/*
 * Tests the cookie help window opened alone: its first layout and texts, the button that swaps
 * between two pictures, how the picture box follows a moved and widened window, and that every
 * opening starts on the first picture. The fixture loads the window and looks up its picture box
 * before each test, and closes it by name afterwards. Place sets the geometry and then waits, so
 * the window's position handler has run before any test reads the picture's geometry.
 */
#include "app/cookie_help_window.h"
#include "app/resources.h"
#include "app_window_test.h"
#include "platform/gui/picture_box.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace cookie_help_window;
using app_test::Find;
using app_test::FindWindow;
using testing_support::WaitUntil;

class CookieHelp : public testing::Test {
protected:
  void SetUp() override {
    RuntimeStartup();
    // An assertion in SetUp ends the test here, so no later lookup runs on a window that failed to
    // load.
    ASSERT_TRUE(LoadWindow(Definition(), false));
    window_ = FindWindow(kWindow);
    ASSERT_NE(window_, nullptr);
    picture_ = Find<PictureBox>(kWindow, kPicture);
  }
  void TearDown() override { app_test::CloseWindow(kWindow); }

  // Moves and sizes the window, then lets the position handler run.
  void Place(const QRect& geometry) {
    window_->setGeometry(geometry);
    // The 30 ms wait lets the queued move and resize events reach the window's handler.
    QTest::qWait(30);
  }

  QWidget* window_ = nullptr;
  PictureBox* picture_ = nullptr;
};

TEST_F(CookieHelp, OpensWithTheStepsAndTheFirstPicture) {
  EXPECT_EQ(window_->size(), QSize(801, 736));
  EXPECT_TRUE(window_->windowTitle().isEmpty());
  const QString steps = Find<QPlainTextEdit>(kWindow, kSteps)->toPlainText();
  EXPECT_EQ(steps.split(QLatin1Char('\n')).size(), 7);
  EXPECT_TRUE(steps.startsWith(QStringLiteral("1.用任意chrome浏览器打开B站")));
  EXPECT_TRUE(steps.endsWith(QStringLiteral("7.复制SESSDATA部分")));
  EXPECT_EQ(Find<QWidget>(kWindow, kSteps)->geometry(), QRect(24, 48, 616, 152));
  EXPECT_EQ(Find<QPushButton>(kWindow, kOtherBrowserButton)->geometry(), QRect(256, 688, 152, 40));
  EXPECT_EQ(Find<QPushButton>(kWindow, kOtherBrowserButton)->text(), QStringLiteral("其他浏览器"));
  EXPECT_EQ(picture_->geometry(), QRect(24, 192, 736, 488));
  EXPECT_EQ(picture_->picture(), ChromeHelpPicture());
  EXPECT_EQ(picture_->pictureSize(), QSize(1405, 812));
}

// The window opens on the Chrome picture, so the first click shows the other browsers' picture,
// and each click after that flips between the two.
TEST_F(CookieHelp, ButtonTogglesBetweenTheTwoPictures) {
  auto* button = Find<QPushButton>(kWindow, kOtherBrowserButton);
  const Bytes expected[] = {OtherBrowsersHelpPicture(), ChromeHelpPicture(),
                            OtherBrowsersHelpPicture()};
  for (const Bytes& picture : expected) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(picture_->picture(), picture);
    EXPECT_EQ(button->text(), QStringLiteral("其他浏览器"));
  }
  // After three clicks the other browsers' picture is shown, and 876x592 is its size.
  EXPECT_EQ(picture_->pictureSize(), QSize(876, 592));
}

// The picture follows only a window wider than its defined 801 pixels. It then takes the width
// minus 50 and the height minus 100, at a top of 70: 1280x960 gives 1230x860, and 802x700 gives
// 752x600. A narrower window gets back the defined geometry.
TEST_F(CookieHelp, PictureFollowsTheWindowWhenItIsWiderThanDefined) {
  const struct {
    const char* what;
    QRect window;
    QRect picture;
  } cases[] = {
      {"maximised", {0, 0, 1280, 960}, {24, 70, 1230, 860}},
      {"restored", {50, 50, 801, 736}, {24, 192, 736, 488}},
      {"one pixel wider, moved", {60, 60, 802, 700}, {24, 70, 752, 600}},
      {"narrower, moved", {70, 70, 700, 900}, {24, 192, 736, 488}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    Place(test.window);
    EXPECT_EQ(picture_->geometry(), test.picture);
  }
}

// A resize without a move leaves the picture where it was defined.
TEST_F(CookieHelp, ResizingInPlaceLeavesThePicture) {
  Place({50, 50, 801, 736});
  window_->resize(1200, 900);
  QTest::qWait(30);
  EXPECT_EQ(picture_->geometry(), QRect(24, 192, 736, 488));
}

TEST_F(CookieHelp, EachOpeningStartsWithTheFirstPicture) {
  QTest::mouseClick(Find<QPushButton>(kWindow, kOtherBrowserButton), Qt::LeftButton);
  app_test::CloseWindow(kWindow);
  ASSERT_TRUE(LoadWindow(Definition(), false));
  EXPECT_EQ(Find<PictureBox>(kWindow, kPicture)->picture(), ChromeHelpPicture());
  // Points window_ at the reopened window, because the first one was closed and deleted by
  // CloseWindow.
  window_ = FindWindow(kWindow);
}

} // namespace
