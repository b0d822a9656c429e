#include "app_window_test.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "platform/gui/window_runtime.h"
#include "support/service_double.h"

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
  // Whatever the window looks up goes to the local double of the service, never outside. The
  // program reads its hosts once per process, so they must not have been read before the double
  // set them.
  auto& service = testing_support::ServiceDouble::Shared();
  service.Reset();
  ASSERT_EQ(ProgramSettings().webHost, service.HostAndPort(testing_support::ServiceHost::Web))
      << "the program read its hosts before the service double was made";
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
