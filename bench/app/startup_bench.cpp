// Whole-process figures of the real program: the time from starting it to its main window being
// mapped on an X server, and its resident memory once it sits idle. Each run starts Orvane on a
// private Xvfb server of its own, with private data and temporary folders; the first start, which
// unpacks the download engine, is measured apart from later ones. The yardstick is a bare Qt
// window (bare_window.cpp), started the same way and in turn with Orvane's starts, so that the
// load of a shared machine falls on both alike.

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::optional<pid_t> Spawn(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment,
                           posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment(extraEnvironment);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
    return std::nullopt;
  return child;
}

void Stop(pid_t child) {
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}

// A private X server for the whole benchmark run, stopped when the program ends.
class XServer {
public:
  static XServer& Get() {
    static XServer server;
    return server;
  }

  bool ready() const { return connection_ != nullptr; }
  const std::string& display() const { return display_; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

private:
  XServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    const auto server = Spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"},
                              {});
    close(pipeEnds[1]);
    if (!server) return;
    pid_ = *server;
    std::string number;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
      return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
  }
  ~XServer() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    if (pid_ != 0) Stop(pid_);
  }

  pid_t pid_ = 0;
  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

std::string WindowName(xcb_connection_t* connection, xcb_window_t window) {
  const auto cookie =
      xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply == nullptr) return {};
  std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return name;
}

// Waits until a top-level window of that name is mapped; false after ten seconds.
bool WaitForWindow(XServer& server, const std::string& name) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd descriptor{xcb_get_file_descriptor(server.connection()), POLLIN, 0};
  while (Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(server.connection())) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
      std::free(event);
      if (mapped && WindowName(server.connection(), window) == name) return true;
    }
    poll(&descriptor, 1, 50);
  }
  return false;
}

long ResidentKilobytes(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// CPU time that all threads of the process have used so far. On a busy machine it varies far less
// than the wall-clock time.
double CpuSeconds(pid_t process) {
  long long nanoseconds = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    long long onCpu = 0;
    if (std::ifstream(task.path() / "schedstat") >> onCpu) nanoseconds += onCpu;
  }
  return static_cast<double>(nanoseconds) / 1e9;
}

struct Started {
  pid_t process;
  double seconds;
  double cpuSeconds;
};

// Starts the program and waits for its window of that name.
std::optional<Started> StartWindow(XServer& server, const std::string& program,
                                   const std::string& windowName,
                                   const std::vector<std::string>& environment) {
  const auto start = Clock::now();
  const auto child = Spawn({program}, environment);
  if (!child) return std::nullopt;
  if (!WaitForWindow(server, windowName)) {
    Stop(*child);
    return std::nullopt;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return Started{*child, seconds, CpuSeconds(*child)};
}

std::optional<Started> StartProgram(XServer& server, const std::filesystem::path& folder,
                                    const std::string& locale) {
  // The account query of the start goes to a closed port of this machine, never outside.
  const std::string nowhere = "127.0.0.1:9";
  return StartWindow(server, ORVANE_PROGRAM, "Orvane",
                     {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb",
                      "ORVANE_DATA_DIR=" + (folder / "data").string(),
                      "ORVANE_TEMP_DIR=" + (folder / "tmp").string(), "LC_ALL=" + locale,
                      "LANGUAGE=", "ORVANE_WEB_HOST=" + nowhere, "ORVANE_API_HOST=" + nowhere,
                      "ORVANE_IMAGE_HOST=" + nowhere, "ORVANE_LOGIN_HOST=" + nowhere});
}

std::optional<Started> StartBareWindow(XServer& server, const std::string& locale) {
  return StartWindow(
      server, BARE_WINDOW_PROGRAM, "Bare window",
      {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb", "LC_ALL=" + locale, "LANGUAGE="});
}

std::filesystem::path PrivateFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What one start measures: the bare window; Orvane on a later start, which finds the download
// engine unpacked; Orvane on its first start, into an empty temporary folder.
enum class Contender { BareWindow, OrvaneLater, OrvaneFirst };
constexpr std::array kContenders = {Contender::BareWindow, Contender::OrvaneLater,
                                    Contender::OrvaneFirst};

// Folders of Orvane's starts: a later start's keeps its engine from start to start, a first
// start's temporary folder is emptied before each.
struct StartFolders {
  StartFolders() : later(PrivateFolder()), first(PrivateFolder()) {}
  ~StartFolders() {
    std::filesystem::remove_all(later);
    std::filesystem::remove_all(first);
  }
  StartFolders(const StartFolders&) = delete;
  StartFolders& operator=(const StartFolders&) = delete;

  std::filesystem::path later;
  std::filesystem::path first;
};

std::optional<Started> Start(XServer& server, Contender contender, const StartFolders& folders,
                             const std::string& locale) {
  switch (contender) {
  case Contender::BareWindow:
    return StartBareWindow(server, locale);
  case Contender::OrvaneLater:
    return StartProgram(server, folders.later, locale);
  case Contender::OrvaneFirst:
    std::filesystem::remove_all(folders.first / "tmp");
    return StartProgram(server, folders.first, locale);
  }
  return std::nullopt;
}

// Each iteration is one round that starts all three in turn, the order turning from round to
// round, so that a busy moment of the machine falls on all of them alike. The figures are the
// medians, and Orvane's against the bare window's; the iteration time is Orvane's later start.
void BM_StartComparedWithBareWindow(benchmark::State& state) {
  XServer& server = XServer::Get();
  if (!server.ready()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const std::string locale = "C.UTF-8";
  const StartFolders folders;
  // One start of each beforehand: the files are in the page cache and the later start's engine
  // is in place.
  for (const Contender contender : kContenders) {
    if (const auto started = Start(server, contender, folders, locale)) Stop(started->process);
  }
  std::array<std::vector<double>, kContenders.size()> seconds;
  std::size_t round = 0;
  for (auto _ : state) {
    for (std::size_t turn = 0; turn < kContenders.size(); ++turn) {
      const std::size_t index = (round + turn) % kContenders.size();
      const auto started = Start(server, kContenders[index], folders, locale);
      if (!started) {
        state.SkipWithError("a window did not appear");
        return;
      }
      seconds[index].push_back(started->seconds);
      Stop(started->process);
    }
    state.SetIterationTime(seconds[1].back());
    ++round;
  }
  const double bare = Median(seconds[0]);
  const double later = Median(seconds[1]);
  const double first = Median(seconds[2]);
  state.counters["bare_ms"] = bare * 1000;
  state.counters["later_ms"] = later * 1000;
  state.counters["first_ms"] = first * 1000;
  state.counters["later_ratio"] = later / bare;
  state.counters["first_ratio"] = first / bare;
}
BENCHMARK(BM_StartComparedWithBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// Under a Chinese locale the program also loads Qt's own Chinese texts.
void BM_StartToMainWindowShownChinese(benchmark::State& state) {
  XServer& server = XServer::Get();
  if (!server.ready()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const std::string locale = "zh_CN.UTF-8";
  const StartFolders folders;
  if (const auto started = StartProgram(server, folders.later, locale)) Stop(started->process);
  double cpuSeconds = 0;
  for (auto _ : state) {
    const auto started = StartProgram(server, folders.later, locale);
    if (!started) {
      state.SkipWithError("the main window did not appear");
      return;
    }
    state.SetIterationTime(started->seconds);
    cpuSeconds += started->cpuSeconds;
    Stop(started->process);
  }
  state.counters["cpu_ms"] =
      benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToMainWindowShownChinese)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Idle: the window is up and only its one-second timer runs (and, in Orvane, whatever the start
// left behind it). Orvane and the bare window take turns.
void BM_ResidentMemoryAtIdle(benchmark::State& state) {
  XServer& server = XServer::Get();
  if (!server.ready()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const StartFolders folders;
  std::vector<double> orvane;
  std::vector<double> bare;
  for (auto _ : state) {
    for (const Contender contender : {Contender::OrvaneLater, Contender::BareWindow}) {
      const auto started = Start(server, contender, folders, "C.UTF-8");
      if (!started) {
        state.SkipWithError("a window did not appear");
        return;
      }
      std::this_thread::sleep_for(std::chrono::seconds(2));
      const double mebibytes = static_cast<double>(ResidentKilobytes(started->process)) / 1024;
      (contender == Contender::BareWindow ? bare : orvane).push_back(mebibytes);
      Stop(started->process);
    }
  }
  state.counters["orvane_rss_MiB"] = Median(orvane);
  state.counters["bare_rss_MiB"] = Median(bare);
}
BENCHMARK(BM_ResidentMemoryAtIdle)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
