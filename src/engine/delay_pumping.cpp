#include "engine/delay_pumping.h"

#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/thread_functions.h"
#include "platform/kernel/thread_messages.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Kept to the end of the process: a worker may still be waiting while it ends.
const Text& DelayMessageName() {
  static const Text* const name = new Text("我是延迟我怕谁?"_gbk);
  return *name;
}

// The serials of the delays running on this thread, the innermost last.
thread_local std::vector<std::uintptr_t> runningDelays;

bool IsCloseOrQuit(UINT message) { return message == WM_CLOSE || message == WM_QUIT; }

bool IsRunningHere(std::uintptr_t serial) {
  return std::find(runningDelays.begin(), runningDelays.end(), serial) != runningDelays.end();
}

} // namespace

void DelayPumping(std::int32_t milliseconds) {
  static std::atomic<std::uintptr_t> lastSerial{0};
  MSG message{};
  const DelayRecord own{
      milliseconds, static_cast<std::int32_t>(GetCurrentThreadId()),
      static_cast<std::int32_t>(RegisterWindowMessageA(DelayMessageName().c_str()))};
  {
    // Delays on other threads write the same record at the same time.
    static std::mutex sharedRecordLock;
    const std::lock_guard lock(sharedRecordLock);
    *DelayState = own;
  }

  // The timer's copy comes from this call's own values, never from the shared record, which
  // another thread's delay may have overwritten meanwhile.
  auto order = std::make_unique<DelayTimerOrder>(DelayTimerOrder{own, ++lastSerial});
  const DWORD self = static_cast<DWORD>(own.ThreadId);
  const UINT delayMessage = static_cast<UINT>(own.MessageId);
  const std::uintptr_t serial = order->serial;
  const HANDLE timer = CreateThread(nullptr, 0, DelayTimerThread, order.get(), 0, nullptr);
  if (timer == nullptr) {
    // Without a timer nothing would end the wait; it still lasts its time.
    Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
    return;
  }
  order.release();
  CloseHandle(timer);

  runningDelays.push_back(serial);
  std::vector<std::uintptr_t> outerDelaysDue;
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && IsCloseOrQuit(message.message)) break;
    GetMessageA(&message, nullptr, 0, 0);
    if (message.message == delayMessage) {
      if (message.wParam == serial) break;
      // A delay that ended early leaves its message behind; that one is dropped.
      if (IsRunningHere(message.wParam)) outerDelaysDue.push_back(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    if (IsCloseOrQuit(message.message)) {
      PostThreadMessageA(self, message.message, 0, 0);
      break;
    }
  }
  runningDelays.erase(std::find(runningDelays.begin(), runningDelays.end(), serial));
  for (const std::uintptr_t due : outerDelaysDue) PostThreadMessageA(self, delayMessage, due, 0);
}

DWORD DelayTimerThread(LPVOID parameter) {
  const std::unique_ptr<DelayTimerOrder> order(static_cast<DelayTimerOrder*>(parameter));
  DelayTimerWork(*order);
  return 0;
}

void DelayTimerWork(const DelayTimerOrder& order) {
  Sleep(static_cast<DWORD>(std::max(order.record.Milliseconds, 0)));
  PostThreadMessageA(static_cast<DWORD>(order.record.ThreadId),
                     static_cast<UINT>(order.record.MessageId), order.serial, 0);
}
