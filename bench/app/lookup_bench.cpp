// One lookup of a video of 20 parts through the main window (offscreen), against the local double
// of the service: from the fetch button to the buttons coming back after the last stream address.
// In the same run curl makes the same 24 https requests one after another, a new connection each,
// as the program's clients do; the "time_over_curl" counter is the lookup's time divided by curl's.

#include "app/main_window.h"
#include "app/main_window_handlers.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/service_double.h"
#include "support/test_certificates.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace main_window;
using testing_support::ServiceDouble;
using testing_support::ServiceHost;

constexpr char kVideo[] = "BV1bench20p";
constexpr std::size_t kPartCount = 20;

ControlRef Control(const char* name) { return {kWindow, name}; }

// The window and the double, made once for the whole run in a private folder.
void OpenWindowOnce() {
  static const bool opened = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    setenv("ORVANE_DATA_DIR", (pattern + "/data").c_str(), 1);
    setenv("ORVANE_TEMP_DIR", (pattern + "/tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ServiceDouble::Shared().AddVideo(testing_support::ExampleVideo(kVideo, kPartCount));
    RuntimeStartup();
    LoadStartWindow(Definition());
    SetControlProperty(Control(kInput), property::kText, Text(kVideo));
    return true;
  }();
  (void)opened;
}

bool Finished() {
  return !AsBool(GetControlProperty(Control(kFetchButton), property::kDisabled)) &&
         GetControlText(Control(kDownloadButton), property::kContent) == "下载选中视频"_gbk;
}

double LookUpSeconds() {
  SetControlProperty(Control(kDownloadButton), property::kContent, Text());
  const auto start = std::chrono::steady_clock::now();
  FetchButtonClicked();
  while (!Finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (ListGetCell(Control(kParts), static_cast<int>(kPartCount) - 1, 4).empty())
    throw std::runtime_error("the last part has no stream address");
  return elapsed.count();
}

// The requests of one lookup, as the program makes them.
std::vector<std::string> LookupUrls() {
  ServiceDouble& service = ServiceDouble::Shared();
  const auto video = testing_support::ExampleVideo(kVideo, kPartCount);
  std::vector<std::string> urls = {
      service.Url(ServiceHost::Web, std::string("/video/") + kVideo),
      service.Url(ServiceHost::Image, ServiceDouble::CoverPath(kVideo)),
      service.Url(ServiceHost::Image, "/bfs/face/" + ServiceDouble::FaceFile(kVideo)),
      service.Url(ServiceHost::Api, std::string("/x/web-interface/view?bvid=") + kVideo),
  };
  for (const auto& part : video.parts)
    urls.push_back(service.Url(ServiceHost::Api,
                               "/x/player/playurl?cid=" + part.cid + "&bvid=" + kVideo + "&qn=80"));
  return urls;
}

// curl's own measure of its transfers, without the start of its processes.
double CurlSeconds(const std::vector<std::string>& urls) {
  double total = 0;
  for (const std::string& url : urls) {
    const std::string command = "curl -s -o /dev/null --cacert '" +
                                testing_support::TestCertificates::CaBundle().string() +
                                "' -w '%{time_total}' '" + url + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run curl");
    double seconds = 0;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
    pclose(pipe);
    total += seconds;
  }
  return total;
}

void BM_LookupOfTwentyParts(benchmark::State& state) {
  OpenWindowOnce();
  const std::vector<std::string> urls = LookupUrls();
  double lookupTotal = 0;
  double curlTotal = 0;
  for (auto _ : state) {
    curlTotal += CurlSeconds(urls);
    const double seconds = LookUpSeconds();
    lookupTotal += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["time_over_curl"] = curlTotal > 0 ? lookupTotal / curlTotal : 0;
}
BENCHMARK(BM_LookupOfTwentyParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
