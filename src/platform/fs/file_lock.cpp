#include "platform/fs/file_lock.h"

#include "platform/fs/path_mapping.h"
#include "platform/kernel/thread_stop.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kStep(10);

} // namespace

FileLock::FileLock(const Text& lockFile, std::chrono::milliseconds wait) {
  const auto path = MapWindowsPath(lockFile);
  if (!path) return;
  // Read and write: file systems that pass the lock on to other machines lock only files open for
  // writing. Close-on-exec: a program started later must not keep the lock alive after this one
  // ends. Not through a link, and never waiting in the open itself (a named pipe).
  descriptor_ = ::open(path->posix.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                       path->inPrivateData ? 0600 : 0666);
  struct stat status {};
  if (descriptor_ < 0 || fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return;
  switch (
      WaitForExclusiveLock(descriptor_, std::chrono::steady_clock::now() + wait, nullptr, kStep)) {
  case LockWait::Held:
    state_ = FileLockState::Held;
    break;
  case LockWait::Busy:
    state_ = FileLockState::Busy;
    break;
  case LockWait::Refused:
  case LockWait::Stopped:
    break;
  }
}

FileLock::~FileLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

LockWait WaitForExclusiveLock(int descriptor, std::chrono::steady_clock::time_point deadline,
                              StopSignal* stop, std::chrono::milliseconds step) {
  for (;;) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return LockWait::Held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockWait::Refused;
    if (std::chrono::steady_clock::now() >= deadline) return LockWait::Busy;
    if (stop == nullptr) std::this_thread::sleep_for(step);
    else if (stop->WaitFor(step)) return LockWait::Stopped;
  }
}
