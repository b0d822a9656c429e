#include "support/handle_at_exit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {

namespace {

CloseHandle closeAtExit = nullptr;
void* handleAtExit = nullptr;

void CloseAtExit() { std::_Exit(closeAtExit(handleAtExit) ? 0 : 1); }

} // namespace

void ExpectHandleClosableWhileTheProcessEnds(OpenHandle open, CloseHandle close) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before the facade's first call makes its static objects, so it runs after
        // they are destroyed.
        closeAtExit = close;
        std::atexit(CloseAtExit);
        handleAtExit = open();
        std::exit(2);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace testing_support
