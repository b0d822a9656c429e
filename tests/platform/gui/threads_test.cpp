// Workers and the GUI thread together, in the ways the program's flows use them: workers write
// controls and wait on message boxes while the GUI thread sits in its loop or in a delay, workers
// pause with DelayWithEvents, and the program ends while workers are still calling in.

#include "platform/gui/threads.h"

#include "platform/gui/dialogs.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/thread_stop.h"
#include "support/modal_answer.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using test_window::kName;
using testing_support::AnswerNextModal;
using testing_support::WaitUntil;

constexpr ControlRef kEdit{kName, "edit"};
constexpr ControlRef kList{kName, "list"};

void CloseTestWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == kName && widget->isVisible()) widget->close();
}

class WorkerThreads : public testing::Test {
protected:
  void SetUp() override {
    RuntimeStartup();
    ASSERT_TRUE(LoadWindow(test_window::Definition(), false));
  }
  void TearDown() override {
    CloseTestWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// The download loop waits in steps of 80 ms on the GUI thread while a lookup worker fills the
// window; every write of the worker is served inside those waits.
TEST_F(WorkerThreads, WritesAreServedWhileTheGuiThreadDelays) {
  std::atomic<bool> finished = false;
  std::thread worker([&] {
    for (int i = 0; i < 10; ++i) {
      const Text text = "第"_gbk + std::to_string(i) + "行"_gbk;
      SetControlProperty(kEdit, property::kText, text);
      ListSetCell(kList, ListAppendRow(kList, text), 2, GetControlText(kEdit, property::kText));
    }
    finished = true;
  });
  for (int turn = 0; turn < 100 && !finished; ++turn) DelayWithEvents(80);
  worker.join();
  ASSERT_TRUE(finished);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ListGetCell(kList, i, 2), "第"_gbk + std::to_string(i) + "行"_gbk) << i;
}

// The QR worker polls with a delay between requests and writes the window between delays; its
// delays wait their time on the worker and leave the GUI thread free.
TEST_F(WorkerThreads, AWorkerDelaysOnItsOwnThread) {
  std::atomic<bool> finished = false;
  std::atomic<qint64> waited = 0;
  std::thread worker([&] {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i) {
      DelayWithEvents(20);
      SetControlProperty(kEdit, property::kText, Text(std::to_string(i)));
    }
    waited = clock.elapsed();
    finished = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_GE(waited.load(), 5 * 20 - 1);
  EXPECT_EQ(GetControlText(kEdit, property::kText), "4");
}

// A worker's message box ("登陆成功！") opens while the GUI thread is inside a delay of the
// download loop; the worker gets its answer and the delay goes on afterwards.
TEST_F(WorkerThreads, AWorkersMessageBoxOpensInsideADelay) {
  std::atomic<int> result = 99;
  AnswerNextModal(
      [](QWidget* box) { QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton); });
  std::thread worker([&] {
    result = ShowMessageDialog(
        {.title = "提示 :"_gbk, .message = "登陆成功！"_gbk, .buttons = {"确定"_gbk}});
  });
  for (int turn = 0; turn < 100 && result == 99; ++turn) DelayWithEvents(80);
  worker.join();
  EXPECT_EQ(result.load(), 1);
}

// Workers are stopped cooperatively: each is asked, sees the request in its waits and checks, and
// from then on its window calls change nothing.

std::atomic<bool> stopSeen = false;
std::atomic<bool> laterCallsHadNoEffect = false;

void WaitThenWriteWorker(std::intptr_t) {
  // Far longer than any test runs: only the stop ends it.
  DelayWithEvents(10 * 60 * 1000);
  stopSeen = CurrentThreadStopRequested();
  SetControlProperty(kEdit, property::kText, "stopped worker"_gbk);
  const int answer = ShowMessageDialog({.title = "提示 :"_gbk, .message = "不该出现"_gbk});
  laterCallsHadNoEffect = answer == 0 && GetControlText(kEdit, property::kText).empty() &&
                          !StartThread([](std::intptr_t) {});
}

TEST_F(WorkerThreads, AStoppedWorkerLeavesItsWaitAndChangesNothingMore) {
  stopSeen = false;
  laterCallsHadNoEffect = false;
  SetControlProperty(kEdit, property::kText, "before"_gbk);
  ThreadHandle handle = 0;
  ASSERT_TRUE(StartThread(WaitThenWriteWorker, 0, &handle));
  EXPECT_TRUE(RequestThreadStop(handle));
  StopAllThreads();
  EXPECT_TRUE(stopSeen);
  EXPECT_TRUE(laterCallsHadNoEffect);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(GetControlText(kEdit, property::kText), "before"_gbk);
  // The worker has ended: its handle names no worker any more.
  EXPECT_FALSE(RequestThreadStop(handle));
  EXPECT_FALSE(RequestThreadStop(0));
}

// StopAllThreads runs on the GUI thread, which therefore serves no window calls while it waits:
// workers in the middle of one are released, and it returns once every worker has ended, also
// the workers that others started just before.
std::atomic<int> workersEnded = 0;

void BusyWriter(std::intptr_t startsAnother) {
  if (startsAnother != 0) StartThread(BusyWriter, 0);
  while (!CurrentThreadStopRequested()) SetControlProperty(kEdit, property::kText, "busy"_gbk);
  ++workersEnded;
}

TEST_F(WorkerThreads, StopAllReturnsOnceEveryWorkerHasEnded) {
  workersEnded = 0;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(StartThread(BusyWriter, 1));
  EXPECT_TRUE(WaitUntil([] { return GetControlText(kEdit, property::kText) == "busy"; }));
  StopAllThreads();
  const int ended = workersEnded;
  EXPECT_GE(ended, 3);
  EXPECT_LE(ended, 6);
  // Nothing still runs that could end later.
  QTest::qWait(20);
  EXPECT_EQ(workersEnded.load(), ended);
}

// The rest end the program's message loop, which stays ended for the process, so each runs in a
// child process and reports there.

void ReportWorkerAfterTheLoop(std::atomic<int>* calls, std::atomic<bool>* sawEmpty) {
  RunMessageLoop();
  const int before = calls->load();
  EXPECT_TRUE(WaitUntil([&] { return calls->load() > before + 100 && sawEmpty->load(); }));
  std::fprintf(stderr, "[worker %s]\n",
               calls->load() > before + 100 && *sawEmpty ? "goes on" : "is stuck");
  std::_Exit(0);
}

TEST(ProgramEnd, WorkersStillCallingInGetEmptyValuesAndNeverWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RuntimeStartup();
        LoadWindow(test_window::Definition(), false);
        static std::atomic<int> calls = 0;
        static std::atomic<bool> sawEmpty = false;
        StartThread([](std::intptr_t) {
          for (;;) {
            SetControlProperty(kEdit, property::kText, "worker"_gbk);
            if (GetControlText(kEdit, property::kText).empty()) sawEmpty = true;
            ++calls;
          }
        });
        QTimer::singleShot(50, CloseTestWindow);
        ReportWorkerAfterTheLoop(&calls, &sawEmpty);
      },
      testing::ExitedWithCode(0), "\\[worker goes on\\]");
}

// The download loop, as the handler of a button: it waits in steps of 80 ms on the GUI thread. The
// user closes the window during a wait, and a worker writes the window afterwards.
std::atomic<bool> lateWorkerReturned = false;

void DownloadLoop() {
  QTimer::singleShot(100, [] {
    CloseTestWindow();
    StartThread([](std::intptr_t) {
      SetControlProperty(kEdit, property::kText, "late"_gbk);
      lateWorkerReturned = true;
    });
  });
  qint64 shortest = 80;
  for (int turn = 0; turn < 20 && !lateWorkerReturned; ++turn) {
    QElapsedTimer clock;
    clock.start();
    DelayWithEvents(80);
    shortest = std::min(shortest, clock.elapsed());
  }
  std::fprintf(stderr, "[worker %s, delays %s]\n", lateWorkerReturned ? "released" : "stuck",
               shortest >= 79 ? "kept" : "cut short");
}

// The loop's waits keep their length rather than spinning, and the worker is answered rather than
// left waiting for a message loop that no longer runs.
TEST(ProgramEnd, ClosingTheWindowDuringAGuiDelayKeepsDelaysAndReleasesWorkers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RuntimeStartup();
        WindowDefinition window = test_window::Definition();
        window.bindings.push_back({"button", ControlEvent::Clicked, DownloadLoop});
        LoadWindow(window, false);
        QTimer::singleShot(0, [] {
          QWidget* button = nullptr;
          for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == kName) button = widget->findChild<QWidget*>("button");
          // The window is closed and deleted while the click's handler runs.
          QTest::mouseClick(button, Qt::LeftButton);
        });
        RunMessageLoop();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "\\[worker released, delays kept\\]");
}

} // namespace
