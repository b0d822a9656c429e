/*
 * Runs the built companion executables from the engine folder as child processes and checks their
 * exit statuses and the files they leave behind. ExitStatus spawns a program and waits for it, and
 * ReadWhole and FilesBelow read back what was written. The MiniThunderPlatform tests serve a body
 * from a local HTTP server. They check the saved bytes, the Referer taken from the fourth
 * argument, and the exit status: 0 for a complete file, 1 for a failed download, and 2 for a
 * refused or missing output path. Each test works in its own sandbox.
 */
#include "support/http_test_server.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Declared so that posix_spawn can hand the test's own environment to the child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::HttpTestServer;
using testing_support::MakeResponse;

const fs::path kEngineFolder = XLDLD_FOLDER;

// The program's exit status; -1 when it did not end normally.
int ExitStatus(std::vector<std::string> arguments) {
  // The pointers point into the strings of `arguments`, which is a by-value copy, so they stay
  // valid through the spawn; the array must end with a null pointer.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child;
  // posix_spawn does no PATH search, so argv[0] must be a full path. A failed spawn gives -1, the
  // same value as an abnormal end.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  // A child that ends by a signal has no exit status, so it gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MiniThunderPlatform, ExitsWithZeroOnlyForACompleteFile) {
  testing_support::Sandbox sandbox;
  const std::string body(300'000, 'v');
  HttpTestServer server;
  server.Route("/video.mp4", MakeResponse(200, "OK", {}, body));
  const std::string platform = (kEngineFolder / "MiniThunderPlatform.exe").string();
  // A non-ASCII name checks that the file is saved under exactly the name given.
  const fs::path saved = sandbox.root() / "第1集.mp4";

  EXPECT_EQ(ExitStatus({platform, server.Url("/video.mp4"), saved.string(), "https://www.test/"}),
            0);
  EXPECT_EQ(ReadWhole(saved), body);
  EXPECT_EQ(server.LastRequest().HeaderValue("Referer"), "https://www.test/");

  // The server has no route for "/missing". The download fails with 1, and neither the file nor a
  // ".part" file is left.
  EXPECT_EQ(
      ExitStatus({platform, server.Url("/missing"), (sandbox.root() / "missing.mp4").string()}), 1);
  EXPECT_FALSE(fs::exists(sandbox.root() / "missing.mp4"));
  EXPECT_FALSE(fs::exists(sandbox.root() / "missing.mp4.part"));

  // With the output argument left out, the program refuses the call with 2.
  EXPECT_EQ(ExitStatus({platform, server.Url("/video.mp4")}), 2) << "no output file";
}

// Every file below the folder, by its path relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  // Only regular files are counted, so the folders and the link made by a test do not show. The
  // iterator does not follow directory links by default, and sorting makes the comparison
  // independent of walk order.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MiniThunderPlatform, TakesTheOutputFileAsLinuxNamesItOrRefusesIt) {
  testing_support::Sandbox sandbox;
  const fs::path root = sandbox.root() / "out";
  // On Linux "a\\b" is one folder whose name contains a backslash, so a path through it exists on
  // disk, yet the cases expect it to be refused.
  for (const char* folder : {"sub", "a/b", "a\\b", "elsewhere/inner"})
    fs::create_directories(root / folder);
  // The link leads to elsewhere/inner, so "link/.." resolves to elsewhere and not to the root.
  fs::create_directory_symlink(root / "elsewhere" / "inner", root / "link");
  const std::string body(1000, 'v');
  HttpTestServer server;
  server.Route("/video.mp4", MakeResponse(200, "OK", {}, body));
  const std::string platform = (kEngineFolder / "MiniThunderPlatform.exe").string();
  const struct {
    const char* output;
    int exit;
    const char* written; // below the folder; none when refused
  } cases[] = {
      {"sub/../v.mp4", 0, "v.mp4"},
      // ".." after a link goes up from where the link leads.
      {"link/../v.mp4", 0, "elsewhere/v.mp4"},
      {"a\\b/v.mp4", 2, nullptr},
      {"a/b\\v.mp4", 2, nullptr},
      {"missing/../v.mp4", 2, nullptr},
      {"sub/..", 2, nullptr},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.output);
    EXPECT_EQ(ExitStatus({platform, server.Url("/video.mp4"), (root / test.output).string()}),
              test.exit);
    if (test.written == nullptr) {
      // A refused case must leave no file below the root, partial or final.
      EXPECT_EQ(FilesBelow(root), std::vector<std::string>{}) << "nothing is written anywhere";
      continue;
    }
    EXPECT_EQ(FilesBelow(root), std::vector<std::string>{test.written});
    EXPECT_TRUE(ReadWhole(root / test.written) == body);
    // The written file is removed so that the next case starts from an empty tree.
    fs::remove(root / test.written);
  }
}

TEST(MiniTPFw, HasNothingToDoAndExitsWithZero) {
  // With no arguments at all, MiniTPFw still exits with 0.
  EXPECT_EQ(ExitStatus({(kEngineFolder / "MiniTPFw.exe").string()}), 0);
}

} // namespace
