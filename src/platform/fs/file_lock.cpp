#include "platform/fs/file_lock.h"

#include "platform/fs/path_mapping.h"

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
  const auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(descriptor_, LOCK_EX | LOCK_NB) == 0) {
      state_ = FileLockState::Held;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    if (std::chrono::steady_clock::now() >= end) {
      state_ = FileLockState::Busy;
      return;
    }
    std::this_thread::sleep_for(kStep);
  }
}

FileLock::~FileLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}
