// Saves a picture of each window into the build folder, for people to look at.

#include "app/cookie_help_window.h"
#include "app/main_window.h"
#include "app_window_test.h"
#include "platform/gui/window_runtime.h"

#include <QPixmap>
#include <QTest>

#include <filesystem>

namespace {

using app_test::FindWindow;

class Screenshots : public app_test::MainWindowTest {};

TEST_F(Screenshots, OfEachWindow) {
  // The main window must already be open, since only the help window is loaded here; the short
  // wait gives the new window time to lay out and paint before it is grabbed.
  ASSERT_TRUE(LoadWindow(cookie_help_window::Definition(), false));
  QTest::qWait(50);
  const std::pair<const char*, const char*> windows[] = {
      {main_window::kWindow, "main_window.png"},
      {cookie_help_window::kWindow, "cookie_help_window.png"}};
  for (const auto& [name, file] : windows) {
    SCOPED_TRACE(name);
    QWidget* window = FindWindow(name);
    ASSERT_NE(window, nullptr);
    // Each picture lands in the test build folder under its own file name, so a later run
    // overwrites it.
    const std::filesystem::path path = std::filesystem::path(ORVANE_TEST_BINARY_DIR) / file;
    EXPECT_TRUE(window->grab().save(QString::fromStdString(path.string()), "PNG"));
  }
  // Only the window this test loaded is closed; the main window stays open.
  app_test::CloseWindow(cookie_help_window::kWindow);
}

} // namespace
