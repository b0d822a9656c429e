#include "app_window_test.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/gui/window_runtime.h"

#include <QApplication>

namespace app_test {

QWidget* FindWindow(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QString::fromUtf8(name) && widget->isVisible()) return widget;
  return nullptr;
}

void CloseWindow(const char* name) {
  if (QWidget* window = FindWindow(name)) window->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindowTest::SetUp() {
  sandbox_ = std::make_unique<testing_support::Sandbox>();
  RuntimeStartup();
  Globals().ClearTexts();
  LoadStartWindow(main_window::Definition());
  ASSERT_NE(FindWindow(main_window::kWindow), nullptr);
}

void MainWindowTest::TearDown() {
  CloseWindow(main_window::kWindow);
  sandbox_.reset();
}

} // namespace app_test
