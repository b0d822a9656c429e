// MakeFolderPath on drive-letter paths, through the Z: (root) and C: (private data) mapping.

#include "engine/archive_extraction.h"
#include "platform/fs/path_mapping.h"
#include "support/archive_tool.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class MakeFolder : public testing::Test {
protected:
  testing_support::Sandbox sandbox_;
  const fs::path root_ = sandbox_.root() / "box";
  // The comma expression creates the box folder before base_ takes its Windows form; this works
  // because members are initialized in declaration order, after sandbox_ and root_.
  Text base_ = (fs::create_directories(root_), ToWindowsPath(root_));
};

TEST_F(MakeFolder, CreatesEveryMissingLevel) {
  fs::create_directories(root_ / "data");
  EXPECT_TRUE(MakeFolderPath(base_ + "\\data\\new\\sub"));
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "new" / "sub"));
  EXPECT_TRUE(MakeFolderPath(base_ + "\\data\\new\\sub")) << "all there already";
  // A trailing backslash adds no empty level.
  EXPECT_TRUE(MakeFolderPath(base_ + "\\a\\"));
  EXPECT_TRUE(fs::is_directory(root_ / "a"));
  // C: maps to the sandbox's data folder, so C:\made\here is created under dataDir.
  EXPECT_TRUE(MakeFolderPath("C:\\made\\here"));
  EXPECT_TRUE(fs::is_directory(sandbox_.dataDir() / "made" / "here"));
}

TEST_F(MakeFolder, RefusesWhatIsNoFolderPath) {
  struct Case {
    const char* name;
    Text path;
    std::vector<std::string> made; // what the box holds afterwards, from this case and those before
  };
  // Levels before the bad one may already have been made and they stay: "a" from the dot-dot case
  // and "c" from the doubled backslash, so the expected list grows from case to case.
  const Case cases[] = {
      {"a bare drive", "Z:", {}},
      {"a bare drive with a backslash", "Z:\\", {}},
      {"a relative path", "box\\x", {}},
      {"two backslashes at the start", "\\\\server\\x", {}},
      {"a drive of three bytes", "ZZ:\\x", {}},
      {"a dot level", base_ + "\\.\\x", {}},
      {"a dot-dot level", base_ + "\\a\\..\\b", {"a"}},
      {"two backslashes after some levels", base_ + "\\c\\\\d", {"a", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MakeFolderPath(c.path));
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(root_))
      made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made);
  }
}

TEST_F(MakeFolder, AFileInThePlaceOfALevelFails) {
  testing_support::WriteTestFile(root_ / "file", "a plain file");
  // A plain file in the place of a level makes the call fail, and the file is not replaced.
  EXPECT_FALSE(MakeFolderPath(base_ + "\\file\\sub"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "file"));
}

} // namespace
