#include "platform/fs/folder_placement.h"

#include "platform/fs/file_lock.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/thread_stop.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// How often a waiter tries a lock that another program holds; also how long a stop waits for it.
constexpr std::chrono::milliseconds kLockRetry{50};

bool Flush(const fs::path& path, int kind) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | kind);
  if (descriptor < 0) return false;
  const bool flushed = fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && flushed;
}

} // namespace

FolderLock::FolderLock(const Text& folder, std::chrono::milliseconds longestWait) {
  const auto target = MapWindowsPath(folder);
  if (!target) return;
  // Close-on-exec: a program started later must not keep the lock alive after this one ends.
  const int descriptor = ::open(target->posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  // Another program may hold it, perhaps one that is stopped or hung: the wait must not outlast
  // this thread's stop, nor, on a thread that no one can ask to stop, the longest wait.
  const std::shared_ptr<StopSignal> stop = CurrentStopSignal();
  const auto deadline = stop != nullptr ? std::chrono::steady_clock::time_point::max()
                                        : std::chrono::steady_clock::now() + longestWait;
  switch (WaitForExclusiveLock(descriptor, deadline, stop.get(), kLockRetry)) {
  case LockWait::Held:
    descriptor_ = descriptor;
    return;
  case LockWait::Refused:
    refused_ = true;
    break;
  case LockWait::Busy:
  case LockWait::Stopped:
    break;
  }
  ::close(descriptor);
}

FolderLock::~FolderLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool FlushFolderTree(const Text& folder) {
  const auto target = MapWindowsPath(folder);
  if (!target) return false;
  std::error_code error;
  bool flushed = true;
  for (fs::recursive_directory_iterator entry(target->posix, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::file_status status = entry->symlink_status(error);
    if (error) break;
    if (fs::is_regular_file(status)) flushed = Flush(entry->path(), 0) && flushed;
    else if (fs::is_directory(status)) flushed = Flush(entry->path(), O_DIRECTORY) && flushed;
  }
  return !error && Flush(target->posix, O_DIRECTORY) && flushed;
}

bool RenamePath(const Text& from, const Text& to) {
  const auto source = MapWindowsPath(from);
  const auto destination = MapWindowsPath(to);
  if (!source || !destination) return false;
  if (renameat2(AT_FDCWD, source->posix.c_str(), AT_FDCWD, destination->posix.c_str(),
                RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first. Callers that share the place hold a FolderLock.
  struct stat status {};
  if (lstat(destination->posix.c_str(), &status) == 0 || errno != ENOENT) return false;
  return ::rename(source->posix.c_str(), destination->posix.c_str()) == 0;
}

bool RemoveTree(const Text& path) {
  const auto target = MapWindowsPath(path);
  if (!target) return false;
  std::error_code error;
  fs::remove_all(target->posix, error);
  return !error;
}
