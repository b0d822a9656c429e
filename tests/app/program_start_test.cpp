#include "app/app_state.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "app_window_test.h"
#include "engine/delay_state.h"
#include "platform/gui/threads.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/thread_stop.h"
#include "support/modal_answer.h"
#include "support/service_double.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

std::atomic<bool> workerRunning = false;

// Runs after the program's end routine, which the runtime registered after it.
void ReportEndState() {
  std::fprintf(stderr, "[end: delay state %s, cookie \"%s\", worker %s]\n",
               DelayState == nullptr ? "freed" : "kept",
               Globals().Get(AppText::SessionCookie).c_str(),
               workerRunning ? "still running" : "ended");
}

// A worker that runs until it is asked to stop, and takes its time to end then.
void UntilStopped(std::intptr_t) {
  workerRunning = true;
  while (!CurrentThreadStopRequested()) DelayWithEvents(1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  workerRunning = false;
}

// The account query of the start waits for an answer that never comes, and a second worker runs
// until it is stopped: the program still returns, and both have ended before the end routine.
TEST(ProgramStart, RunsUntilTheWindowClosesThenTheEndRoutine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::Sandbox sandbox;
  auto& service = testing_support::ServiceDouble::Shared();
  service.Reset();
  service.SetFault(testing_support::ServiceHost::Api, "/x/space/myinfo",
                   testing_support::ServiceFault::NoAnswer);
  EXPECT_EXIT(
      {
        RuntimeStartup();
        std::atexit(ReportEndState);
        StartThread(UntilStopped);
        QTimer::singleShot(100, [&sandbox] {
          testing_support::WaitUntil([] {
            return !testing_support::ServiceDouble::Shared()
                        .Requests(testing_support::ServiceHost::Api)
                        .empty();
          });
          std::fprintf(stderr,
                       "[running: quality %s, delay state %s, archive library %s, account query "
                       "sent]\n",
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
      "\\[running: quality 80, delay state made, archive library written, account query "
      "sent\\]\n"
      "\\[returned 0, cookie file written\\]\n"
      "\\[end: delay state freed, cookie \"\", worker ended\\]");
}

} // namespace
