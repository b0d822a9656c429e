#pragma once
// Opens the program's windows for a test, in a sandbox of its own, and finds their widgets.

#include "support/sandbox.h"
#include "support/service_double.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace app_test {

QWidget* FindWindow(const char* name);

template <typename Widget> Widget* Find(const char* window, const char* name) {
  QWidget* top = FindWindow(window);
  return top == nullptr ? nullptr : top->findChild<Widget*>(QString::fromUtf8(name));
}

// Closes the window as the user would and lets Qt delete it.
void CloseWindow(const char* name);

// Each test gets its own data folder (so its own cookie file) and a main window opened the way
// the program opens it, with the service's hosts on the local double, emptied for the test. The
// state of the program is emptied between tests, and the workers the test started are stopped.
class MainWindowTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Runs in the test's sandbox, with the double emptied, just before the window opens. By default
  // the account query of the window's start gets no answer; SetUp then returns once it has reached
  // the double.
  virtual void BeforeWindowOpens();

  std::unique_ptr<testing_support::Sandbox> sandbox_;
  testing_support::ServiceDouble& service_ = testing_support::ServiceDouble::Shared();
  bool accountQueryHeld_ = false;
};

} // namespace app_test
