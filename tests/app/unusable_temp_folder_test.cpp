// The real program with a temporary folder from which the archive library cannot be loaded: before
// its start ends with the message that names the library and the export, standard error says which
// file the loader refused and why.

#include "program_process.h"
#include "support/sandbox.h"
#include "support/service_double.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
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

} // namespace
