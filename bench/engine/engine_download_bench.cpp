// One 200 MB file from a local nginx, fetched in the same run by the download library (a whole
// task, create to complete, in this process), by its command-line front end, by `curl -o` and by
// aria2c at 4 connections (`-x4 -s4`) and at the library's 8 (`-x8 -s8`); once at full speed and
// once with nginx holding each connection to 20 MB/s, as video CDNs do. Counters: each tool's wall
// time in seconds, the library's and the front end's time as a fraction of curl's (goals: at most
// 1.0 at full speed, 0.35 when limited), and of curl's followed by `sync` of curl's file (the
// library puts its file on the disk before naming it; goal: at most 1.1 at full speed), aria2c's
// time as a multiple of the library's (goal at 4 connections: at least 3; at 8: at least 1), and
// how far the resident memory of this process grew during the library's download (goal: at most
// 32 MB). Every download starts with nothing left to write on the disk. nginx runs as packaged,
// with a worker per processor.

#include "bench_measures.h"
#include "outside/xldl/task_record_builder.h"
#include "outside/xldl/xldl.h"
#include "support/nginx_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 200 * 1000 * 1000;
constexpr long long kLimitedBytesPerSecond = 20 * 1000 * 1000;

struct Setup {
  testing_support::NginxProcess nginx{
      {.limitedBytesPerSecond = kLimitedBytesPerSecond, .workerProcesses = 0}};
  fs::path output;

  Setup() {
    bench::WriteRandomFile(nginx.Root() / "video.bin", kFileBytes);
    output = nginx.Root().parent_path() / "out";
    fs::create_directories(output);
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

struct Run {
  double seconds = 0;
  long peakRssKb = 0;
};

// Runs the program to its end, its progress output silenced; its wall time and peak resident
// memory.
Run RunProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments[0] + " failed");
  return {elapsed.count(), usage.ru_maxrss};
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A whole task through the library; its wall time and how far this process's memory grew.
Run LibraryTask(const std::string& url, const fs::path& folder) {
  XL_Init();
  const long before = ResidentKb();
  long highest = before;
  const auto record =
      xldl_testing::TaskRecord({url, "", "", "library.bin", xldl_testing::WindowsFolder(folder)});
  const auto start = Clock::now();
  const std::int32_t task = XL_CreateTask(record.data());
  XL_StartTask(task);
  xldl_testing::TaskState state;
  while (xldl_testing::QueryTask(task, state) && state.status != xldl_testing::kComplete &&
         state.status != xldl_testing::kError) {
    highest = std::max(highest, ResidentKb());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  XL_DeleteTask(task);
  if (state.status != xldl_testing::kComplete) throw std::runtime_error("library task failed");
  return {elapsed.count(), highest - before};
}

void CompareDownloaders(benchmark::State& state, const std::string& path) {
  Setup& setup = Shared();
  const std::string url = setup.nginx.Url(path);
  const fs::path out = setup.output;
  const std::string frontEnd = (fs::path(XLDLD_FOLDER) / "MiniThunderPlatform.exe").string();
  Run library, front, curl, aria2, aria2AtEight;
  double syncSeconds = 0;
  long rssGrowthKb = 0;
  const auto aria2WithConnections = [&](const std::string& connections) {
    bench::SettleDisk();
    return RunProgram({"aria2c", "-q", "-x" + connections, "-s" + connections,
                       "--allow-overwrite=true", "--file-allocation=none", "-d", out.string(), "-o",
                       "aria2-" + connections + ".bin", url});
  };
  for (auto _ : state) {
    bench::SettleDisk();
    const Run libraryRun = LibraryTask(url, out);
    bench::SettleDisk();
    const Run frontRun = RunProgram({frontEnd, url, (out / "front.bin").string()});
    bench::SettleDisk();
    const Run curlRun = RunProgram({"curl", "-s", "-o", (out / "curl.bin").string(), url});
    syncSeconds += bench::SyncSeconds(out / "curl.bin");
    const Run aria2Run = aria2WithConnections("4");
    const Run aria2AtEightRun = aria2WithConnections("8");
    for (const char* name :
         {"library.bin", "front.bin", "curl.bin", "aria2-4.bin", "aria2-8.bin"}) {
      if (fs::file_size(out / name) != kFileBytes) state.SkipWithError(name);
      fs::remove(out / name);
    }
    library.seconds += libraryRun.seconds;
    front.seconds += frontRun.seconds;
    curl.seconds += curlRun.seconds;
    aria2.seconds += aria2Run.seconds;
    aria2AtEight.seconds += aria2AtEightRun.seconds;
    rssGrowthKb = std::max(rssGrowthKb, libraryRun.peakRssKb);
    front.peakRssKb = std::max(front.peakRssKb, frontRun.peakRssKb);
    state.SetIterationTime(libraryRun.seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["library_s"] = library.seconds / n;
  state.counters["front_end_s"] = front.seconds / n;
  state.counters["curl_s"] = curl.seconds / n;
  state.counters["aria2c_s"] = aria2.seconds / n;
  state.counters["aria2c_x8_s"] = aria2AtEight.seconds / n;
  state.counters["curl_sync_s"] = (curl.seconds + syncSeconds) / n;
  state.counters["library_vs_curl"] = library.seconds / curl.seconds;
  state.counters["front_end_vs_curl"] = front.seconds / curl.seconds;
  state.counters["library_vs_curl_sync"] = library.seconds / (curl.seconds + syncSeconds);
  state.counters["front_end_vs_curl_sync"] = front.seconds / (curl.seconds + syncSeconds);
  state.counters["aria2c_vs_library"] = aria2.seconds / library.seconds;
  state.counters["aria2c_x8_vs_library"] = aria2AtEight.seconds / library.seconds;
  state.counters["library_rss_growth_MB"] = rssGrowthKb / 1024.0;
  state.counters["front_end_peak_rss_MB"] = front.peakRssKb / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void BM_Download200MB(benchmark::State& state) { CompareDownloaders(state, "/video.bin"); }
BENCHMARK(BM_Download200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Download200MBLimitedPerConnection(benchmark::State& state) {
  CompareDownloaders(state, "/limited/video.bin");
}
BENCHMARK(BM_Download200MBLimitedPerConnection)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
