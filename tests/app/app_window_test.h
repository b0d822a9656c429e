#pragma once
// Opens the program's windows for a test, in a sandbox of its own, and finds their widgets.

#include "support/sandbox.h"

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
// state of the program is emptied between tests.
class MainWindowTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<testing_support::Sandbox> sandbox_;
};

} // namespace app_test
