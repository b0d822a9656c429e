/*
 * Checks that ShellExecuteAction and OpenUrlInBrowser pass one path or address to the first
 * xdg-open on PATH. The fixture puts its own recording xdg-open script there and reads back what
 * each run received. Calls that are refused must start nothing.
 */
#include "platform/fs/shell_open.h"

#include "file_test_support.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Puts a stand-in xdg-open first on PATH. Each run writes its arguments, one per line, into a
// file of its own in the record folder.
class ShellOpenTest : public testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(bin);
    fs::create_directories(records);
    fs_test::WriteScript(bin / "xdg-open", "out=\"" + records.string() +
                                               "/$$\"\n"
                                               "printf '[%s]\\n' \"$@\" > \"$out.part\"\n"
                                               "mv \"$out.part\" \"$out.txt\"\n");
    // Prepended, so this script is found before any other xdg-open.
    environment.Set("PATH", bin.string() + ":" + std::getenv("PATH"));
  }

  // The one record that the launches so far have left, once every record is complete: a record
  // is written as "<pid>.part" and then renamed.
  std::string OnlyRecord() {
    // A launch can finish after the call returns, so this polls for up to 30 seconds until some
    // record exists and no ".part" file is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> names;
    while (std::chrono::steady_clock::now() < deadline) {
      names = fs_test::NamesIn(records);
      if (!names.empty() && std::none_of(names.begin(), names.end(), [](const std::string& name) {
            return name.ends_with(".part");
          }))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Returning the count makes the expectation fail readably when zero runs or several runs
    // happened.
    if (names.size() != 1) return "records: " + std::to_string(names.size());
    return fs_test::ReadFile(records / names.front());
  }

  testing_support::Sandbox sandbox;
  testing_support::ScopedEnvironment environment;
  const fs::path bin = sandbox.root() / "bin";
  const fs::path records = sandbox.root() / "records";
};

TEST_F(ShellOpenTest, OpensAFolderByItsPosixPath) {
  const fs::path folder = sandbox.root() / "下载";
  fs::create_directory(folder);
  // The Windows path carries the name in GBK, yet xdg-open must get the UTF-8 POSIX path.
  EXPECT_TRUE(ShellExecuteAction(SHELL_OPERATION_OPEN, ToWindowsPath(folder)));
  EXPECT_EQ(OnlyRecord(), std::string("[").append(folder.string()).append("]\n"));
}

TEST_F(ShellOpenTest, RefusesOtherOperationsAndMissingPaths) {
  // Only SHELL_OPERATION_OPEN is accepted.
  EXPECT_FALSE(ShellExecuteAction(3, ToWindowsPath(sandbox.root())));
  EXPECT_FALSE(ShellExecuteAction(SHELL_OPERATION_OPEN, ToWindowsPath(sandbox.root() / "none")));
  EXPECT_FALSE(ShellExecuteAction(SHELL_OPERATION_OPEN, "C:\\..\\tmp"));
  EXPECT_FALSE(ShellExecuteAction(SHELL_OPERATION_OPEN, ""));
  EXPECT_TRUE(fs::is_empty(records));
}

TEST_F(ShellOpenTest, OpensWebAddressesAsOneArgument) {
  // Query separators, shell syntax, a space and GBK text must reach xdg-open as one UTF-8
  // argument.
  const Text url = "https://www.bilibili.com/video/BV1xx411c7mD?p=1&t=2;$(touch pwned) 标题"_gbk;
  EXPECT_TRUE(OpenUrlInBrowser(url));
  EXPECT_EQ(OnlyRecord(),
            "[https://www.bilibili.com/video/BV1xx411c7mD?p=1&t=2;$(touch pwned) 标题]\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ShellOpenTest, RefusesAddressesThatAreNotWebPages) {
  const Text cases[] = {
      "",
      "-h",
      "--help https://x",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "www.bilibili.com/video/BV1",
      "smb://host/share",
      Text("https://a\0", 10).substr(8),
  };
  for (const Text& url : cases) EXPECT_FALSE(OpenUrlInBrowser(url)) << url;
  // Runs after the refusals, so a single record proves that none of them launched anything.
  EXPECT_TRUE(OpenUrlInBrowser("HTTP://example.com/")) << "the scheme ignores case";
  EXPECT_EQ(OnlyRecord(), "[HTTP://example.com/]\n");
}

} // namespace
