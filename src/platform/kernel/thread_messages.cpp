#include "platform/kernel/thread_messages.h"

#include "platform/kernel/last_error.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<MSG> messages;
  const ThreadEventPump* pump = nullptr;
};

struct QueueRegistry {
  std::mutex mutex;
  std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

// Never destroyed: threads that are still running while the process ends may post or exit.
QueueRegistry& Registry() {
  static auto* const registry = new QueueRegistry;
  return *registry;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
  QueueRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.queues.find(threadId);
  return found != registry.queues.end() ? found->second : nullptr;
}

// The calling thread's id and queue: made on first use, and the queue leaves the registry when the
// thread ends, so that posts to an ended thread fail instead of piling up.
struct ThreadIdentity {
  DWORD id;
  std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();

  ThreadIdentity() {
    static std::atomic<DWORD> lastId{0};
    id = ++lastId;
    QueueRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    registry.queues.emplace(id, queue);
  }
  ~ThreadIdentity() {
    QueueRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    registry.queues.erase(id);
  }
};

ThreadIdentity& CurrentThread() {
  thread_local ThreadIdentity identity;
  return identity;
}

DWORD TickNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool InRange(UINT number, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (number >= filterMin && number <= filterMax);
}

// The first matching message of the queue, whose lock the caller holds.
std::deque<MSG>::iterator FindMatching(ThreadQueue& queue, UINT filterMin, UINT filterMax) {
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it)
    if (InRange(it->message, filterMin, filterMax)) return it;
  return queue.messages.end();
}

} // namespace

DWORD GetCurrentThreadId() { return CurrentThread().id; }

UINT RegisterWindowMessageA(LPCSTR name) {
  constexpr UINT kFirst = 0xC000;
  constexpr UINT kLast = 0xFFFF;
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Kept to the end of the process, like the queues.
  static auto* const mutex = new std::mutex;
  static auto* const numbers = new std::map<std::string, UINT>;
  const std::lock_guard lock(*mutex);
  if (const auto found = numbers->find(name); found != numbers->end()) return found->second;
  const UINT number = kFirst + static_cast<UINT>(numbers->size());
  if (number > kLast) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  numbers->emplace(name, number);
  return number;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<ThreadQueue> queue = FindQueue(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  const ThreadEventPump* pump = nullptr;
  {
    const std::lock_guard lock(queue->mutex);
    queue->messages.push_back(MSG{nullptr, message, wParam, lParam, TickNow(), {}});
    pump = queue->pump;
  }
  queue->posted.notify_all();
  if (pump != nullptr) pump->wake();
  return TRUE;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removal) {
  if (message == nullptr || window != nullptr) return FALSE;
  ThreadQueue& queue = *CurrentThread().queue;
  const std::lock_guard lock(queue.mutex);
  const auto found = FindMatching(queue, filterMin, filterMax);
  if (found == queue.messages.end()) return FALSE;
  *message = *found;
  if ((removal & PM_REMOVE) != 0) queue.messages.erase(found);
  return TRUE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
  if (message == nullptr || window != nullptr) return -1;
  ThreadQueue& queue = *CurrentThread().queue;
  std::unique_lock lock(queue.mutex);
  for (;;) {
    const auto found = FindMatching(queue, filterMin, filterMax);
    if (found != queue.messages.end()) {
      *message = *found;
      queue.messages.erase(found);
      return message->message == WM_QUIT ? FALSE : TRUE;
    }
    if (const ThreadEventPump* pump = queue.pump) {
      // The pump may run handlers that post to this very queue, so the lock is not held over it;
      // a post that comes in between wakes the pump, which then returns at once.
      lock.unlock();
      pump->handleEventsOrWait();
      lock.lock();
    } else {
      queue.posted.wait(lock);
    }
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LONG DispatchMessageA(const MSG*) { return 0; }

void SetThreadEventPump(const ThreadEventPump* pump) {
  ThreadQueue& queue = *CurrentThread().queue;
  const std::lock_guard lock(queue.mutex);
  queue.pump = pump;
}
