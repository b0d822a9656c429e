// One 200 MB download through the main window (offscreen), from the download button to the
// completion dialog, the selected row pointing at a file on a local nginx; in the same run
// `curl -o` fetches the same file. The "time_over_curl" counter is the window's time divided by
// curl's (goal: at most 1.2); "time_over_curl_sync" divides it by curl's followed by `sync` of
// curl's file, as the download puts its file on the disk before naming it (goal: at most 1.1).
// Each download starts with nothing left to write on the disk.

#include "app/download_request.h"
#include "app/engine_start.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "bench_measures.h"
#include "engine/sevenzip_install.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "support/nginx_process.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace main_window;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 200 * 1000 * 1000;

ControlRef Control(const char* name) { return {kWindow, name}; }

// nginx with the file, and the window with one row whose stream is that file, made once.
struct Setup {
  testing_support::NginxProcess nginx{{.workerProcesses = 0}};
  fs::path output;

  Setup() {
    bench::WriteRandomFile(nginx.Root() / "video.mp4", kFileBytes);
    output = nginx.Root().parent_path() / "out";
    fs::create_directories(output);
    const fs::path home = nginx.Root().parent_path();
    setenv("ORVANE_DATA_DIR", (home / "data").c_str(), 1);
    setenv("ORVANE_TEMP_DIR", (home / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RuntimeStartup();
    CreateEngineObject();
    InstallSevenZipDll();
    LoadStartWindow(Definition());
    // The engine starts once the window is shown; the downloads measured here come after that.
    WaitForEngineStart();
    ListAppendRow(Control(kParts), "1");
    ListSetCell(Control(kParts), 0, 1, "video");
    ListSetCell(Control(kParts), 0, 3, "1080P mp4");
    ListSetCell(Control(kParts), 0, 4, nginx.Url("/video.mp4"));
    QTreeWidget* list = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (list == nullptr) list = window->findChild<QTreeWidget*>(QString::fromUtf8(kParts));
    if (list == nullptr) throw std::runtime_error("no part list");
    list->setCurrentItem(list->topLevelItem(0));
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// Calls `answer` with the next modal dialog, however long it takes to come.
void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    poll->stop();
    poll->deleteLater();
    answer(modal);
  });
  poll->start(1);
}

// From the button to the completion dialog, the file saved as window.mp4.
double WindowSeconds(const fs::path& folder) {
  Clock::time_point completed;
  AnswerNextModal([&](QWidget* dialog) {
    auto* box = qobject_cast<QFileDialog*>(dialog);
    if (box == nullptr) throw std::runtime_error("no save dialog");
    box->setDirectory(QString::fromStdString(folder.string()));
    box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("window.mp4");
    QMetaObject::invokeMethod(box, "accept");
    AnswerNextModal([&](QWidget* done) {
      completed = Clock::now();
      if (auto* check = done->findChild<QCheckBox*>()) check->setChecked(false);
      done->close();
    });
  });
  const auto start = Clock::now();
  DownloadButtonClicked();
  return std::chrono::duration<double>(completed - start).count();
}

void BM_DownloadThroughTheWindow(benchmark::State& state) {
  Setup& setup = Shared();
  double windowTotal = 0;
  double curlTotal = 0;
  double syncTotal = 0;
  for (auto _ : state) {
    bench::SettleDisk();
    curlTotal += bench::CurlSeconds(setup.nginx.Url("/video.mp4"), setup.output / "curl.mp4");
    syncTotal += bench::SyncSeconds(setup.output / "curl.mp4");
    bench::SettleDisk();
    const double seconds = WindowSeconds(setup.output);
    windowTotal += seconds;
    state.SetIterationTime(seconds);
    for (const char* name : {"window.mp4", "curl.mp4"}) {
      if (fs::file_size(setup.output / name) != kFileBytes) state.SkipWithError(name);
      fs::remove(setup.output / name);
    }
  }
  state.counters["time_over_curl"] = curlTotal > 0 ? windowTotal / curlTotal : 0;
  state.counters["time_over_curl_sync"] = windowTotal / (curlTotal + syncTotal);
}
BENCHMARK(BM_DownloadThroughTheWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
