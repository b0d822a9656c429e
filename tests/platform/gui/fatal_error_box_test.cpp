/*
 * Checks that a fatal fault shows an error box and ends the program with exit code 255, which is
 * -1 as an 8-bit exit status. Each case runs in a death-test child: RuntimeStartup, then
 * ReportAndCloseTheBox arms an answer that prints the box's title and message to stderr, then the
 * fault itself. The expected pattern matches that bracketed title|message line.
 */
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/modal_answer.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cstdio>
#include <functional>
#include <new>

namespace {

// Answers the error box by closing it, after writing its title and message to stderr for the
// death test to match.
void ReportAndCloseTheBox() {
  // The message is the box's first QLabel; title and text go out as UTF-8 between brackets, e.g.
  // [错误|载入启动窗口失败].
  testing_support::AnswerNextModal([](QWidget* box) {
    std::fprintf(stderr, "[%s|%s]\n", box->windowTitle().toUtf8().constData(),
                 box->findChild<QLabel*>()->text().toUtf8().constData());
    box->close();
  });
}

TEST(FatalErrorBox, FaultsEndTheProgramWithTheBoxAndExitCodeMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* what;
    std::function<void()> fault;
    const char* box;
  } cases[] = {
      {"memory that cannot be had", [] { std::get_new_handler()(); }, "\\[错误\\|运行时出错!\\]"},
      {"a start window that cannot be built",
       [] {
         // Its only control names none as its parent, and the window has no control of that name.
         LoadStartWindow(
             {.name = "Broken",
              .controls = {{.name = "x", .kind = ControlKind::Label, .parent = "none"}}});
       },
       "\\[错误\\|载入启动窗口失败\\]"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EXIT(
        {
          RuntimeStartup();
          ReportAndCloseTheBox();
          test.fault();
        },
        testing::ExitedWithCode(255), test.box);
  }
}

} // namespace
