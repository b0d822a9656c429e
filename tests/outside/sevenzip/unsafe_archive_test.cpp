// Archives that are broken, or that try to write outside the target: the extraction fails and
// nothing lands outside the target folder.

#include "sample_tree.h"
#include "sevenzip_library.h"
#include "support/archive_tool.h"

#include <gtest/gtest.h>

namespace sevenzip_test {
namespace {

namespace fs = std::filesystem;
using testing_support::FilesBelow;
using testing_support::ReadTestFile;
using testing_support::WriteTestFile;

class UnsafeArchive : public ArchiveTest {
protected:
  // Everything in the box, which holds the target folder, besides what lies in the target.
  std::map<std::string, std::string> FilesBesideTheTarget() const {
    std::map<std::string, std::string> files = FilesBelow(box());
    std::erase_if(files, [](const auto& file) { return file.first.starts_with("out/"); });
    return files;
  }
};

TEST_F(UnsafeArchive, BrokenArchivesFail) {
  WriteSampleTree(in());
  const std::string packed = ReadTestFile(MakeArchive("packed.7z", {}));
  const std::string stored = ReadTestFile(MakeArchive("stored.7z", {"-mx0"}));
  std::string flipped = packed;
  for (std::size_t i = 100; i < 400; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  // Stored bytes decode whatever they are: only the file's checksum tells.
  std::string storedFlipped = stored;
  storedFlipped[stored.size() / 2] = static_cast<char>(~storedFlipped[stored.size() / 2]);
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"truncated", packed.substr(0, packed.size() / 2)},
      {"corrupt", flipped},
      {"corrupt stored data", storedFlipped},
      {"no archive", "just some text, not an archive\n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path archive = archives() / c.name;
    WriteTestFile(archive, c.content);
    EXPECT_NE(SevenZip(ExtractAllCommand(archive, out())), 0);
  }
  EXPECT_NE(SevenZip(ExtractAllCommand(archives() / "missing.7z", out())), 0);
  EXPECT_TRUE(FilesBesideTheTarget().empty());
}

TEST_F(UnsafeArchive, AnEntryAboveTheTargetIsRefused) {
  WriteTestFile(in() / "a.txt", "inside");
  WriteTestFile(box() / "x", "the file beside the target");
  // Stored as "../x", which from the target is the box's own x.
  WriteTestFile(sandbox_.root() / "x", "what the archive carries");
  const fs::path archive = MakeArchive("up.7z", {"-spf"}, "../x");
  EXPECT_NE(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_EQ(ReadTestFile(box() / "x"), "the file beside the target");
  EXPECT_TRUE(FilesBelow(out()).empty());
}

TEST_F(UnsafeArchive, AnAbsoluteEntryIsRefused) {
  const fs::path absolute = sandbox_.root() / "absolute.txt";
  WriteTestFile(absolute, "what the archive carries");
  const fs::path archive = MakeArchive("absolute.7z", {"-spf"}, absolute.string());
  WriteTestFile(absolute, "changed since");
  EXPECT_NE(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_EQ(ReadTestFile(absolute), "changed since");
  EXPECT_TRUE(FilesBelow(out()).empty());
  EXPECT_TRUE(FilesBesideTheTarget().empty());
}

// The archive holds "link", a symbolic link to a folder beside the target, then "link/x".
TEST_F(UnsafeArchive, AFileThroughALinkOfTheArchiveIsRefused) {
  fs::create_directories(box() / "beside");
  const fs::path linkStage = sandbox_.root() / "link-stage";
  fs::create_directories(linkStage);
  fs::create_directory_symlink(box() / "beside", linkStage / "link");
  const fs::path archive = archives() / "link.7z";
  ASSERT_TRUE(
      testing_support::RunArchiveTool(linkStage, {"a", "-bd", "-snl", archive.string(), "link"}));
  WriteTestFile(in() / "link" / "x", "through the link");
  MakeArchive("link.7z", {}, "link/x");

  EXPECT_NE(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_TRUE(fs::is_empty(box() / "beside"));
  EXPECT_FALSE(fs::is_symlink(out() / "link"));
  EXPECT_TRUE(FilesBelow(out()).empty());
}

TEST_F(UnsafeArchive, ALinkAlreadyInTheTargetIsNotFollowed) {
  fs::create_directories(box() / "beside");
  fs::create_directory_symlink(box() / "beside", out() / "sub");
  WriteTestFile(in() / "sub" / "x", "through the link");
  const fs::path archive = MakeArchive("sub.7z", {}, "sub/x");
  EXPECT_NE(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_TRUE(fs::is_empty(box() / "beside"));
}

// A link whose name is the last level is replaced by the file, not written through.
TEST_F(UnsafeArchive, ALinkInThePlaceOfAFileIsReplaced) {
  WriteTestFile(box() / "beside.txt", "beside");
  fs::create_symlink(box() / "beside.txt", out() / "a.txt");
  WriteTestFile(in() / "a.txt", "from the archive");
  const fs::path archive = MakeArchive("a.7z", {}, "a.txt");
  EXPECT_EQ(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_EQ(ReadTestFile(box() / "beside.txt"), "beside");
  EXPECT_FALSE(fs::is_symlink(out() / "a.txt"));
  EXPECT_EQ(ReadTestFile(out() / "a.txt"), "from the archive");
}

TEST_F(UnsafeArchive, LinksAreNotCreated) {
  WriteTestFile(in() / "a.txt", "text");
  fs::create_symlink("a.txt", in() / "to-a");
  const fs::path archive = MakeArchive("links.7z", {"-snl"});
  EXPECT_EQ(SevenZip(ExtractAllCommand(archive, out())), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(out() / "to-a")));
  EXPECT_EQ(ReadTestFile(out() / "a.txt"), "text");
}

} // namespace
} // namespace sevenzip_test
