/*
 * Tests the folder calls used when placing a folder. FolderLock takes an exclusive lock on a
 * folder, retrying in short steps up to a limit and giving up when its thread's StopSignal is
 * requested. RenamePath moves a path only to a free name, RemoveTree deletes a tree without
 * following links, and FlushFolderTree writes every file below a folder through. Forked processes
 * probe and hold locks, and a waiting thread reports its result through a promise.
 */
#include "platform/fs/folder_placement.h"

#include "file_test_support.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/thread_stop.h"
#include "support/archive_tool.h"
#include "support/lock_holding_process.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using fs_test::NamesIn;
using testing_support::ReadTestFile;
using testing_support::WriteTestFile;

Text Windows(const fs::path& posix) { return ToWindowsPath(posix); }

// Whether another process could lock the folder without waiting.
bool LockableByAnotherProcess(const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    // The child opens the folder itself, so its flock is separate and conflicts with the
    // FolderLock's.
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    _exit(descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(FolderLock, KeepsOtherProcessesOutUntilItsHolderGivesItUpOrEnds) {
  testing_support::Sandbox sandbox;
  const fs::path folder = sandbox.root() / "place";
  fs::create_directories(folder);
  {
    // Held from construction. Destroying it at the end of the block frees the folder.
    const FolderLock lock(Windows(folder));
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(LockableByAnotherProcess(folder));
  }
  EXPECT_TRUE(LockableByAnotherProcess(folder));

  // A holder that is killed never gives it up itself.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the lock, reports through the pipe, then pauses forever, so only SIGKILL ends
  // it.
  const pid_t holder = fork();
  if (holder == 0) {
    const FolderLock lock(Windows(folder));
    const char held = lock.Held() ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    for (;;) pause();
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(LockableByAnotherProcess(folder));
  // A killed process loses its lock, so a new FolderLock gets it even though the holder never gave
  // it up.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  const FolderLock lock(Windows(folder));
  EXPECT_TRUE(lock.Held());
  close(ready[0]);
  close(ready[1]);

  // A missing folder cannot be opened, so nothing is held.
  EXPECT_FALSE(FolderLock(Windows(sandbox.root() / "missing")).Held());
}

// A waiter for a lock that another process holds tries again in short steps, so that it takes the
// lock once the holder ends, and gives up when its thread is asked to stop, however long the
// holder would keep it. A thread that cannot be asked to stop gives up after its longest wait.
TEST(FolderLock, AWaitEndsWhenTheHolderEndsTheThreadIsAskedToStopOrTheLongestWaitHasPassed) {
  // The three ways a wait ends: the holder exits and the lock is taken, the stop signal is
  // requested, or the one-second limit passes on a thread with no signal set.
  enum class End { kHolderEnds, kThreadIsAskedToStop, kLongestWaitPasses };
  const struct {
    const char* when;
    End end;
    bool held;
  } cases[] = {
      {"the holder ends", End::kHolderEnds, true},
      {"the thread is asked to stop", End::kThreadIsAskedToStop, false},
      {"a thread without a stop signal waits its longest", End::kLongestWaitPasses, false}};
  constexpr std::chrono::seconds kLongestWait{1};
  testing_support::Sandbox sandbox;
  const fs::path folder = sandbox.root() / "place";
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    testing_support::LockHoldingProcess holder(folder);
    ASSERT_TRUE(holder.Holding());
    // A fresh signal for each case. The waiter attaches it to its own thread, except in the
    // longest-wait case.
    const auto signal = std::make_shared<StopSignal>();
    // Held and MayGoOn are expected to be equal: both true once the lock is taken, and both false
    // when the wait gives up.
    std::promise<std::pair<bool, bool>> outcome; // held, may go on
    std::thread waiter([&] {
      if (c.end != End::kLongestWaitPasses) SetCurrentStopSignal(signal);
      const FolderLock lock(Windows(folder), kLongestWait);
      outcome.set_value({lock.Held(), lock.MayGoOn()});
      SetCurrentStopSignal(nullptr);
    });
    auto result = outcome.get_future();
    // No result after 300 ms shows the waiter is blocked rather than returning at once.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "it did not wait";
    // In the longest-wait case neither happens, so the wait must end by itself after one second.
    if (c.end == End::kThreadIsAskedToStop) signal->Request();
    else if (c.end == End::kHolderEnds) holder.End();
    // 5 s is well beyond the one-second limit and the short retry steps, so a waiter still blocked
    // by then missed the change.
    const bool ended = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "it went on waiting";
    // Lets a waiter that went on waiting end.
    holder.End();
    waiter.join();
    EXPECT_EQ(result.get(), std::make_pair(c.held, c.held));
  }
}

TEST(RenamePath, GivesTheNameOnlyWhenNothingHasIt) {
  testing_support::Sandbox sandbox;
  const fs::path from = sandbox.root() / "from";
  const fs::path to = sandbox.root() / "to";
  WriteTestFile(from / "file", "moved");
  // The folder moves together with its contents.
  EXPECT_TRUE(RenamePath(Windows(from), Windows(to)));
  EXPECT_EQ(ReadTestFile(to / "file"), "moved");
  EXPECT_FALSE(fs::exists(from));

  const struct {
    const char* what;
    bool folder;
  } inTheWay[] = {{"an empty folder", true}, {"a file", false}};
  // A name already taken, by an empty folder or by a file, makes the rename fail. The source keeps
  // its file, and what was there stays as it was.
  for (const auto& c : inTheWay) {
    SCOPED_TRACE(c.what);
    const fs::path taken = sandbox.root() / "taken";
    fs::remove_all(taken);
    if (c.folder) fs::create_directories(taken);
    else WriteTestFile(taken, "there first");
    EXPECT_FALSE(RenamePath(Windows(to), Windows(taken)));
    EXPECT_EQ(ReadTestFile(to / "file"), "moved");
    EXPECT_EQ(fs::is_directory(taken), c.folder);
  }
  // A missing source fails.
  EXPECT_FALSE(RenamePath(Windows(sandbox.root() / "missing"), Windows(sandbox.root() / "any")));
}

TEST(RemoveTree, RemovesFoldersFilesAndLinksButNotWhatALinkLeadsTo) {
  testing_support::Sandbox sandbox;
  const fs::path kept = sandbox.root() / "kept";
  WriteTestFile(kept / "file", "the user's");
  const fs::path tree = sandbox.root() / "tree";
  WriteTestFile(tree / "a" / "b" / "file", "x");
  // Links into kept, one inside the tree and one at the top level. Removal must delete the links,
  // not kept's file.
  fs::create_directory_symlink(kept, tree / "a" / "link");
  fs::create_directory_symlink(kept, sandbox.root() / "link");
  WriteTestFile(sandbox.root() / "file", "x");
  // A missing path counts as removed, so RemoveTree gives true for it too.
  for (const char* name : {"tree", "link", "file", "missing"})
    EXPECT_TRUE(RemoveTree(Windows(sandbox.root() / name))) << name;
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"data", "kept", "tmp"}));
  EXPECT_EQ(ReadTestFile(kept / "file"), "the user's");
}

TEST(FlushFolderTree, WritesThroughEveryFileBelowAFolder) {
  testing_support::Sandbox sandbox;
  const fs::path tree = sandbox.root() / "tree";
  WriteTestFile(tree / "a" / "file", "x");
  // A dangling link inside the tree does not make the flush fail.
  fs::create_directory_symlink(sandbox.root() / "missing", tree / "dangling");
  EXPECT_TRUE(FlushFolderTree(Windows(tree)));
  // A missing top folder does.
  EXPECT_FALSE(FlushFolderTree(Windows(sandbox.root() / "missing")));
}

} // namespace
