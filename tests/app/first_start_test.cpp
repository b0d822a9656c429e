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

// How many kills fall in each stretch of the first start (Stretch below).
constexpr int kKillsPerStretch[] = {2, 5, 13};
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

// The stretches of a start in which it writes files, each from a moment that the test sees: from
// its begin; from the first file in the temporary folder, while the archive library is written;
// from the engine folder's making, while the engine is unpacked, until its library is bound.
enum class Stretch { FromTheBegin, WhileTheArchiveLibraryIsWritten, WhileTheEngineIsUnpacked };
constexpr const char* kStretchBegins[] = {"the begin", "the first file in the temporary folder",
                                          "the engine folder's making"};

// Whether the moment that begins the stretch has come.
bool StretchBegun(Stretch stretch, const Sandbox& sandbox) {
  switch (stretch) {
  case Stretch::FromTheBegin:
    return true;
  case Stretch::WhileTheArchiveLibraryIsWritten:
    return !fs::is_empty(sandbox.tempDir());
  case Stretch::WhileTheEngineIsUnpacked:
    return fs::exists(EngineFolder(sandbox));
  }
  return true;
}

// How long each stretch of a start that nobody disturbs lasts, and its engine folder.
struct Undisturbed {
  Clock::duration stretches[3]{};
  FolderState engine;
};

Undisturbed WatchAnUndisturbedStart() {
  Undisturbed undisturbed;
  const Sandbox sandbox;
  ProgramProcess program(sandbox);
  const std::function<bool()> ends[] = {
      [&] { return StretchBegun(Stretch::WhileTheArchiveLibraryIsWritten, sandbox); },
      [&] { return fs::exists(sandbox.tempDir() / "7-zip32.dll"); },
      [&] { return LibraryBound(program.Id(), EngineFolder(sandbox)); }};
  for (int stretch = 0; stretch < 3; ++stretch) {
    if (!WaitWhileRunning(program,
                          [&] { return StretchBegun(static_cast<Stretch>(stretch), sandbox); }))
      return undisturbed;
    const auto begun = Clock::now();
    if (!WaitWhileRunning(program, ends[stretch])) return undisturbed;
    undisturbed.stretches[stretch] = Clock::now() - begun;
  }
  program.EndWith(SIGKILL);
  undisturbed.engine = StateOf(EngineFolder(sandbox));
  return undisturbed;
}

struct KillPoint {
  Stretch stretch = Stretch::FromTheBegin;
  Clock::duration delay{};
  int signal = SIGKILL;
};

std::string Describe(const KillPoint& point) {
  return std::string(point.signal == SIGKILL ? "SIGKILL " : "SIGTERM ") +
         std::to_string(
             std::chrono::duration_cast<std::chrono::milliseconds>(point.delay).count()) +
         " ms after " + kStretchBegins[static_cast<int>(point.stretch)];
}

// Kills a first start at the point, then starts again; "" when the next start does all it
// should.
std::string KillThenStartAgain(const KillPoint& point, const Sandbox& sandbox,
                               const FolderState& engine) {
  {
    ProgramProcess first(sandbox, "first-errors.txt");
    WaitWhileRunning(first, [&] { return StretchBegun(point.stretch, sandbox); });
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

class FirstStart : public testing::Test {
protected:
  void SetUp() override {
    // The account query of each start goes to the double, never out of this machine.
    testing_support::ServiceDouble::Shared().Reset();
  }
};

TEST_F(FirstStart, KilledAtManyMomentsLeavesTheNextStartAWorkingEngine) {
  const Undisturbed undisturbed = WatchAnUndisturbedStart();
  ASSERT_FALSE(undisturbed.engine.entries.empty())
      << "an undisturbed start did not bind the library";

  // The kills run beside one another, so a stretch may take longer than it did undisturbed: they
  // spread over half as much again.
  std::vector<KillPoint> points;
  for (int stretch = 0; stretch < 3; ++stretch) {
    for (int i = 0; i < kKillsPerStretch[stretch]; ++i) {
      points.push_back({static_cast<Stretch>(stretch),
                        undisturbed.stretches[stretch] * 3 / 2 * i / kKillsPerStretch[stretch],
                        points.size() % 2 ? SIGTERM : SIGKILL});
    }
  }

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
TEST_F(FirstStart, ProgramsStartingTogetherAllGetAWorkingEngine) {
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
