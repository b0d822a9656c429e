// The stop request a worker carries: asked for from another thread, seen by the worker's waits
// and by the work it runs only while no stop has been asked for.

#include "platform/kernel/thread_stop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(StopSignal, EndsAWaitWhenAskedFromAnotherThread) {
  auto signal = std::make_shared<StopSignal>();
  EXPECT_FALSE(signal->WaitFor(1ms));
  std::atomic<bool> waiting = false;
  std::atomic<bool> seen = false;
  std::thread worker([&] {
    SetCurrentStopSignal(signal);
    EXPECT_FALSE(CurrentThreadStopRequested());
    waiting = true;
    // Far longer than any test runs: only the request ends it.
    seen = signal->WaitFor(10min) && CurrentThreadStopRequested();
  });
  while (!waiting) std::this_thread::yield();
  signal->Request();
  worker.join();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(signal->WaitFor(0ms));
}

TEST(StopSignal, RunsWorkOnlyUntilTheStopIsAskedFor) {
  std::thread([] {
    auto signal = std::make_shared<StopSignal>();
    SetCurrentStopSignal(signal);
    int runs = 0;
    EXPECT_TRUE(RunUnlessCurrentThreadStopped([&] { ++runs; }));
    signal->Request();
    EXPECT_FALSE(RunUnlessCurrentThreadStopped([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
  }).join();
}

TEST(StopSignal, AThreadWithoutASignalIsNeverStopped) {
  std::thread([] {
    EXPECT_EQ(CurrentStopSignal(), nullptr);
    EXPECT_FALSE(CurrentThreadStopRequested());
    int runs = 0;
    EXPECT_TRUE(RunUnlessCurrentThreadStopped([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
  }).join();
}

// The one who asks waits for work that has begun, so afterwards it is done or never runs.
TEST(StopSignal, AskingWaitsForWorkThatHasBegun) {
  auto signal = std::make_shared<StopSignal>();
  std::atomic<bool> begun = false;
  std::atomic<bool> finished = false;
  std::thread worker([&] {
    signal->RunUnlessRequested([&] {
      begun = true;
      std::this_thread::sleep_for(50ms);
      finished = true;
    });
  });
  while (!begun) std::this_thread::yield();
  signal->Request();
  EXPECT_TRUE(finished);
  worker.join();
}

} // namespace
