#include "app_window_test.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "support/modal_answer.h"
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
  // Whatever the window asks the service goes to the local double, never outside. The program
  // reads its hosts once per process, so they must not have been read before the double set them.
  service_.Reset();
  ASSERT_EQ(ProgramSettings().apiHost, service_.HostAndPort(testing_support::ServiceHost::Api))
      << "the program read its hosts before the service double was made";
  BeforeWindowOpens();
  RuntimeStartup();
  Globals().ClearTexts();
  LoadStartWindow(main_window::Definition());
  ASSERT_NE(FindWindow(main_window::kWindow), nullptr);
  // Once it has arrived, it arrives in the middle of no test.
  if (accountQueryHeld_) {
    ASSERT_TRUE(testing_support::WaitUntil([this] {
      for (const auto& request : service_.Requests(testing_support::ServiceHost::Api))
        if (request.target == "/x/space/myinfo") return true;
      return false;
    }));
  }
}

void MainWindowTest::BeforeWindowOpens() {
  // The account query that the window starts waits for its answer: the window keeps its first
  // state for tests that are not about the account.
  service_.SetFault(testing_support::ServiceHost::Api, "/x/space/myinfo",
                    testing_support::ServiceFault::NoAnswer);
  accountQueryHeld_ = true;
}

void MainWindowTest::TearDown() {
  StopAllThreads();
  CloseWindow(main_window::kWindow);
  sandbox_.reset();
}

} // namespace app_test
