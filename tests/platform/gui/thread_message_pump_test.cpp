// On the GUI thread, a wait for a thread message keeps the window events flowing, and a message
// posted from another thread ends the wait.

#include "platform/gui/window_runtime.h"
#include "platform/kernel/thread_messages.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <thread>

namespace {

constexpr UINT kFromTimer = 0x410;
constexpr UINT kFromWorker = 0x411;
constexpr UINT kGaveUp = 0x412;

class GuiThreadMessages : public testing::Test {
protected:
  void SetUp() override {
    RuntimeStartup();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Should a wake-up be lost, the wait still ends, and the test says so.
    giveUp_.setSingleShot(true);
    QObject::connect(&giveUp_, &QTimer::timeout,
                     [self = GetCurrentThreadId()] { PostThreadMessageA(self, kGaveUp, 0, 0); });
    giveUp_.start(std::chrono::seconds(20));
  }

  QTimer giveUp_;
};

TEST_F(GuiThreadMessages, TimersFireWhileTheThreadWaits) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) PostThreadMessageA(GetCurrentThreadId(), kFromTimer, ticks, 0);
  });
  timer.start(10);
  MSG message;
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, kFromTimer);
  EXPECT_EQ(ticks, 3);
}

TEST_F(GuiThreadMessages, APostFromAWorkerEndsTheWait) {
  const DWORD guiThread = GetCurrentThreadId();
  std::thread worker([guiThread] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostThreadMessageA(guiThread, kFromWorker, 0, 0);
  });
  MSG message;
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  worker.join();
  EXPECT_EQ(message.message, kFromWorker);
}

} // namespace
