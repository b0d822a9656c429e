// Extracting a 200 MB archive through SevenZipExtract against `7zz x` of the same archive, in the
// same run: wall time and peak resident memory of the extracting process, for a stored archive
// and for LZMA2 (7zz's default). The files are made when the benchmark starts and removed at its
// end; nothing of them is kept in the repository.
//
// Each iteration extracts once with each, into a fresh folder, in a child process of its own: the
// program's side installs the library as at start and calls SevenZipExtract. Which of the two
// goes first alternates, so that neither always meets the other's unwritten pages.

#include "engine/archive_extraction.h"
#include "engine/sevenzip_install.h"
#include "platform/fs/path_mapping.h"
#include "support/archive_tool.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 40;
constexpr std::size_t kFileSize = 5 << 20; // 40 files of 5 MiB: 200 MiB

struct Run {
  double seconds = 0;
  double peakMebibytes = 0;
  bool succeeded = false;
};

// Text-like content: words from a small vocabulary with random numbers between them, so that
// LZMA2 has real work to do (about 3:1) instead of storing incompressible blocks.
void WriteSampleFile(const fs::path& file, unsigned seed) {
  static const char* const kWords[] = {"archive", "library", "extract", "folder",  "progress",
                                       "record",  "engine",  "thread",  "message", "delay",
                                       "中文",    "下载",    "文件",    "目录",    "进度"};
  std::mt19937 generator(seed);
  std::string content;
  content.reserve(kFileSize + 64);
  while (content.size() < kFileSize) {
    content += kWords[generator() % std::size(kWords)];
    content += ' ';
    if (generator() % 4 == 0) content += std::to_string(generator() % 100000) + '\n';
  }
  content.resize(kFileSize);
  std::ofstream(file, std::ios::binary) << content;
}

class Workspace {
public:
  static Workspace& Get() {
    static Workspace workspace;
    return workspace;
  }
  bool ready() const { return ready_; }
  fs::path Archive(bool stored) const { return root_ / (stored ? "stored.7z" : "lzma2.7z"); }
  fs::path FreshFolder(const std::string& name) {
    const fs::path folder = root_ / "out" / (name + std::to_string(++count_));
    fs::remove_all(root_ / "out");
    fs::create_directories(folder);
    return folder;
  }
  const fs::path& temporaryFolder() const { return temporary_; }

private:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    temporary_ = root_ / "tmp";
    fs::create_directories(root_ / "data" / "XLDld");
    fs::create_directories(temporary_);
    for (int i = 0; i < kFiles; ++i)
      WriteSampleFile(root_ / "data" / "XLDld" / ("part" + std::to_string(i) + ".txt"), i);
    ready_ = testing_support::RunArchiveTool(
                 root_ / "data", {"a", "-bd", "-mx0", Archive(true).string(), "XLDld"}) &&
             testing_support::RunArchiveTool(root_ / "data",
                                             {"a", "-bd", Archive(false).string(), "XLDld"});
  }
  ~Workspace() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  fs::path root_;
  fs::path temporary_;
  int count_ = 0;
  bool ready_ = false;
};

// Waits for the child and takes its wall time from `start` and its peak resident size.
Run Finish(pid_t child, Clock::time_point start) {
  int status = 0;
  rusage usage{};
  Run run;
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peakMebibytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

Run ExtractWith7zz(const fs::path& archive, const fs::path& folder) {
  const std::string output = "-o" + folder.string();
  std::vector<char*> argv{const_cast<char*>("7zz"),
                          const_cast<char*>("x"),
                          const_cast<char*>("-bd"),
                          const_cast<char*>("-y"),
                          const_cast<char*>(output.c_str()),
                          const_cast<char*>(archive.c_str()),
                          nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "7zz", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? Finish(child, start) : Run{};
}

Run ExtractWithSevenZipExtract(const fs::path& archive, const fs::path& folder,
                               const fs::path& temporary) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("ORVANE_TEMP_DIR", temporary.c_str(), 1);
    InstallSevenZipDll();
    _exit(SevenZipExtract(ToWindowsPath(archive), ToWindowsPath(folder)) ? 0 : 1);
  }
  return child > 0 ? Finish(child, start) : Run{};
}

void Compare(benchmark::State& state, bool stored) {
  Workspace& workspace = Workspace::Get();
  if (!workspace.ready()) {
    state.SkipWithError("the archives could not be made");
    return;
  }
  const fs::path archive = workspace.Archive(stored);
  double ours = 0, theirs = 0, oursPeak = 0, theirsPeak = 0;
  bool toolFirst = true;
  for (auto _ : state) {
    Run tool, run;
    for (int turn = 0; turn < 2; ++turn) {
      const fs::path folder = workspace.FreshFolder("out");
      if ((turn == 0) == toolFirst) tool = ExtractWith7zz(archive, folder);
      else run = ExtractWithSevenZipExtract(archive, folder, workspace.temporaryFolder());
    }
    toolFirst = !toolFirst;
    if (!tool.succeeded || !run.succeeded) {
      state.SkipWithError("an extraction failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    ours += run.seconds;
    theirs += tool.seconds;
    oursPeak = std::max(oursPeak, run.peakMebibytes);
    theirsPeak = std::max(theirsPeak, tool.peakMebibytes);
  }
  if (theirs > 0) {
    state.counters["ratio_to_7zz"] = ours / theirs;
    state.counters["7zz_ms"] = theirs * 1000.0 / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = oursPeak;
    state.counters["7zz_peak_MiB"] = theirsPeak;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileSize);
}

void BM_ExtractStored200MiB(benchmark::State& state) { Compare(state, true); }
void BM_ExtractLzma2_200MiB(benchmark::State& state) { Compare(state, false); }

// Goal: the stored archive at most 1.2 times 7zz's wall time. LZMA2 is reported.
BENCHMARK(BM_ExtractStored200MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_ExtractLzma2_200MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
