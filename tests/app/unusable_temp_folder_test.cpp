// The real program with a temporary folder from which the archive library cannot be loaded: before
// its start ends with the message that names the library and the export, standard error says which
// file the loader refused and why. With one that cannot be made at all, it says so, and nothing is
// taken from the folder it was started in instead.

#include "program_process.h"
#include "support/sandbox.h"
#include "support/service_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::DescribeEnd;
using app_test::ProgramProcess;
using testing_support::Sandbox;

// The library is bound right after the window appears; a loaded machine may take a while to get
// there.
constexpr auto kLongestStart = std::chrono::seconds(30);

// The launcher's own exit code when it could not make the folder.
constexpr int kFolderNotMade = 77;

struct Case {
  const char* what;
  // Readies the sandbox's temporary folder; gives the launcher that starts the program.
  std::function<std::vector<std::string>(const Sandbox&)> prepare;
  const char* reason; // the loader's text for the library file in the temporary folder
};

TEST(UnusableTemporaryFolder, EndsTheStartAndSaysWhichFileTheLoaderRefusedAndWhy) {
  // The account query of the start goes to the double, never out of this machine.
  testing_support::ServiceDouble::Shared().Reset();
  const Case cases[] = {
      {"a folder in the place of the library file",
       [](const Sandbox& sandbox) -> std::vector<std::string> {
         fs::create_directory(sandbox.tempDir() / "7-zip32.dll");
         return {};
       },
       "cannot read file data: Is a directory"},
      // A file system mounted noexec, in a mount namespace of the program's own (with a user
      // namespace, so that no privileges are needed where the kernel allows them).
      {"a temporary folder on a file system that does not allow running programs",
       [](const Sandbox& sandbox) -> std::vector<std::string> {
         return {"unshare",
                 "--map-root-user",
                 "--mount",
                 "sh",
                 "-c",
                 "mount -t tmpfs -o noexec,mode=0700 orvane-noexec \"$0\" || exit " +
                     std::to_string(kFolderNotMade) + "; exec \"$1\"",
                 sandbox.tempDir().string()};
       },
       "failed to map segment from shared object"},
  };
  std::string skipped;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const Sandbox sandbox;
    const std::string refusal = "Orvane: cannot load " +
                                (sandbox.tempDir() / "7-zip32.dll").string() + ": " + test.reason +
                                "\n";
    ProgramProcess program(sandbox, "errors.txt", test.prepare(sandbox));
    if (!program.Started()) {
      skipped += std::string(test.what) + ": its launcher could not be started. ";
      continue;
    }
    bool reported = false;
    for (const auto deadline = std::chrono::steady_clock::now() + kLongestStart;
         !reported && !program.Ended() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      reported = program.ErrorOutput().find(refusal) != std::string::npos;
    if (const auto ended = program.Ended();
        ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == kFolderNotMade) {
      skipped += std::string(test.what) + " could not be made here: " + program.ErrorOutput();
      continue;
    }
    // The message box of the fatal error waits for the user; the lines are out before it.
    program.EndWith(SIGKILL);
    const std::string errorOutput = program.ErrorOutput();
    EXPECT_NE(errorOutput.find(refusal), std::string::npos) << errorOutput;
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(UnusableTemporaryFolder, OneThatCannotBeMadeLetsNothingRunFromTheFolderTheProgramStartedIn) {
  testing_support::ServiceDouble::Shared().Reset();
  const Sandbox sandbox;
  // The engine's folder as a bare name would be found here, with companions that leave a mark.
  const fs::path startFolder = sandbox.root() / "start";
  const fs::path decoys = startFolder / "xldld" / "XLDld";
  fs::create_directories(decoys);
  fs::copy_file(fs::path(XLDLD_FOLDER) / "xldl.dll", decoys / "xldl.dll");
  const fs::path mark = sandbox.root() / "a decoy ran";
  for (const char* companion : {"MiniTPFw.exe", "MiniThunderPlatform.exe"}) {
    std::ofstream(decoys / companion) << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
    fs::permissions(decoys / companion, fs::perms::owner_all);
  }
  std::ofstream(sandbox.root() / "a file") << "in the way";
  const fs::path unmakeable = sandbox.root() / "a file" / "temp";
  ProgramProcess program(sandbox, "errors.txt",
                         {"sh", "-c", "cd \"$0\" && ORVANE_TEMP_DIR=\"$1\" exec \"$2\"",
                          startFolder.string(), unmakeable.string()});
  ASSERT_TRUE(program.Started());
  // Said at the start and again by the engine's start once the window shows.
  const std::string said = "Orvane: no temporary folder: " + unmakeable.string();
  const auto saidTwice = [&] {
    const std::string errors = program.ErrorOutput();
    const auto first = errors.find(said);
    return first != std::string::npos && errors.find(said, first + 1) != std::string::npos;
  };
  for (const auto deadline = std::chrono::steady_clock::now() + kLongestStart;
       !saidTwice() && !program.Ended() && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
  }
  ASSERT_TRUE(saidTwice()) << program.ErrorOutput();
  // Room for what the engine's start would do next, had it a place.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(program.Ended()) << DescribeEnd(*program.Ended()) << program.ErrorOutput();
  program.EndWith(SIGKILL);
  EXPECT_FALSE(fs::exists(mark));
  std::vector<std::string> startFolderHolds;
  for (const auto& entry : fs::recursive_directory_iterator(startFolder))
    startFolderHolds.push_back(fs::relative(entry.path(), startFolder).string());
  std::sort(startFolderHolds.begin(), startFolderHolds.end());
  EXPECT_EQ(startFolderHolds, (std::vector<std::string>{
                                  "xldld", "xldld/XLDld", "xldld/XLDld/MiniTPFw.exe",
                                  "xldld/XLDld/MiniThunderPlatform.exe", "xldld/XLDld/xldl.dll"}));
}

} // namespace
