#pragma once
// Holds a double's answer back until the test lets it go, and tells the test when the request has
// come. Shared with the double's handler, which may outlive the test's scope.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support {

class AnswerGate {
public:
  ~AnswerGate() { Open(); }
  void Open() {
    std::lock_guard lock(mutex_);
    opened_ = true;
    changed_.notify_all();
  }
  // Called by the handler: waits until the gate is open, or ten seconds at most.
  void Pass() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return opened_; });
  }
  bool Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool opened_ = false;
};

} // namespace testing_support
