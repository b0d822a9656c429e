// Whole-process figures of the real program: the time from starting it to its main window being
// mapped on an X server, and its resident memory once it sits idle. Each run starts Orvane on a
// private Xvfb server of its own, with private data and temporary folders; the first start, which
// unpacks the download engine, is measured apart from later ones.

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Waits until a top-level window named "Orvane" is mapped; false after ten seconds.
bool WaitForMainWindow(XServer& server) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd descriptor{xcb_get_file_descriptor(server.connection()), POLLIN, 0};
  while (Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(server.connection())) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
      std::free(event);
      if (mapped && WindowName(server.connection(), window) == "Orvane") return true;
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

std::optional<Started> StartProgram(XServer& server, const std::filesystem::path& folder,
                                    const std::string& locale) {
  const auto start = Clock::now();
  // The account query of the start goes to a closed port of this machine, never outside.
  const std::string nowhere = "127.0.0.1:9";
  const auto child = Spawn({ORVANE_PROGRAM},
                           {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb",
                            "ORVANE_DATA_DIR=" + (folder / "data").string(),
                            "ORVANE_TEMP_DIR=" + (folder / "tmp").string(), "LC_ALL=" + locale,
                            "LANGUAGE=", "ORVANE_WEB_HOST=" + nowhere, "ORVANE_API_HOST=" + nowhere,
                            "ORVANE_IMAGE_HOST=" + nowhere, "ORVANE_LOGIN_HOST=" + nowhere});
  if (!child) return std::nullopt;
  if (!WaitForMainWindow(server)) {
    Stop(*child);
    return std::nullopt;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return Started{*child, seconds, CpuSeconds(*child)};
}

std::filesystem::path PrivateFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Which start of the program an iteration measures: the first one, which unpacks the download
// engine into an empty temporary folder, or a later one, which finds it there.
enum class StartKind { First, Later };

// Starts the program once per iteration, under the locale, and hands each run to `measure`, which
// gets the started process and the seconds it took to show its window; the process is stopped
// afterwards.
template <typename Measure>
void RunStarts(benchmark::State& state, const std::string& locale, Measure measure,
               StartKind kind = StartKind::Later) {
  XServer& server = XServer::Get();
  if (!server.ready()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const std::filesystem::path folder = PrivateFolder();
  // One start beforehand leaves the engine in place for later starts.
  if (kind == StartKind::Later) {
    if (const auto started = StartProgram(server, folder, locale)) Stop(started->process);
  }
  for (auto _ : state) {
    if (kind == StartKind::First) std::filesystem::remove_all(folder / "tmp");
    const auto started = StartProgram(server, folder, locale);
    if (!started) {
      state.SkipWithError("the main window did not appear");
      break;
    }
    measure(*started);
    Stop(started->process);
  }
  std::filesystem::remove_all(folder);
}

void MeasureStarts(benchmark::State& state, const char* locale, StartKind kind) {
  double cpuSeconds = 0;
  RunStarts(
      state, locale,
      [&](const Started& started) {
        state.SetIterationTime(started.seconds);
        cpuSeconds += started.cpuSeconds;
      },
      kind);
  state.counters["cpu_ms"] =
      benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
}

// Under a Chinese locale the program also loads Qt's own Chinese texts.
void BM_StartToMainWindowShown(benchmark::State& state, const char* locale) {
  MeasureStarts(state, locale, StartKind::Later);
}
BENCHMARK_CAPTURE(BM_StartToMainWindowShown, c_locale, "C.UTF-8")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StartToMainWindowShown, chinese_locale, "zh_CN.UTF-8")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The first start unpacks the download engine.
void BM_FirstStartToMainWindowShown(benchmark::State& state) {
  MeasureStarts(state, "C.UTF-8", StartKind::First);
}
BENCHMARK(BM_FirstStartToMainWindowShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_ResidentMemoryAtIdle(benchmark::State& state) {
  long kilobytes = 0;
  RunStarts(state, "C.UTF-8", [&](const Started& started) {
    // Idle: the window is up and only its one-second timer runs.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    kilobytes = ResidentKilobytes(started.process);
  });
  state.counters["rss_MiB"] = static_cast<double>(kilobytes) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryAtIdle)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
