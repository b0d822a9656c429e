// Thread message queues and the kernel's thread functions, at the edges of their contracts.

#include "platform/kernel/last_error.h"
#include "platform/kernel/thread_functions.h"
#include "platform/kernel/thread_messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Takes out whatever an earlier test left in the calling thread's queue.
void EmptyQueue() {
  MSG message;
  // PM_REMOVE takes out one message per call, and the loop ends once PeekMessageA finds the queue
  // empty.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(ThreadMessages, ComeOutInTheOrderTheyWerePostedWithTheirValues) {
  EmptyQueue();
  const DWORD self = GetCurrentThreadId();
  ASSERT_NE(self, 0u);
  EXPECT_EQ(GetCurrentThreadId(), self);
  // WM_QUIT is queued behind 0x401, so it must come out second.
  ASSERT_TRUE(PostThreadMessageA(self, 0x401, 7, -8));
  ASSERT_TRUE(PostThreadMessageA(self, WM_QUIT, 3, 0));

  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, 0x401u) << "looking leaves the message in";
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, 0x401u);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.lParam, -8);
  EXPECT_EQ(message.hwnd, nullptr);
  // GetMessageA returns FALSE for WM_QUIT but still fills the record, so its wParam can be read.
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE) << "WM_QUIT";
  EXPECT_EQ(message.wParam, 3u);

  message.message = 99;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, 99u) << "an empty queue leaves the record as it was";
}

TEST(ThreadMessages, AFilterTakesTheFirstMessageInItsRange) {
  EmptyQueue();
  const DWORD self = GetCurrentThreadId();
  PostThreadMessageA(self, 0x401, 1, 0);
  PostThreadMessageA(self, 0x500, 2, 0);
  MSG message;
  // The filter passes over 0x401 and takes 0x500, leaving 0x401 queued as the next message out.
  ASSERT_EQ(GetMessageA(&message, nullptr, 0x500, 0x5FF), TRUE);
  EXPECT_EQ(message.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1u);
  // A null record is an error, reported as -1 rather than FALSE.
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST(ThreadMessages, AWaitingThreadWakesForAPostFromAnother) {
  std::promise<DWORD> started;
  std::future<DWORD> waiter = started.get_future();
  std::atomic<UINT> received = 0;
  // The thread hands out its id before its first GetMessageA, so the posts may arrive before it
  // waits; they must be kept until it does. Its loop ends on WM_QUIT.
  std::thread thread([&] {
    started.set_value(GetCurrentThreadId());
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) == TRUE) received = message.message;
  });
  const DWORD id = waiter.get();
  EXPECT_TRUE(PostThreadMessageA(id, 0x402, 0, 0));
  EXPECT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
  thread.join();
  EXPECT_EQ(received, 0x402u);

  SetLastError(0);
  // A post to a thread that no longer exists fails with ERROR_INVALID_THREAD_ID, and id 0 is
  // refused as well.
  EXPECT_FALSE(PostThreadMessageA(id, 0x402, 0, 0)) << "the thread has ended";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  EXPECT_FALSE(PostThreadMessageA(0, 0x402, 0, 0));
}

TEST(ThreadMessages, ARegisteredNameKeepsItsNumber) {
  const UINT first = RegisterWindowMessageA("orvane test message");
  // Registered numbers start at 0xC000. The same name gives back the same number, a different name
  // gives a different one, and an empty or null name gives 0.
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("orvane test message"), first);
  const UINT other = RegisterWindowMessageA("orvane other test message");
  EXPECT_GE(other, 0xC000u);
  EXPECT_NE(other, first);
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

// Runs on the new thread and posts its own id to the starter's queue, so the starter can compare
// it with the id CreateThread reported.
DWORD PostBackToStarter(LPVOID parameter) {
  const auto* starter = static_cast<const DWORD*>(parameter);
  PostThreadMessageA(*starter, 0x403, GetCurrentThreadId(), 0);
  return 0;
}

TEST(ThreadFunctions, AStartedThreadRunsWithTheIdItWasGiven) {
  EmptyQueue();
  const DWORD self = GetCurrentThreadId();
  DWORD id = 0;
  // self is read before the thread posts, and the test waits for that post, so the pointer stays
  // valid. The const_cast only fits the LPVOID parameter.
  const HANDLE thread =
      CreateThread(nullptr, 0, PostBackToStarter, const_cast<DWORD*>(&self), 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, self);
  MSG message;
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, 0x403u);
  EXPECT_EQ(message.wParam, id);

  EXPECT_TRUE(CloseHandle(thread));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(thread)) << "closed twice";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A null start routine makes CreateThread return a null handle.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

} // namespace
