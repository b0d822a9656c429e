/*
 * Starts detached std::threads for Windows-style routines. The handles it returns are only
 * numbered keys in a locked set: a handle holds nothing of its thread, and only CloseHandle
 * removes it. CreateThread blocks until the new thread has reported its id through a promise, so
 * the caller gets the id before the routine can be relied on to be running.
 */
#include "platform/kernel/thread_functions.h"

#include "platform/kernel/last_error.h"
#include "platform/kernel/thread_messages.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace {

struct OpenHandles {
  std::mutex mutex;
  std::uintptr_t lastKey = 0;
  std::set<std::uintptr_t> keys;
};

// Never destroyed: a thread may close its handle while the process ends.
OpenHandles& Handles() {
  static auto* const handles = new OpenHandles;
  return *handles;
}

} // namespace

HANDLE CreateThread(LPVOID, std::size_t, LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD,
                    DWORD* threadId) {
  if (routine == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::promise<DWORD> started;
  std::future<DWORD> startedId = started.get_future();
  try {
    // The promise is moved into the lambda, and the lambda is mutable because set_value is not a
    // const member.
    std::thread([routine, parameter, started = std::move(started)]() mutable {
      started.set_value(GetCurrentThreadId());
      routine(parameter);
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The id is known once the thread has its queue, so a post to it right away reaches it.
  const DWORD id = startedId.get();
  if (threadId != nullptr) *threadId = id;
  OpenHandles& handles = Handles();
  const std::lock_guard lock(handles.mutex);
  // Keys start at 1, so a handle is never null, which is the failure value.
  const std::uintptr_t key = ++handles.lastKey;
  handles.keys.insert(key);
  return reinterpret_cast<HANDLE>(key);
}

BOOL CloseHandle(HANDLE handle) {
  OpenHandles& handles = Handles();
  const std::lock_guard lock(handles.mutex);
  // Checking and closing happen in one erase, so a second close of the same handle finds no key
  // and fails.
  if (handles.keys.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
