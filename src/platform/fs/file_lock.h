#pragma once
// An exclusive lock that programs take in turns through a lock file that stays in place: an flock,
// which every process respects, on this machine and through file systems that pass locks on to
// others. A program gives up its lock however it ends. Waiting for one is always bounded.

#include "platform/kernel/text_types.h"

#include <chrono>

class StopSignal;

enum class FileLockState {
  Held,       // this object holds the lock
  Busy,       // another holder kept it for the whole wait
  Unavailable // the lock file cannot be opened, or its file system takes no locks
};

// The lock, held while the object lives.
class FileLock {
public:
  // Opens the lock file, creating it when missing (mode 0600 on drive C:), and tries for the lock
  // in short steps until it is had or the wait has passed.
  FileLock(const Text& lockFile, std::chrono::milliseconds wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  [[nodiscard]] FileLockState State() const { return state_; }

private:
  int descriptor_ = -1;
  FileLockState state_ = FileLockState::Unavailable;
};

enum class LockWait {
  Held,    // the lock is the descriptor's
  Busy,    // another holder kept it until the deadline
  Refused, // the file system takes no such lock
  Stopped  // the thread was asked to stop meanwhile
};

// Tries for an exclusive flock on the open descriptor every step, until it is had, the deadline
// has passed, or, with a stop signal, the thread is asked to stop. Never blocks in the lock
// itself: the holder may be a program that is stopped or hung.
LockWait WaitForExclusiveLock(int descriptor, std::chrono::steady_clock::time_point deadline,
                              StopSignal* stop, std::chrono::milliseconds step);
