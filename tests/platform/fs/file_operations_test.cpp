#include "platform/fs/file_operations.h"

#include "file_test_support.h"
#include "platform/fs/path_mapping.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fs_test::ModeOf;
using fs_test::NamesIn;
using fs_test::ReadFile;
using fs_test::WriteFile;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The Windows-style name of a POSIX path in the sandbox.
Text Windows(const fs::path& posix) { return ToWindowsPath(posix); }

TEST(WriteBytesToFile, CreatesOrTruncatesWithThePartsInOrder) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.root() / "out.bin";
  ASSERT_TRUE(WriteBytesToFile(Windows(file), BytesOf("a long first content")));
  EXPECT_EQ(ReadFile(file), "a long first content");
  ASSERT_TRUE(WriteBytesToFile(Windows(file), BytesOf("ab"), Bytes{}, Bytes{'c', 0, 'd'}));
  EXPECT_EQ(ReadFile(file), std::string("abc\0d", 5));
  ASSERT_TRUE(WriteBytesToFile(Windows(file)));
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"data", "out.bin", "tmp"}))
      << "no temporary sibling is left behind";
}

TEST(WriteBytesToFile, GivesNewFilesTheirModeAndKeepsAnExistingOne) {
  testing_support::Sandbox sandbox;
  const mode_t previousMask = umask(022);
  ASSERT_TRUE(WriteBytesToFile("C:\\cookies.ini", BytesOf("x")));
  EXPECT_EQ(ModeOf(sandbox.dataDir() / "cookies.ini"), 0600) << "private data";
  const fs::path outside = sandbox.root() / "picture.jpg";
  ASSERT_TRUE(WriteBytesToFile(Windows(outside), BytesOf("x")));
  EXPECT_EQ(ModeOf(outside), 0644) << "0666 less the umask";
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
  ASSERT_TRUE(WriteBytesToFile(Windows(link), BytesOf("new")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "new");
}

TEST(WriteBytesToFile, FailsQuietlyAndTouchesNothing) {
  testing_support::Sandbox sandbox;
  const fs::path readOnly = sandbox.root() / "read-only.txt";
  WriteFile(readOnly, "kept");
  ASSERT_TRUE(SetFileAttrs(Windows(readOnly), FILE_ATTRIBUTE_READONLY));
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
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"data", "read-only.txt", "tmp"}));
  EXPECT_TRUE(NamesIn(sandbox.dataDir()).empty());
}

bool WriteWithinFileSizeLimit(const Text& path, rlim_t maxSize, const Bytes& content) {
  std::signal(SIGXFSZ, SIG_IGN);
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
  EXPECT_EXIT(_exit(WriteWithinFileSizeLimit(path, 4096, Bytes(100000, 'x')) ? 1 : 0),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(file), "old content");
  EXPECT_EQ(NamesIn(sandbox.root()), (std::vector<std::string>{"cookies.ini", "data", "tmp"}));
}

// A writer killed between creating its sibling and renaming it leaves the sibling behind. The next
// write into that folder clears away what ended writers left, never what a live writer is making.
TEST(WriteBytesToFile, ClearsAwayTheSiblingsOfWritersThatHaveEnded) {
  testing_support::Sandbox sandbox;
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string endedSibling = ".orvane-write-" + std::to_string(ended) + "-1";
  const std::string liveSibling = ".orvane-write-" + std::to_string(getpid()) + "-999";
  const std::vector<std::string> keptAsTheyAre = {".orvane-write-x-1", ".orvane-write-", "other"};
  WriteFile(sandbox.root() / endedSibling, "cut short");
  WriteFile(sandbox.root() / liveSibling, "being written");
  for (const auto& name : keptAsTheyAre) WriteFile(sandbox.root() / name, "not a sibling");

  ASSERT_TRUE(WriteBytesToFile(Windows(sandbox.root() / "picture.jpg"), BytesOf("new")));
  EXPECT_FALSE(fs::exists(sandbox.root() / endedSibling));
  EXPECT_EQ(ReadFile(sandbox.root() / liveSibling), "being written");
  for (const auto& name : keptAsTheyAre) EXPECT_TRUE(fs::exists(sandbox.root() / name)) << name;
}

// A sandbox with one file and one folder in it.
class FileAndFolder : public testing::Test {
protected:
  void SetUp() override {
    WriteFile(file, "x");
    fs::create_directory(folder);
    fs::permissions(file, fs::perms(0664));
    fs::permissions(folder, fs::perms(0755));
  }

  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.root() / "file.txt";
  const fs::path folder = sandbox.root() / "XLDld";
};

TEST_F(FileAndFolder, FileHoldsBytesComparesTheWholeContent) {
  WriteFile(file, "content");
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
  for (const auto& c : existence) EXPECT_EQ(FileExists(c.path), c.exists) << c.name;

  EXPECT_FALSE(RemoveFile(Windows(folder))) << "a folder is not a file";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(RemoveFile(Windows(sandbox.root() / "missing")));
  EXPECT_TRUE(RemoveFile(Windows(file)));
  EXPECT_FALSE(fs::exists(file));

  EXPECT_TRUE(CreateFolder("C:\\new"));
  EXPECT_EQ(ModeOf(sandbox.dataDir() / "new"), 0700);
  EXPECT_FALSE(CreateFolder("C:\\new")) << "already there";
  EXPECT_FALSE(CreateFolder("C:\\missing\\new")) << "one level at a time";
  EXPECT_FALSE(CreateFolder("C:\\..\\outside"));
  EXPECT_FALSE(fs::exists(sandbox.root() / "outside"));
}

TEST_F(FileAndFolder, SetFileAttrsMapsReadOnlyToTheWriteBits) {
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
  EXPECT_TRUE(WriteBytesToFile(Windows(folder / "inside.txt"), BytesOf("x")));
  EXPECT_FALSE(SetFileAttrs(Windows(sandbox.root() / "missing"), 0));
  EXPECT_FALSE(SetFileAttrs("D:\\x", 0));
}

} // namespace
