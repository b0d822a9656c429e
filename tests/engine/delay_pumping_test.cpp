// DelayPumping on the GUI thread under offscreen Qt, and on a worker: the wait lasts its time
// while events and messages are handled, and WM_CLOSE / WM_QUIT reach the thread's own loop.

#include "engine/delay_pumping.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/thread_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <chrono>
#include <future>
#include <latch>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

milliseconds TimeDelay(std::int32_t ms) {
  const auto start = Clock::now();
  DelayPumping(ms);
  return Since(start);
}

void EmptyQueue() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// The message at the head of the calling thread's queue, left there.
MSG Head() {
  MSG message{};
  message.message = 0xFFFF;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  return message;
}

class Delay : public testing::Test {
protected:
  void SetUp() override {
    RuntimeStartup();
    CreateDelayState();
    EmptyQueue();
  }
  void TearDown() override {
    EmptyQueue();
    FreeDelayState();
  }
};

// A 20 ms timer over a 300 ms wait can tick about fifteen times, so at least three leaves room for
// a slow machine. The queued lambda runs only if the delay pumps Qt's event loop. A MessageId of
// 0xC000 or more lies in the range Windows gives registered messages.
TEST_F(Delay, TimersAndPostedEventsAreHandledDuringTheWait) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  bool posted = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
  EXPECT_GE(TimeDelay(300), milliseconds(300));
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(posted);
  EXPECT_EQ(DelayState->Milliseconds, 300);
  EXPECT_EQ(static_cast<DWORD>(DelayState->ThreadId), GetCurrentThreadId());
  EXPECT_GE(DelayState->MessageId, 0xC000);
}

// Each of WM_QUIT and WM_CLOSE, posted with 5 and 6, must end a 10 s delay well within 5 s and
// stay at the head with its values unchanged.
TEST_F(Delay, ACloseOrQuitAtTheHeadEndsTheDelayAtOnceAndStaysQueued) {
  for (const UINT message : {WM_QUIT, WM_CLOSE}) {
    SCOPED_TRACE(message);
    PostThreadMessageA(GetCurrentThreadId(), message, 5, 6);
    EXPECT_LT(TimeDelay(10'000), milliseconds(5'000));
    const MSG head = Head();
    EXPECT_EQ(head.message, message);
    EXPECT_EQ(head.wParam, 5u);
    EXPECT_EQ(head.lParam, 6);
    EmptyQueue();
  }
}

// The quit arrives 50 ms into the wait, so the delay takes it off the queue itself. Afterwards the
// queue holds WM_QUIT again, but with wParam and lParam of 0 rather than 9 and 10.
TEST_F(Delay, ARetrievedQuitIsPostedAgainWithoutItsValues) {
  QTimer::singleShot(50, [] { PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 9, 10); });
  DelayPumping(10'000);
  const MSG head = Head();
  EXPECT_EQ(head.message, WM_QUIT);
  EXPECT_EQ(head.wParam, 0u);
  EXPECT_EQ(head.lParam, 0);
}

// The first delay ends at once on the queued WM_QUIT, but its own message is still posted about
// 100 ms later, during the 500 ms delay, which must not end early. The 200 ms check then shows
// that the message was taken off the queue.
TEST_F(Delay, TheMessageOfAnEarlierDelayDoesNotEndALaterOne) {
  PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
  DelayPumping(100); // ends at once; its timer posts in 100 ms all the same
  EmptyQueue();
  EXPECT_GE(TimeDelay(500), milliseconds(500));
  EXPECT_GE(TimeDelay(200), milliseconds(200)) << "its own message is not left queued";
}

// The inner 400 ms delay starts 10 ms into the outer 100 ms one, so the outer cannot return before
// the inner one. Once the inner delay is done, the outer one must still end rather than wait on.
TEST_F(Delay, ADelayInsideAHandlerLetsTheOuterOneEndToo) {
  milliseconds inner{0};
  QTimer::singleShot(10, [&] { inner = TimeDelay(400); });
  EXPECT_GE(TimeDelay(100), milliseconds(400));
  EXPECT_GE(inner, milliseconds(400));
}

// The worker passes its thread id through the promise, so the main thread can post it message
// 0x420 during its 300 ms wait; the wait must still last its full time.
TEST_F(Delay, AWorkerWaitsItsTimeAndHandlesItsMessages) {
  std::promise<DWORD> started;
  std::future<DWORD> worker = started.get_future();
  milliseconds waited{0};
  std::thread thread([&] {
    started.set_value(GetCurrentThreadId());
    waited = TimeDelay(300);
  });
  PostThreadMessageA(worker.get(), 0x420, 0, 0);
  thread.join();
  EXPECT_GE(waited, milliseconds(300));
}

// The latch releases both threads together for a 300 ms and a 60 ms delay, five rounds over. A
// delay not ended within 3 s is sent WM_QUIT, which ends it at once, so the joins below cannot
// hang.
TEST_F(Delay, DelaysStartedTogetherOnTwoThreadsEachEndAfterTheirOwnTime) {
  constexpr std::array<std::int32_t, 2> kLengths{300, 60};
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::latch start(kLengths.size());
    std::array<std::promise<DWORD>, kLengths.size()> threadIds;
    std::array<std::promise<Clock::time_point>, kLengths.size()> ends;
    std::array<milliseconds, kLengths.size()> waited{};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kLengths.size(); ++i) {
      threads.emplace_back([&, i] {
        threadIds[i].set_value(GetCurrentThreadId());
        start.arrive_and_wait();
        waited[i] = TimeDelay(kLengths[i]);
        ends[i].set_value(Clock::now());
      });
    }
    std::array<Clock::time_point, kLengths.size()> endedAt{};
    for (std::size_t i = 0; i < kLengths.size(); ++i) {
      const DWORD id = threadIds[i].get_future().get();
      auto ended = ends[i].get_future();
      if (ended.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        ADD_FAILURE() << "the " << kLengths[i] << " ms delay did not end";
        PostThreadMessageA(id, WM_QUIT, 0, 0);
      }
      endedAt[i] = ended.get();
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < kLengths.size(); ++i)
      EXPECT_GE(waited[i], milliseconds(kLengths[i])) << kLengths[i] << " ms delay";
    EXPECT_LT(endedAt[1], endedAt[0]) << "the short delay ends first";
  }
}

} // namespace
