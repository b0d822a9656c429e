#include "app/app_state.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app_window_test.h"
#include "engine/delay_state.h"
#include "platform/gui/window_runtime.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Runs after the program's end routine, which the runtime registered after it.
void ReportEndState() {
  std::fprintf(stderr, "[end: delay state %s, cookie \"%s\"]\n",
               DelayState == nullptr ? "freed" : "kept",
               Globals().Get(AppText::SessionCookie).c_str());
}

TEST(ProgramStart, RunsUntilTheWindowClosesThenTheEndRoutine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::Sandbox sandbox;
  EXPECT_EXIT(
      {
        RuntimeStartup();
        std::atexit(ReportEndState);
        QTimer::singleShot(100, [&sandbox] {
          std::fprintf(stderr, "[running: quality %s, delay state %s, archive library %s]\n",
                       Globals().Get(AppText::QualityCode).c_str(),
                       DelayState != nullptr ? "made" : "missing",
                       std::filesystem::exists(sandbox.tempDir() / "7-zip32.dll") ? "written"
                                                                                  : "missing");
          app_test::CloseWindow(main_window::kWindow);
        });
        const int result = ProgramStart();
        std::fprintf(stderr, "[returned %d, cookie file %s]\n", result,
                     std::filesystem::exists(sandbox.dataDir() / "cookies.ini") ? "written"
                                                                                : "missing");
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "\\[running: quality 80, delay state made, archive library written\\]\n"
      "\\[returned 0, cookie file written\\]\n"
      "\\[end: delay state freed, cookie \"\"\\]");
}

} // namespace
