/*
 * Death tests for EndProgramWithError. The child exits with code 255 and, with no presenter set,
 * writes the GBK message to stderr as UTF-8. With a presenter installed, the title and message go
 * to that presenter.
 */
#include "platform/kernel/fatal_error.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The presenter runs in the dying child of a death test, so it reports through stderr, which the
// death test matches.
void PrintingPresenter(const Text& title, const Text& message) {
  std::fprintf(stderr, "presented [%s] [%s]\n", title == "错误"_gbk ? "title ok" : "wrong title",
               message == "运行时出错!"_gbk ? "message ok" : "wrong message");
}

TEST(FatalErrorDeathTest, WritesUtf8ToStandardErrorWithoutAPresenter) {
  EXPECT_EXIT(
      {
        SetFatalErrorPresenter(nullptr);
        EndProgramWithError("运行时出错!"_gbk);
      },
      testing::ExitedWithCode(255), "运行时出错!");
}

TEST(FatalErrorDeathTest, ShowsTheMessageThroughTheInstalledPresenter) {
  EXPECT_EXIT(
      {
        SetFatalErrorPresenter(PrintingPresenter);
        EndProgramWithError("运行时出错!"_gbk);
      },
      testing::ExitedWithCode(255), "presented \\[title ok\\] \\[message ok\\]");
}

// The pattern ^x\n$ demands that stderr hold only the message, so any output from the atexit
// routine fails the match.
TEST(FatalErrorDeathTest, SkipsExitRoutines) {
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("exit routine ran\n", stderr); });
        EndProgramWithError("x"_gbk);
      },
      testing::ExitedWithCode(255), "^x\n$");
}

} // namespace
