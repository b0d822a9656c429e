// UnpackEngineUnlessPresent with the engine and the archive library the program carries: whatever
// an earlier program left half done, the engine's folder ends up holding exactly the built engine,
// and nothing beside it.

#include "engine/engine_unpacking.h"
#include "engine/sevenzip_install.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/special_folders.h"
#include "support/archive_tool.h"
#include "support/refused_locks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testing_support::Digests;
using testing_support::FilesBelow;
using testing_support::ReadTestFile;
using testing_support::WriteTestFile;

const fs::path kBuiltEngine = XLDLD_FOLDER;

// The built engine's files, each cut to half its size when asked.
void CopyBuiltEngine(const fs::path& to, bool cut) {
  for (const auto& [name, content] : FilesBelow(kBuiltEngine))
    WriteTestFile(to / name, cut ? content.substr(0, content.size() / 2) : content);
}

class EngineUnpacking : public testing::Test {
protected:
  void SetUp() override { InstallSevenZipDll(); }

  Text Folder() const { return ToWindowsPath(folder_); }
  void ExpectTheBuiltEngineAlone() const {
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder_ / "XLDld")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "nothing beside it";
    EXPECT_EQ(Digests(FilesBelow(folder_ / "XLDld")), Digests(FilesBelow(kBuiltEngine)));
    EXPECT_TRUE(HoldsThisBuildsEngine(Folder()));
  }

  testing_support::Sandbox sandbox_;
  const fs::path folder_ = sandbox_.tempDir() / "xldld";
};

TEST_F(EngineUnpacking, PutsTheEngineInPlaceOfWhatAKilledProgramLeft) {
  const fs::path elsewhere = sandbox_.root() / "elsewhere";
  const struct {
    const char* left;
    std::function<void(const fs::path& folder, const fs::path& temporary)> leave;
  } cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}},
      // The stamp is empty, so it is there whole.
      {"an unpacking into the engine's own folder, cut short: the stamp beside cut files",
       [](const fs::path& folder, const fs::path& temporary) {
         CopyBuiltEngine(folder / "XLDld", true);
         WriteTestFile(temporary / "download.7z", "the archive, cut");
       }},
      {"an unpacking beside the engine, cut short",
       [](const fs::path& folder, const fs::path&) {
         WriteTestFile(folder / "XLDld.unpacking" / "download.7z", "the archive, cut");
         CopyBuiltEngine(folder / "XLDld.unpacking" / "XLDld", true);
       }},
      {"another build's engine put aside, the new one not yet in",
       [](const fs::path& folder, const fs::path&) {
         WriteTestFile(folder / "XLDld.replaced" / "xldl.dll", "another build's library");
         WriteTestFile(folder / "XLDld.replaced" / "engine-0000000000000000.stamp", "");
       }},
      {"a file in the engine's place",
       [](const fs::path& folder, const fs::path&) {
         WriteTestFile(folder / "XLDld", "not a folder");
       }},
      {"a link in the engine's place",
       [&elsewhere](const fs::path& folder, const fs::path&) {
         WriteTestFile(elsewhere / "xldl.dll", "a file of the user's");
         fs::create_directories(folder);
         fs::create_directory_symlink(elsewhere, folder / "XLDld");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    fs::remove_all(folder_);
    fs::remove(sandbox_.tempDir() / "download.7z");
    c.leave(folder_, sandbox_.tempDir());
    EXPECT_TRUE(UnpackEngineUnlessPresent(Folder()));
    ExpectTheBuiltEngineAlone();
    EXPECT_FALSE(fs::exists(sandbox_.tempDir() / "download.7z"));
  }
  EXPECT_EQ(ReadTestFile(elsewhere / "xldl.dll"), "a file of the user's");
}

// A whole engine of this build is used as it is, and what a killed unpacking left beside it goes.
TEST_F(EngineUnpacking, KeepsThisBuildsEngineAndClearsWhatIsBesideIt) {
  ASSERT_TRUE(UnpackEngineUnlessPresent(Folder()));
  const auto written = fs::last_write_time(folder_ / "XLDld" / "xldl.dll");
  WriteTestFile(folder_ / "XLDld.unpacking" / "download.7z", "the archive, cut");
  WriteTestFile(folder_ / "XLDld.replaced" / "xldl.dll", "an engine put aside");
  EXPECT_TRUE(UnpackEngineUnlessPresent(Folder()));
  ExpectTheBuiltEngineAlone();
  EXPECT_EQ(fs::last_write_time(folder_ / "XLDld" / "xldl.dll"), written) << "not unpacked again";
}

// Where the file system keeps no locks, programs cannot take turns, and each unpacks as it would
// alone.
TEST_F(EngineUnpacking, GoesOnWithoutTheLockWhereTheFileSystemKeepsNone) {
  const auto unpacked = testing_support::RunWhereLocksAreRefused(
      [this] { return UnpackEngineUnlessPresent(Folder()); });
  if (!unpacked) GTEST_SKIP() << "this system sets no seccomp filter";
  EXPECT_TRUE(*unpacked);
  ExpectTheBuiltEngineAlone();
}

} // namespace
