#include "support/http_test_server.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::HttpTestServer;
using testing_support::MakeResponse;

const fs::path kEngineFolder = XLDLD_FOLDER;

// The program's exit status; -1 when it did not end normally.
int ExitStatus(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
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
  const fs::path saved = sandbox.root() / "第1集.mp4";

  EXPECT_EQ(ExitStatus({platform, server.Url("/video.mp4"), saved.string(), "https://www.test/"}),
            0);
  EXPECT_EQ(ReadWhole(saved), body);
  EXPECT_EQ(server.LastRequest().HeaderValue("Referer"), "https://www.test/");

  EXPECT_EQ(
      ExitStatus({platform, server.Url("/missing"), (sandbox.root() / "missing.mp4").string()}), 1);
  EXPECT_FALSE(fs::exists(sandbox.root() / "missing.mp4"));
  EXPECT_FALSE(fs::exists(sandbox.root() / "missing.mp4.part"));

  EXPECT_EQ(ExitStatus({platform, server.Url("/video.mp4")}), 2) << "no output file";
}

TEST(MiniTPFw, HasNothingToDoAndExitsWithZero) {
  EXPECT_EQ(ExitStatus({(kEngineFolder / "MiniTPFw.exe").string()}), 0);
}

} // namespace
