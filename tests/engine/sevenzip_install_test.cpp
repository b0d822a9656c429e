// InstallSevenZipDll writes the library the program carries into the temporary folder and looks
// for outside libraries there first; a second program writing it leaves a first one's loaded copy
// alone.

#include "engine/archive_extraction.h"
#include "engine/sevenzip_install.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/special_folders.h"
#include "support/archive_tool.h"
#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadTestFile;
using testing_support::WriteTestFile;

// Inode number of a file, or 0 when stat fails; a changed inode under the same name shows that
// another file took the name.
ino_t InodeOf(const fs::path& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(InstallSevenZipDll, WritesTheBuiltLibraryIntoTheTemporaryFolder) {
  testing_support::Sandbox sandbox;
  const fs::path installed = sandbox.tempDir() / "7-zip32.dll";
  WriteTestFile(installed, "an older library");
  const ino_t older = InodeOf(installed);
  EXPECT_EQ(InstallSevenZipDll(), 0);
  EXPECT_EQ(ReadTestFile(installed), ReadTestFile(SEVENZIP_LIBRARY_FILE));
  // The old file's contents were not overwritten in place; a new file now holds the name.
  EXPECT_NE(InodeOf(installed), older) << "put in place beside the old file, not written into it";
  // After installing, outside libraries are looked for in the temporary folder.
  EXPECT_EQ(GetDllLoadFolder(), GetSpecialFolder(SPECIAL_FOLDER_TEMP));

  const ino_t current = InodeOf(installed);
  EXPECT_EQ(InstallSevenZipDll(), 0);
  // A file that already holds the same image is left as it is, so its inode does not change.
  EXPECT_EQ(InodeOf(installed), current) << "a file that holds the image is left alone";
}

TEST(InstallSevenZipDll, WithoutATemporaryFolderNothingIsWritten) {
  testing_support::Sandbox sandbox;
  WriteTestFile(sandbox.root() / "not-a-folder", "a file where the folder should be");
  testing_support::ScopedEnvironment environment;
  // ORVANE_TEMP_DIR points at a plain file, so there is no usable temporary folder. The working
  // directory is moved to the sandbox root so that a write to a relative path would show up there.
  environment.Set("ORVANE_TEMP_DIR", (sandbox.root() / "not-a-folder").string());
  const fs::path current = fs::current_path();
  fs::current_path(sandbox.root());
  EXPECT_EQ(InstallSevenZipDll(), 0);
  fs::current_path(current);
  EXPECT_FALSE(fs::exists(sandbox.root() / "7-zip32.dll"));
}

// A first program has the library loaded; then a second one of another build, whose image
// differs, starts and writes its own.
TEST(InstallSevenZipDll, ASecondProgramLeavesTheLoadedLibraryAlone) {
  // The fast death-test style forks at EXPECT_EXIT, so the child runs the second install as a
  // separate program would.
  GTEST_FLAG_SET(death_test_style, "fast");
  testing_support::Sandbox sandbox;
  const fs::path installed = sandbox.tempDir() / "7-zip32.dll";
  InstallSevenZipDll();
  WriteTestFile(sandbox.root() / "in" / "a.txt", "text");
  ASSERT_TRUE(
      testing_support::RunArchiveTool(sandbox.root() / "in", {"a", "-bd", "../a.7z", "a.txt"}));
  const Text archive = ToWindowsPath(sandbox.root() / "a.7z");
  // This extraction loads the installed library in this process, as the first program.
  ASSERT_TRUE(SevenZipExtract(archive, ToWindowsPath(sandbox.root() / "first")));
  // A descriptor held open on the installed file keeps its inode reachable after another file
  // takes the name; it is read later as the loaded copy.
  const int loaded = open(installed.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(loaded, 0);

  // What the other build left: a file that is not this program's image.
  const fs::path other = sandbox.root() / "other-build.dll";
  // The same image with extra bytes, so its contents differ from this build's library.
  WriteTestFile(other, ReadTestFile(SEVENZIP_LIBRARY_FILE) + "another build");
  fs::rename(other, installed);
  const ino_t otherBuild = InodeOf(installed);
  // The child calls std::_Exit(0) right after installing, so no destructors or test-framework
  // teardown run in the forked process.
  EXPECT_EXIT(
      {
        InstallSevenZipDll();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "")
      << "a second program starts";

  // The child's install replaced the other build's file with a new file of this build's image.
  EXPECT_NE(InodeOf(installed), otherBuild) << "the new file took the name";
  EXPECT_EQ(ReadTestFile(installed), ReadTestFile(SEVENZIP_LIBRARY_FILE));
  struct stat loadedStatus {};
  ASSERT_EQ(fstat(loaded, &loadedStatus), 0);
  std::string loadedBytes(static_cast<std::size_t>(loadedStatus.st_size), '\0');
  // Read through the old descriptor, the first file still holds the full image, so putting a new
  // file in place did not change the open copy.
  EXPECT_EQ(pread(loaded, loadedBytes.data(), loadedBytes.size(), 0), loadedStatus.st_size);
  EXPECT_EQ(loadedBytes, ReadTestFile(SEVENZIP_LIBRARY_FILE)) << "the loaded copy is whole";
  close(loaded);
  EXPECT_TRUE(SevenZipExtract(archive, ToWindowsPath(sandbox.root() / "second")))
      << "the first program goes on extracting";
}

} // namespace
