/*
 * Checks how the private data and temporary folders are chosen from the environment, and that the
 * chosen folder exists as a directory with mode 0700; it also checks the Windows-style texts for
 * the temporary and run folders. Each test builds a Sandbox, whose root is the base of every
 * expected path, and a ScopedEnvironment that sets or unsets variables for the test. The folder
 * functions are called only after the environment is set, so they see exactly the values the case
 * chose.
 */
#include "platform/fs/private_folders.h"
#include "platform/fs/special_folders.h"

#include "file_test_support.h"
#include "platform/fs/path_mapping.h"
#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

using fs_test::ModeOf;

// One environment setup and the folder it should yield; expected is joined to the sandbox root, so
// "own" means root/own.
struct FolderCase {
  const char* name;
  const char* orvaneValue; // nullptr: unset
  const char* xdgValue;    // nullptr: unset; relative values count as unset
  const char* expected;    // below the sandbox root
};

// Each case runs for both folders: the data folder and the temporary folder.
TEST(PrivateFolders, FollowTheEnvironmentAndAreMadePrivate) {
  // Each kind pairs a folder function with its program variable and the XDG variable it falls back
  // to. xdgBelow and homeBelow are the expected results below the sandbox root when only XDG is
  // set or when neither is: the temporary folder under XDG is the orvane folder itself, while the
  // data folder adds c.
  const struct {
    const char* orvane;
    const char* xdg;
    std::optional<fs::path> (*folder)();
    const char* xdgBelow;
    const char* homeBelow;
  } kinds[] = {
      {"ORVANE_DATA_DIR", "XDG_DATA_HOME", PrivateDataFolder, "xdg/orvane/c",
       "home/.local/share/orvane/c"},
      {"ORVANE_TEMP_DIR", "XDG_RUNTIME_DIR", PrivateTempFolder, "xdg/orvane",
       "home/.cache/orvane/tmp"},
  };
  for (const auto& kind : kinds) {
    const FolderCase cases[] = {
        {"program override wins", "own", "xdg", "own"},
        {"xdg folder", nullptr, "xdg", kind.xdgBelow},
        {"home folder", nullptr, nullptr, kind.homeBelow},
        {"relative xdg value is ignored", nullptr, "relative", kind.homeBelow},
    };
    for (const auto& c : cases) {
      testing_support::Sandbox sandbox;
      testing_support::ScopedEnvironment environment;
      environment.Set("HOME", (sandbox.root() / "home").string());
      // The override and absolute XDG values are joined to the sandbox root, so every chosen
      // folder lands inside the sandbox.
      if (c.orvaneValue) environment.Set(kind.orvane, (sandbox.root() / c.orvaneValue).string());
      else environment.Unset(kind.orvane);
      // "relative" is the one value passed as it stands; it is not absolute, so the function must
      // fall back to HOME, e.g. home/.local/share/orvane/c for the data folder.
      if (c.xdgValue == nullptr) environment.Unset(kind.xdg);
      else if (std::string(c.xdgValue) == "relative") environment.Set(kind.xdg, "relative");
      else environment.Set(kind.xdg, (sandbox.root() / c.xdgValue).string());

      const auto folder = kind.folder();
      ASSERT_TRUE(folder) << kind.orvane << ": " << c.name;
      EXPECT_EQ(*folder, sandbox.root() / c.expected) << kind.orvane << ": " << c.name;
      EXPECT_TRUE(fs::is_directory(*folder)) << kind.orvane << ": " << c.name;
      // Existing is not enough: the folder must be private to its owner, 0700 octal, with read,
      // write and search for the owner only.
      EXPECT_EQ(ModeOf(*folder), 0700) << kind.orvane << ": " << c.name;
    }
  }
}

TEST(PrivateFolders, TightenAnOpenFolderAndRefuseAFile) {
  testing_support::Sandbox sandbox;
  // Loosen the default data folder first, so the call has to tighten it back to 0700 rather than
  // merely create it.
  fs::permissions(sandbox.dataDir(), fs::perms(0755));
  ASSERT_TRUE(PrivateDataFolder());
  EXPECT_EQ(ModeOf(sandbox.dataDir()), 0700);

  testing_support::ScopedEnvironment environment;
  const fs::path file = sandbox.root() / "a-file";
  fs_test::WriteFile(file, "");
  // Pointing the override at a regular file leaves no usable data folder, so PrivateDataFolder
  // gives an empty optional instead of a path.
  environment.Set("ORVANE_DATA_DIR", file.string());
  EXPECT_FALSE(PrivateDataFolder());
  EXPECT_FALSE(MapWindowsPath("C:\\cookies.ini")) << "drive C: has no folder behind it";
}

TEST(GetSpecialFolder, GivesTheTemporaryFolderWithATrailingBackslash) {
  testing_support::Sandbox sandbox;
  const Text temp = GetSpecialFolder(SPECIAL_FOLDER_TEMP);
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  // The text is a Windows-style path; ToPosixPath maps it back, and it must name the sandbox's
  // temporary folder.
  EXPECT_EQ(ToPosixPath(temp), std::optional<std::string>(sandbox.tempDir().string()));
  EXPECT_EQ(GetSpecialFolder(5), "");
}

TEST(GetRunFolder, GivesTheExecutablesFolderWithoutATrailingBackslash) {
  const Text run = GetRunFolder();
  // More than three characters rules out a bare drive root such as C:\, so the missing trailing
  // backslash below is a real check.
  ASSERT_GT(run.size(), 3u);
  EXPECT_NE(run.back(), '\\');
  // canonical resolves links and dot parts, so the comparison still holds when the build folder is
  // reached through a link.
  EXPECT_EQ(ToPosixPath(run),
            std::optional<std::string>(fs::canonical(ORVANE_TEST_BINARY_DIR).string()));
}

} // namespace
