// The real program killed at many moments of its first start, while it writes the archive library
// and unpacks the download engine: the next start shows the window, keeps running, and leaves the
// engine folder as a start that nobody disturbed leaves it. Programs that start at the same time
// all get a working engine.

#include "embedded/EngineStampName.h"
#include "program_process.h"
#include "support/archive_tool.h"
#include "support/sandbox.h"
#include "support/service_double.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using app_test::DescribeEnd;
using app_test::ProgramProcess;
using testing_support::Digests;
using testing_support::FilesBelow;
using testing_support::Sandbox;

// Kills from the program's begin until the engine's folder appears (the archive library is
// written then), and from then on while the engine is unpacked, until its library is bound.
constexpr int kKillsBeforeUnpacking = 6;
constexpr int kKillsWhileUnpacking = 15;
// Kills and next starts run in this many sandboxes at a time.
constexpr int kLanes = 3;
// A start that has not bound the library by then never will: it has hung or shows an error.
constexpr auto kLongestStart = std::chrono::seconds(20);
// How long a start has to go on running once the library is bound.
constexpr auto kRunningAfterTheStart = std::chrono::milliseconds(200);

fs::path EngineFolder(const Sandbox& sandbox) {
  return fs::weakly_canonical(sandbox.tempDir()) / "xldld";
}

// The download library is mapped from the engine folder. The engine's start binds it only once
// the window is shown.
bool LibraryBound(pid_t process, const fs::path& engineFolder) {
  std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
  const std::string library = (engineFolder / "XLDld" / "xldl.dll").string();
  for (std::string line; std::getline(maps, line);)
    if (line.ends_with(" " + library)) return true;
  return false;
}

// Waits until the condition holds (true) or the program ends or takes too long (false).
bool WaitWhileRunning(ProgramProcess& program, const std::function<bool()>& condition) {
  for (const auto deadline = Clock::now() + kLongestStart; Clock::now() < deadline;) {
    if (program.Ended()) return false;
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool WaitForLibrary(ProgramProcess& program, const Sandbox& sandbox) {
  return WaitWhileRunning(program,
                          [&] { return LibraryBound(program.Id(), EngineFolder(sandbox)); });
}

// What a folder holds: every entry below it with its kind and permissions, and every file's
// content in short.
struct FolderState {
  std::map<std::string, std::string> entries;
  std::map<std::string, std::string> contents;
  bool operator==(const FolderState&) const = default;
};

FolderState StateOf(const fs::path& folder) {
  FolderState state{{}, Digests(FilesBelow(folder))};
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::file_status status = entry->symlink_status();
    state.entries[fs::relative(entry->path(), folder).generic_string()] =
        std::to_string(static_cast<int>(status.type())) + " " +
        std::to_string(static_cast<int>(status.permissions()));
  }
  return state;
}

std::string NamesOf(const FolderState& state) {
  std::string names;
  for (const auto& [name, description] : state.entries) names += " " + name;
  return names;
}

// "" for a start that binds the library and is still running a while later; else what it did.
std::string StartAndWatch(const Sandbox& sandbox) {
  ProgramProcess program(sandbox);
  if (!program.Started()) return "could not be started";
  const bool bound = WaitForLibrary(program, sandbox);
  if (bound) std::this_thread::sleep_for(kRunningAfterTheStart);
  if (bound && !program.Ended()) return "";
  std::string what = bound ? "bound the library, then ended" : "never bound the library";
  if (const auto ended = program.Ended()) what += " (" + DescribeEnd(*ended) + ")";
  program.EndWith(SIGKILL);
  return what + "\n" + program.ErrorOutput();
}

// How long a start that nobody disturbs takes until the engine's folder appears, and from then
// until the library is bound; its engine folder.
struct Undisturbed {
  Clock::duration untilFolder{};
  Clock::duration whileUnpacking{};
  FolderState engine;
};

Undisturbed WatchAnUndisturbedStart() {
  Undisturbed undisturbed;
  const Sandbox sandbox;
  const auto begun = Clock::now();
  ProgramProcess program(sandbox);
  if (!WaitWhileRunning(program, [&] { return fs::exists(EngineFolder(sandbox)); }))
    return undisturbed;
  const auto folderMade = Clock::now();
  if (!WaitForLibrary(program, sandbox)) return undisturbed;
  undisturbed.untilFolder = folderMade - begun;
  undisturbed.whileUnpacking = Clock::now() - folderMade;
  program.EndWith(SIGKILL);
  undisturbed.engine = StateOf(EngineFolder(sandbox));
  return undisturbed;
}

// A moment of the first start: after its begin, or after the engine's folder appears.
struct KillPoint {
  bool afterTheFolder = false;
  Clock::duration delay{};
  int signal = SIGKILL;
};

std::string Describe(const KillPoint& point) {
  return std::string(point.signal == SIGKILL ? "SIGKILL " : "SIGTERM ") +
         std::to_string(
             std::chrono::duration_cast<std::chrono::milliseconds>(point.delay).count()) +
         " ms after " + (point.afterTheFolder ? "the engine's folder appeared" : "the begin");
}

// Kills a first start at the point, then starts again; "" when the next start does all it
// should.
std::string KillThenStartAgain(const KillPoint& point, const Sandbox& sandbox,
                               const FolderState& engine) {
  {
    ProgramProcess first(sandbox, "first-errors.txt");
    if (point.afterTheFolder)
      WaitWhileRunning(first, [&] { return fs::exists(EngineFolder(sandbox)); });
    std::this_thread::sleep_for(point.delay);
    first.EndWith(point.signal);
  }
  if (const std::string failure = StartAndWatch(sandbox); !failure.empty())
    return "the next start " + failure;
  if (const FolderState left = StateOf(EngineFolder(sandbox)); left != engine)
    return "the engine folder differs from an undisturbed start's; it holds" + NamesOf(left);
  if (fs::exists(sandbox.tempDir() / "download.7z")) return "download.7z was left";
  return "";
}

class KilledStart : public testing::Test {
protected:
  void SetUp() override {
    // The account query of each start goes to the double, never out of this machine.
    testing_support::ServiceDouble::Shared().Reset();
  }
};

TEST_F(KilledStart, TheNextStartShowsTheWindowAndLeavesTheEngineAsAnUndisturbedOne) {
  const Undisturbed undisturbed = WatchAnUndisturbedStart();
  ASSERT_FALSE(undisturbed.engine.entries.empty())
      << "an undisturbed start did not bind the library";

  std::vector<KillPoint> points;
  for (int i = 0; i < kKillsBeforeUnpacking; ++i)
    points.push_back({false, undisturbed.untilFolder * i / kKillsBeforeUnpacking});
  for (int i = 0; i < kKillsWhileUnpacking; ++i)
    points.push_back({true, undisturbed.whileUnpacking * i / (kKillsWhileUnpacking - 1)});
  for (std::size_t i = 0; i < points.size(); ++i) points[i].signal = i % 2 ? SIGTERM : SIGKILL;

  // Made here: a sandbox sets this process's environment, which the lanes read.
  std::vector<std::unique_ptr<Sandbox>> sandboxes;
  for (std::size_t i = 0; i < points.size(); ++i) sandboxes.push_back(std::make_unique<Sandbox>());
  // Each lane stops at its first failure: a next start that hangs costs the longest wait.
  std::vector<std::string> failures(points.size());
  std::vector<std::thread> lanes;
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    lanes.emplace_back([&, lane] {
      for (std::size_t i = lane; i < points.size(); i += kLanes) {
        failures[i] = KillThenStartAgain(points[i], *sandboxes[i], undisturbed.engine);
        sandboxes[i].reset();
        if (!failures[i].empty()) break;
      }
    });
  }
  for (std::thread& lane : lanes) lane.join();
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(failures[i], "") << "killed with " << Describe(points[i]);
}

// Two programs start at once on an empty temporary folder, and a third while they unpack.
TEST_F(KilledStart, ProgramsStartingTogetherAllGetAWorkingEngine) {
  const Sandbox sandbox;
  std::vector<std::unique_ptr<ProgramProcess>> programs;
  for (int i = 0; i < 3; ++i) {
    if (i == 2) WaitWhileRunning(*programs[0], [&] { return fs::exists(EngineFolder(sandbox)); });
    programs.push_back(
        std::make_unique<ProgramProcess>(sandbox, "errors-" + std::to_string(i) + ".txt"));
  }
  for (std::size_t i = 0; i < programs.size(); ++i)
    EXPECT_TRUE(WaitForLibrary(*programs[i], sandbox)) << i << "\n" << programs[i]->ErrorOutput();
  std::this_thread::sleep_for(kRunningAfterTheStart);
  for (std::size_t i = 0; i < programs.size(); ++i)
    EXPECT_FALSE(programs[i]->Ended()) << i << "\n" << programs[i]->ErrorOutput();
  programs.clear();
  const auto stamp = EngineStampName();
  EXPECT_EQ(NamesOf(StateOf(EngineFolder(sandbox))),
            " XLDld XLDld/MiniTPFw.exe XLDld/MiniThunderPlatform.exe XLDld/" +
                std::string(stamp.begin(), stamp.end()) + " XLDld/xldl.dll");
}

} // namespace
