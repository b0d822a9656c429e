/*
 * Keeps each StopSignal's flag under its mutex, with a condition variable that wakes WaitFor when
 * Request sets the flag. The per-thread signal is a thread_local shared_ptr, so each thread sees
 * only the signal that was set on it. The signal stays alive for as long as the thread or its
 * starter holds it.
 */
#include "platform/kernel/thread_stop.h"

#include <utility>

namespace {

thread_local std::shared_ptr<StopSignal> currentSignal;

} // namespace

void StopSignal::Request() {
  std::lock_guard lock(mutex_);
  requested_ = true;
  changed_.notify_all();
}

bool StopSignal::Requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

bool StopSignal::WaitFor(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wake-ups, and it also covers a request made before the wait
  // began, which then returns true at once.
  return changed_.wait_for(lock, time, [this] { return requested_; });
}

bool StopSignal::RunUnlessRequested(const std::function<void()>& work) {
  std::lock_guard lock(mutex_);
  if (requested_) return false;
  work();
  return true;
}

void SetCurrentStopSignal(std::shared_ptr<StopSignal> signal) { currentSignal = std::move(signal); }

std::shared_ptr<StopSignal> CurrentStopSignal() { return currentSignal; }

bool CurrentThreadStopRequested() { return currentSignal != nullptr && currentSignal->Requested(); }

bool RunUnlessCurrentThreadStopped(const std::function<void()>& work) {
  if (currentSignal == nullptr) {
    work();
    return true;
  }
  return currentSignal->RunUnlessRequested(work);
}
