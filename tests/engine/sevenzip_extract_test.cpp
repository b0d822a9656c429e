// SevenZipExtract with the archive library the program carries, installed as at start, on
// archives made by 7zz.

#include "engine/archive_extraction.h"
#include "engine/sevenzip_install.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/gbk_literal.h"
#include "support/archive_tool.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing_support::Digests;
using testing_support::FilesBelow;
using testing_support::WriteTestFile;

std::vector<std::pair<Text, std::int32_t>> reported;
// Every report from SevenZipExtract, in order; SetUp clears the list.
void Report(const Text& name, std::int32_t percent) { reported.emplace_back(name, percent); }

class InstalledLibrary : public testing::Test {
protected:
  void SetUp() override {
    reported.clear();
    // Each test installs the carried library into the temporary folder, as the program does at
    // start, and makes the folder that archives are packed from.
    InstallSevenZipDll();
    fs::create_directories(in_);
  }

  // Runs 7zz inside in_ as a -bd <archive> <extra arguments> <what>, so names in the archive are
  // relative to in_; -bd turns off 7zz's progress indicator.
  fs::path Pack(const std::string& name, std::vector<std::string> arguments,
                const std::string& what) {
    const fs::path archive = sandbox_.root() / name;
    arguments.insert(arguments.begin(), {"a", "-bd", archive.string()});
    arguments.push_back(what);
    EXPECT_TRUE(testing_support::RunArchiveTool(in_, arguments));
    return archive;
  }

  testing_support::Sandbox sandbox_;
  const fs::path in_ = sandbox_.root() / "in";
};

// What the download engine does with its packed folder: `7zz a` of a folder (LZMA2, the
// default), extracted with "x" into a folder that does not exist yet.
TEST_F(InstalledLibrary, AFolderPackedBy7zzComesBackWithX) {
  // A real shared object, for which 7zz adds its x86 branch filter.
  WriteTestFile(in_ / "XLDld" / "xldl.dll", testing_support::ReadTestFile(SEVENZIP_LIBRARY_FILE));
  WriteTestFile(in_ / "XLDld" / "MiniThunderPlatform.exe", std::string(200'000, 'p'));
  WriteTestFile(in_ / "XLDld" / "sub" / "中文.txt", "中文");
  // Mode 0755 lets the later stat check whether extraction kept the owner's execute bit.
  fs::permissions(in_ / "XLDld" / "MiniThunderPlatform.exe", fs::perms(0755));
  const fs::path archive = Pack("download.7z", {}, "XLDld");
  // Neither engine nor engine/folder exists yet, so the extraction must create both levels.
  const fs::path engineFolder = sandbox_.root() / "engine" / "folder";

  EXPECT_TRUE(
      SevenZipExtract(ToWindowsPath(archive), ToWindowsPath(engineFolder), false, {}, Report));
  // The digests of every file below the target must equal those below in_, so the whole XLDld
  // tree, including the GBK-named file, comes back unchanged.
  EXPECT_EQ(Digests(FilesBelow(engineFolder)), Digests(FilesBelow(in_)));
  struct stat status {};
  ASSERT_EQ(stat((engineFolder / "XLDld" / "MiniThunderPlatform.exe").c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IXUSR, 0u);

  // The last report is the end stage (empty name, 100). The file with the Chinese name must also
  // appear at 100 under its full Windows path in GBK.
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), (std::pair<Text, std::int32_t>{"", 100}));
  const Text chinese = ToWindowsPath(engineFolder) + "\\XLDld\\sub\\"_gbk + "中文.txt"_gbk;
  EXPECT_NE(
      std::find(reported.begin(), reported.end(), std::pair<Text, std::int32_t>{chinese, 100}),
      reported.end());
}

TEST_F(InstalledLibrary, FlatPutsEveryFileIntoTheFolder) {
  WriteTestFile(in_ / "a" / "b" / "c.txt", "deep");
  const fs::path archive = Pack("flat.7z", {"-mx0"}, "a");
  const fs::path target = sandbox_.root() / "flat";
  EXPECT_TRUE(SevenZipExtract(ToWindowsPath(archive), ToWindowsPath(target), true));
  EXPECT_EQ(FilesBelow(target), (std::map<std::string, std::string>{{"c.txt", "deep"}}));
}

TEST_F(InstalledLibrary, APasswordOpensAnEncryptedZip) {
  WriteTestFile(in_ / "secret.txt", "secret content");
  const fs::path archive =
      Pack("secret.zip", {"-tzip", "-ppass word", "-mem=AES256"}, "secret.txt");
  const fs::path target = sandbox_.root() / "secret";
  // A wrong password gives false before the right one is tried on the same target.
  EXPECT_FALSE(SevenZipExtract(ToWindowsPath(archive), ToWindowsPath(target), false, "wrong"));
  EXPECT_TRUE(SevenZipExtract(ToWindowsPath(archive), ToWindowsPath(target), false, "pass word"));
  EXPECT_EQ(FilesBelow(target),
            (std::map<std::string, std::string>{{"secret.txt", "secret content"}}));
}

TEST_F(InstalledLibrary, ABrokenArchiveGivesFalse) {
  const fs::path archive = sandbox_.root() / "broken.7z";
  // A short file of a few header bytes and text, and then a missing archive, must each give false,
  // and neither may leave any file in the target.
  WriteTestFile(archive, "7z\xBC\xAF\x27\x1C and then nothing of use");
  const fs::path target = sandbox_.root() / "broken";
  EXPECT_FALSE(SevenZipExtract(ToWindowsPath(archive), ToWindowsPath(target)));
  EXPECT_FALSE(
      SevenZipExtract(ToWindowsPath(sandbox_.root() / "missing.7z"), ToWindowsPath(target)));
  EXPECT_TRUE(FilesBelow(target).empty());
}

} // namespace
