/*
 * Tests the Windows-style file calls in a POSIX sandbox, where drive-letter paths map into the
 * sandbox and paths escaping drive C or naming an unknown drive are refused. WriteBytesToFile
 * writes into a locked temporary sibling, named by a fixed prefix, a process number and a serial,
 * then renames it over the target, clearing away siblings that no writer holds. Smaller calls that
 * compare, test, remove, create and set attributes are checked on one file and one folder. Helpers
 * fork children, pause an fsync, run in another pid namespace or refuse locks to reach the states
 * tested.
 */
#include "platform/fs/file_operations.h"

#include "file_test_support.h"
#include "other_pid_namespace.h"
#include "paused_fsync.h"
#include "platform/fs/path_mapping.h"
#include "support/lock_holding_process.h"
#include "support/refused_locks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fs_test::ModeOf;
using fs_test::NamesIn;
using fs_test::ReadFile;
using fs_test::WriteFile;

// Copies the characters as bytes, without a terminating zero.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The Windows-style name of a POSIX path in the sandbox.
Text Windows(const fs::path& posix) { return ToWindowsPath(posix); }

TEST(WriteBytesToFile, CreatesOrTruncatesWithThePartsInOrder) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.root() / "out.bin";
  ASSERT_TRUE(WriteBytesToFile(Windows(file), BytesOf("a long first content")));
  EXPECT_EQ(ReadFile(file), "a long first content");
  // The parts are joined in order, an empty part adds nothing and a zero byte is kept, giving the
  // five bytes a, b, c, 0, d. The shorter content also shows that the old, longer file was
  // truncated.
  ASSERT_TRUE(WriteBytesToFile(Windows(file), BytesOf("ab"), Bytes{}, Bytes{'c', 0, 'd'}));
  EXPECT_EQ(ReadFile(file), std::string("abc\0d", 5));
  // With no parts at all, the file is left empty.
  ASSERT_TRUE(WriteBytesToFile(Windows(file)));
  EXPECT_EQ(ReadFile(file), "");
  // data and tmp belong to the sandbox, so out.bin is the only name the writes added.
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"data", "out.bin", "tmp"}))
      << "no temporary sibling is left behind";
}

TEST(WriteBytesToFile, GivesNewFilesTheirModeAndKeepsAnExistingOne) {
  testing_support::Sandbox sandbox;
  // A fixed umask makes the expected modes independent of the environment. The old mask is put
  // back at the end.
  const mode_t previousMask = umask(022);
  ASSERT_TRUE(WriteBytesToFile("C:\\cookies.ini", BytesOf("x")));
  EXPECT_EQ(ModeOf(sandbox.dataDir() / "cookies.ini"), 0600) << "private data";
  const fs::path outside = sandbox.root() / "picture.jpg";
  // A new file outside the data folder gets 0666 less the umask 022, which is 0644.
  ASSERT_TRUE(WriteBytesToFile(Windows(outside), BytesOf("x")));
  EXPECT_EQ(ModeOf(outside), 0644) << "0666 less the umask";
  // An existing file keeps its mode through a rewrite, so the new content must carry over 0640.
  fs::permissions(outside, fs::perms(0640));
  ASSERT_TRUE(WriteBytesToFile(Windows(outside), BytesOf("y")));
  EXPECT_EQ(ModeOf(outside), 0640);
  umask(previousMask);
}

TEST(WriteBytesToFile, WritesThroughALinkAndKeepsTheLink) {
  testing_support::Sandbox sandbox;
  const fs::path target = sandbox.root() / "target.txt";
  const fs::path link = sandbox.root() / "link.txt";
  WriteFile(target, "old");
  fs::create_symlink(target, link);
  // The content reaches the target and the link stays a link, rather than being replaced by a
  // plain file.
  ASSERT_TRUE(WriteBytesToFile(Windows(link), BytesOf("new")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "new");
}

TEST(WriteBytesToFile, FailsQuietlyAndTouchesNothing) {
  testing_support::Sandbox sandbox;
  const fs::path readOnly = sandbox.root() / "read-only.txt";
  WriteFile(readOnly, "kept");
  // Read-only takes every write bit (see SetFileAttrs below), so writing must fail.
  ASSERT_TRUE(SetFileAttrs(Windows(readOnly), FILE_ATTRIBUTE_READONLY));
  // Each path fails at a different step: mapping (empty path, escape from drive C, unknown drive),
  // the folder (missing, or the target is a folder), or permission. None of them may leave a
  // sibling behind or create anything.
  const struct {
    const char* name;
    Text path;
  } cases[] = {
      {"empty path", ""},
      {"escape from drive c", "C:\\..\\escape.txt"},
      {"unknown drive", "D:\\x.txt"},
      {"missing folder", Windows(sandbox.root() / "missing" / "x.txt")},
      {"a folder", Windows(sandbox.dataDir())},
      {"a read-only file", Windows(readOnly)},
  };
  for (const auto& c : cases) EXPECT_FALSE(WriteBytesToFile(c.path, BytesOf("new"))) << c.name;
  EXPECT_EQ(ReadFile(readOnly), "kept");
  // No sibling is left in the root, and nothing appeared in the data folder.
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"data", "read-only.txt", "tmp"}));
  EXPECT_TRUE(NamesIn(sandbox.dataDir()).empty());
}

bool WriteWithinFileSizeLimit(const Text& path, rlim_t maxSize, const Bytes& content) {
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limits are both set, here 4096 bytes, so writing 100000 bytes fails partway.
  const rlimit limit{maxSize, maxSize};
  setrlimit(RLIMIT_FSIZE, &limit);
  return WriteBytesToFile(path, content);
}

// A write cut short by the file-size limit must leave the old content in place. The limit is
// set in a child process so that it does not reach the rest of the tests.
TEST(WriteBytesToFileDeathTest, KeepsTheOldFileWhenTheWriteFails) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.root() / "cookies.ini";
  WriteFile(file, "old content");
  const Text path = Windows(file);
  // The child exits 0 only when WriteBytesToFile reports failure. The limit dies with the child,
  // and the file it shares with the parent is checked afterwards.
  EXPECT_EXIT(_exit(WriteWithinFileSizeLimit(path, 4096, Bytes(100000, 'x')) ? 1 : 0),
              testing::ExitedWithCode(0), "");
  // The old content survives because the partial bytes went to a sibling that was never renamed
  // over the file, and no sibling remains.
  EXPECT_EQ(ReadFile(file), "old content");
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"cookies.ini", "data", "tmp"}));
}

// A writer holds a lock on its sibling until the rename; one killed before leaves its sibling
// behind, unlocked. The next write into that folder clears away the siblings that no writer holds,
// whatever process number their names carry, never one that a writer holds, nor a file of the
// user's that merely looks like a sibling.
TEST(WriteBytesToFile, ClearsAwayOnlyTheSiblingsThatNoWriterHolds) {
  testing_support::Sandbox sandbox;
  // The number of a live process: a killed writer's number may have been given out again.
  const std::string abandoned = ".orvane-write-" + std::to_string(getpid()) + "-999";
  // The number of no process here: a writer in another pid namespace or on another machine.
  const std::string held = ".orvane-write-99999-1";
  // None of these is the prefix followed by a number, a dash and a number, so each is left as the
  // user's file.
  const std::vector<std::string> lookAlikes = {".orvane-write-99999-notes.txt",
                                               ".orvane-write-x-1",
                                               ".orvane-write-",
                                               ".orvane-write-12-",
                                               ".orvane-write--3",
                                               "other"};
  WriteFile(sandbox.root() / abandoned, "cut short");
  WriteFile(sandbox.root() / held, "being written");
  for (const auto& name : lookAlikes) WriteFile(sandbox.root() / name, "the user's");
  // Another process takes the lock on the held sibling, as a writer still at work would.
  testing_support::LockHoldingProcess writer(sandbox.root() / held);
  ASSERT_TRUE(writer.Holding());

  // A write of any file into the same folder starts the clearing.
  ASSERT_TRUE(WriteBytesToFile(Windows(sandbox.root() / "picture.jpg"), BytesOf("new")));
  EXPECT_FALSE(fs::exists(sandbox.root() / abandoned));
  EXPECT_EQ(ReadFile(sandbox.root() / held), "being written");
  for (const auto& name : lookAlikes)
    EXPECT_EQ(ReadFile(sandbox.root() / name), "the user's") << name;

  // Once the holder has ended, the next write into the folder clears that sibling too.
  writer.End();
  ASSERT_TRUE(WriteBytesToFile(Windows(sandbox.root() / "picture.jpg"), BytesOf("newer")));
  EXPECT_FALSE(fs::exists(sandbox.root() / held)) << "its writer has ended";
}

// A writer in a pid namespace of its own (a container, a sandbox) shares the folder: the number in
// its sibling's name names no process here. Caught with its file half made, it still finishes its
// write after another write into the folder has cleared away what it finds.
TEST(WriteBytesToFile, LeavesTheSiblingOfAWriterInAnotherPidNamespace) {
  testing_support::Sandbox sandbox;
  const fs::path theirs = sandbox.root() / "theirs.jpg";
  int reached[2];
  int goOn[2];
  // The writer sends on reached when it has paused at its fsync, and waits for a byte on goOn
  // before going on.
  ASSERT_EQ(pipe2(reached, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(goOn, O_CLOEXEC), 0);
  // In its own pid namespace, the writer's sibling carries its inner process number, which names
  // no process here.
  fs_test::ProcessInOtherPidNamespace writer([&] {
    // The writer stops in its next fsync, so its sibling exists and is locked while the test
    // looks.
    fs_test::PauseNextFsync(reached[1], goOn[0]);
    return WriteBytesToFile(Windows(theirs), BytesOf("their picture")) ? 0 : 1;
  });
  // Closing the parent's copies of the writer's ends lets poll and read see end of file if the
  // writer dies instead of pausing.
  close(reached[1]);
  close(goOn[0]);
  // Lets the writer go on and closes the test's ends. It is used both before skipping and after
  // the checks.
  const auto goOnAndClose = [&] {
    (void)!write(goOn[1], "g", 1);
    close(goOn[1]);
    close(reached[0]);
  };
  // WhyNot holds a reason when no separate pid namespace could be made. The writer is released
  // before the skip so it does not stay blocked.
  if (!writer.WhyNot().empty()) {
    goOnAndClose();
    GTEST_SKIP() << writer.WhyNot();
  }
  pollfd paused{reached[0], POLLIN, 0};
  char byte = 0;
  // Waits up to 20 s for the writer to reach its paused fsync.
  const bool caught = poll(&paused, 1, 20000) == 1 && read(reached[0], &byte, 1) == 1;
  EXPECT_TRUE(caught) << "the writer did not reach its write-through";
  // The inner number must name no process here. This is the case in which the clearing might
  // otherwise take the writer for dead.
  EXPECT_TRUE(kill(writer.InnerId(), 0) != 0 && errno == ESRCH);
  const std::string prefix = ".orvane-write-" + std::to_string(writer.InnerId()) + "-";
  const auto siblings = [&] {
    int count = 0;
    for (const auto& name : NamesIn(sandbox.root())) count += name.starts_with(prefix) ? 1 : 0;
    return count;
  };
  // While the writer is paused, it has exactly one sibling.
  EXPECT_EQ(siblings(), caught ? 1 : 0);

  // This write into the folder clears siblings, but the writer's must survive because its lock is
  // still held.
  ASSERT_TRUE(WriteBytesToFile(Windows(sandbox.root() / "ours.jpg"), BytesOf("our picture")));
  EXPECT_EQ(siblings(), caught ? 1 : 0) << "the writer's sibling was removed";
  goOnAndClose();
  // The writer's rename can succeed only if its sibling was left in place.
  EXPECT_EQ(writer.Wait(), 0) << "the writer's write failed";
  EXPECT_EQ(ReadFile(theirs), "their picture");
  // Afterwards no sibling of either writer is left.
  EXPECT_EQ(NamesIn(sandbox.root()),
            (std::vector<std::string>{"data", "ours.jpg", "theirs.jpg", "tmp"}));
}

// Where the file system keeps no locks, a writer goes on without one, and no sibling can be told
// abandoned: every one stays.
TEST(WriteBytesToFile, WritesWithoutALockWhereTheFileSystemKeepsNone) {
  testing_support::Sandbox sandbox;
  // Its number names no process here. Without locks, no write can tell whether a writer holds it,
  // so it must stay.
  const std::string sibling = ".orvane-write-99999-1";
  WriteFile(sandbox.root() / sibling, "perhaps being written");
  const fs::path picture = sandbox.root() / "picture.jpg";
  // Gives no value when lock refusal could not be set up, hence the skip.
  const auto written = testing_support::RunWhereLocksAreRefused(
      [&] { return WriteBytesToFile(Windows(picture), BytesOf("new")); });
  if (!written) GTEST_SKIP() << "this system sets no seccomp filter";
  EXPECT_TRUE(*written);
  EXPECT_EQ(ReadFile(picture), "new");
  EXPECT_EQ(ReadFile(sandbox.root() / sibling), "perhaps being written");
}

// A sandbox with one file and one folder in it.
class FileAndFolder : public testing::Test {
protected:
  // Sets the modes explicitly, so the later mode checks start from 0664 and 0755 whatever the
  // umask is.
  void SetUp() override {
    WriteFile(file, "x");
    fs::create_directory(folder);
    fs::permissions(file, fs::perms(0664));
    fs::permissions(folder, fs::perms(0755));
  }

  testing_support::Sandbox sandbox;
  // Members are built in declaration order, so the sandbox exists before these paths are taken
  // from its root.
  const fs::path file = sandbox.root() / "file.txt";
  const fs::path folder = sandbox.root() / "XLDld";
};

TEST_F(FileAndFolder, FileHoldsBytesComparesTheWholeContent) {
  WriteFile(file, "content");
  // Only an exact match of the whole file holds. A prefix either way, one changed byte, a folder,
  // a missing file or an unmapped drive does not.
  const struct {
    const char* name;
    Text path;
    std::string bytes;
    bool holds;
  } cases[] = {
      {"the same bytes", Windows(file), "content", true},
      {"one byte differs", Windows(file), "contenT", false},
      {"the file is longer", Windows(file), "conten", false},
      {"the file is shorter", Windows(file), "content!", false},
      {"a folder", Windows(folder), "", false},
      {"nothing there", Windows(sandbox.root() / "missing"), "", false},
      {"a path that does not map", "Q:\\x", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileHoldsBytes(c.path, BytesOf(c.bytes)), c.holds);
  }
  WriteFile(file, "");
  // An empty file holds the empty byte sequence.
  EXPECT_TRUE(FileHoldsBytes(Windows(file), Bytes{}));
}

TEST_F(FileAndFolder, ExistsRemoveAndCreateFolder) {
  const struct {
    const char* name;
    Text path;
    bool exists;
  } existence[] = {
      {"file", Windows(file), true},
      {"folder", Windows(folder), true},
      {"missing", Windows(sandbox.root() / "missing"), false},
      {"refused path", "C:\\..\\file.txt", false},
  };
  // C:\..\file.txt would reach this fixture's file.txt in the sandbox root, yet the refused path
  // reports it missing.
  for (const auto& c : existence) EXPECT_EQ(FileExists(c.path), c.exists) << c.name;

  // RemoveFile refuses a folder and leaves it in place. It also fails on a missing path.
  EXPECT_FALSE(RemoveFile(Windows(folder))) << "a folder is not a file";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(RemoveFile(Windows(sandbox.root() / "missing")));
  EXPECT_TRUE(RemoveFile(Windows(file)));
  EXPECT_FALSE(fs::exists(file));

  EXPECT_TRUE(CreateFolder("C:\\new"));
  // CreateFolder makes private folders, mode 0700.
  EXPECT_EQ(ModeOf(sandbox.dataDir() / "new"), 0700);
  EXPECT_FALSE(CreateFolder("C:\\new")) << "already there";
  // Only the last level is made, so a missing parent makes the call fail.
  EXPECT_FALSE(CreateFolder("C:\\missing\\new")) << "one level at a time";
  // The escape would land in the sandbox root. It is refused, and nothing appears there.
  EXPECT_FALSE(CreateFolder("C:\\..\\outside"));
  EXPECT_FALSE(fs::exists(sandbox.root() / "outside"));
}

TEST_F(FileAndFolder, SetFileAttrsMapsReadOnlyToTheWriteBits) {
  // The steps run in order on the same file. Read-only turns 0664 into 0444. Clearing it gives
  // back only the owner's write bit, giving 0644, not the group bit it had before. Hidden and
  // system leave the mode alone. On a folder, 7 includes the read-only bit, yet 0755 is kept.
  const struct {
    const char* name;
    fs::path path;
    DWORD attributes;
    mode_t expected;
  } steps[] = {
      {"read-only takes every write bit", file, FILE_ATTRIBUTE_READONLY, 0444},
      {"read-only twice", file, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0444},
      {"clearing gives the owner write", file, FILE_ATTRIBUTE_ARCHIVE, 0644},
      {"hidden and system change nothing", file, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       0644},
      {"a folder stays writable", folder, 7, 0755},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(SetFileAttrs(Windows(step.path), step.attributes)) << step.name;
    EXPECT_EQ(ModeOf(step.path), step.expected) << step.name;
  }
  // The folder stays writable after that step, so a file can still be written inside it.
  EXPECT_TRUE(WriteBytesToFile(Windows(folder / "inside.txt"), BytesOf("x")));
  // A missing file and an unknown drive both fail.
  EXPECT_FALSE(SetFileAttrs(Windows(sandbox.root() / "missing"), 0));
  EXPECT_FALSE(SetFileAttrs("D:\\x", 0));
}

} // namespace
