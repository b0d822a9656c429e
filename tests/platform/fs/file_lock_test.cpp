/*
 * Tests FileLock, an exclusive lock on a file named by a drive-C path, taken with a wait limit and
 * reporting Held, Busy or Unavailable. Other processes are made with fork.
 * LockableByAnotherProcess tries a non-blocking flock, and Holder keeps a flock for a set time and
 * says through a pipe that it has the lock. The checks cover exclusion across processes and within
 * one, the bound on the wait, the 0600 mode of the lock file, and paths where no plain lock file
 * can be opened.
 */
#include "platform/fs/file_lock.h"

#include "file_test_support.h"
#include "platform/fs/path_mapping.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether another process could lock the file without waiting.
bool LockableByAnotherProcess(const fs::path& file) {
  // The child opens the file itself, so its flock is its own and conflicts with a lock held
  // elsewhere.
  const pid_t child = fork();
  if (child == 0) {
    const int descriptor = open(file.c_str(), O_RDWR | O_CLOEXEC);
    // _exit skips the cleanup copied from the parent. Exit code 0 means the lock was free.
    _exit(descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  // A failed fork or wait, or a child killed by a signal, counts as not lockable.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Another process that holds the lock on the file, for the given time or until it is ended.
class Holder {
public:
  Holder(const fs::path& file, std::chrono::milliseconds holdFor) {
    int ready[2];
    // Without a pipe the constructor returns early, leaving id_ at -1, so Held is false and the
    // destructor does nothing.
    if (pipe(ready) != 0) return;
    id_ = fork();
    if (id_ == 0) {
      const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      // LOCK_EX without LOCK_NB: the child blocks until it has the lock, then reports 'y', or 'n'
      // on failure.
      const char held = descriptor >= 0 && flock(descriptor, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &held, 1);
      // Holds the lock by sleeping. The lock goes with the process, so the destructor's SIGKILL
      // ends a long hold early.
      usleep(static_cast<useconds_t>(holdFor.count() * 1000));
      _exit(0);
    }
    char held = 'n';
    // Blocks until the child reports, so when the constructor returns the lock is already taken.
    held_ = id_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~Holder() {
    if (id_ <= 0) return;
    kill(id_, SIGKILL);
    waitpid(id_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool Held() const { return held_; }

private:
  pid_t id_ = -1;
  bool held_ = false;
};

TEST(FileLock, KeepsOtherProcessesOutWhileItLivesAndMakesAPrivateLockFile) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.dataDir() / "store.lock";
  {
    // C:/store.lock maps to store.lock in the sandbox's data folder, which is the file probed
    // below.
    const FileLock lock("C:/store.lock", 0ms);
    EXPECT_EQ(lock.State(), FileLockState::Held);
    EXPECT_FALSE(LockableByAnotherProcess(file));
    // Another taker in this same program waits its turn too.
    EXPECT_EQ(FileLock("C:/store.lock", 50ms).State(), FileLockState::Busy);
  }
  // The lock was given up when the FileLock was destroyed at the end of the block.
  EXPECT_TRUE(LockableByAnotherProcess(file));
  EXPECT_EQ(fs_test::ModeOf(file), 0600);
}

TEST(FileLock, WaitsForAnotherProcessOnlyUpToTheWait) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.dataDir() / "store.lock";
  {
    const Holder forever(file, 600s);
    ASSERT_TRUE(forever.Held());
    const auto start = std::chrono::steady_clock::now();
    // The holder keeps the lock for 600 s, yet the 300 ms wait ends as Busy well within 10 s.
    EXPECT_EQ(FileLock("C:/store.lock", 300ms).State(), FileLockState::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  }
  // A holder that gives the lock up within the wait, by ending.
  const Holder briefly(file, 200ms);
  ASSERT_TRUE(briefly.Held());
  // The holder exits after about 200 ms, so a wait of up to 60 s ends early with the lock held.
  EXPECT_EQ(FileLock("C:/store.lock", 60s).State(), FileLockState::Held);
}

TEST(FileLock, IsUnavailableWhereNoLockFileCanBeOpened) {
  testing_support::Sandbox sandbox;
  fs::create_directories(sandbox.dataDir() / "folder.lock");
  fs::create_symlink(sandbox.root() / "elsewhere", sandbox.dataDir() / "link.lock");
  ASSERT_EQ(mkfifo((sandbox.dataDir() / "pipe.lock").c_str(), 0600), 0);
  // None of these leads to a plain file that can be opened: a folder, a link to nothing, a FIFO, a
  // file in a missing folder, and an escape from drive C.
  const char* const unavailable[] = {"C:/folder.lock", "C:/link.lock", "C:/pipe.lock",
                                     "C:/missing/store.lock", "C:/../store.lock"};
  for (const char* path : unavailable)
    EXPECT_EQ(FileLock(path, 0ms).State(), FileLockState::Unavailable) << path;
  // The dangling link is not followed, so its target is never created.
  EXPECT_FALSE(fs::exists(sandbox.root() / "elsewhere"));
}

} // namespace
