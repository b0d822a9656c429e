// One lookup of a video of 20 parts through the main window (offscreen), against the local double
// of the service: from the fetch button to the buttons coming back after the last stream address.
//
// Built twice. On loopback, curl makes the same 24 https requests in the same run one after
// another, a process and a new connection each; the "time_over_curl" counter is the lookup's time
// divided by curl's. Far away (LOOKUP_ROUND_TRIP_MS set), every host of the double sits behind a
// relay that adds that round trip, also on connect, and curl fetches the 24 addresses in one
// process over the connections it keeps, through the same relays.
//
// The double counts the connections it accepted and the full TLS handshakes it made during the
// lookups, apart for the first lookup of the run and as a mean over the later ones; the first
// lookup's time over curl's is given apart as well.

#include "app/main_window.h"
#include "app/main_window_handlers.h"
#include "platform/gui/list_view.h"
#include "platform/gui/window_runtime.h"
#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"
#include "support/service_double.h"
#include "support/test_certificates.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace main_window;
using testing_support::ServiceDouble;
using testing_support::ServiceHost;

constexpr char kVideo[] = "BV1bench20p";
constexpr std::size_t kPartCount = 20;
#ifdef LOOKUP_ROUND_TRIP_MS
constexpr std::chrono::milliseconds kRoundTrip{LOOKUP_ROUND_TRIP_MS};
#else
constexpr std::chrono::milliseconds kRoundTrip{0};
#endif
constexpr std::array kLookupHosts = {ServiceHost::Web, ServiceHost::Image, ServiceHost::Api};

ControlRef Control(const char* name) { return {kWindow, name}; }

// The window and the double, made once for the whole run in a private folder that goes at exit.
void OpenWindowOnce() {
  static const testing_support::Sandbox folders;
  static const bool opened = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ServiceDouble& service = ServiceDouble::Shared();
    if (kRoundTrip.count() > 0) service.MoveAway(kRoundTrip);
    service.AddVideo(testing_support::ExampleVideo(kVideo, kPartCount));
    RuntimeStartup();
    LoadStartWindow(Definition());
    SetControlProperty(Control(kInput), property::kText, Text(kVideo));
    // The account query of the window's start has its connection before the lookups count.
    while (service.Requests(ServiceHost::Api).empty())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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

// curl's own measure of its transfers, without the start of its processes: one process for all
// the addresses when it is to keep its connections, else one each.
double CurlSeconds(const std::vector<std::string>& urls, bool keepingConnections) {
  const std::string start = "curl -s --cacert '" +
                            testing_support::TestCertificates::CaBundle().string() +
                            "' -w '%{time_total}\\n'";
  std::vector<std::string> commands;
  for (const std::string& url : urls) {
    const std::string transfer = " -o /dev/null '" + url + "'";
    if (keepingConnections && !commands.empty()) commands.back() += transfer;
    else commands.push_back(start + transfer);
  }
  double total = 0;
  for (const std::string& command : commands) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run curl");
    for (double seconds = 0; std::fscanf(pipe, "%lf", &seconds) == 1;) total += seconds;
    pclose(pipe);
  }
  return total;
}

testing_support::ConnectionCounts CountsOfTheLookupHosts() {
  testing_support::ConnectionCounts total;
  for (const ServiceHost host : kLookupHosts) {
    const auto counts = ServiceDouble::Shared().Connections(host);
    total.accepted += counts.accepted;
    total.fullHandshakes += counts.fullHandshakes;
  }
  return total;
}

void BM_LookupOfTwentyParts(benchmark::State& state) {
  OpenWindowOnce();
  const std::vector<std::string> urls = LookupUrls();
  const bool far = kRoundTrip.count() > 0;
  double lookupTotal = 0;
  double curlTotal = 0;
  int lookups = 0;
  for (auto _ : state) {
    const double curlSeconds = CurlSeconds(urls, far);
    curlTotal += curlSeconds;
    const auto before = CountsOfTheLookupHosts();
    const double seconds = LookUpSeconds();
    const auto after = CountsOfTheLookupHosts();
    if (lookups == 0) state.counters["first_time_over_curl"] = seconds / curlSeconds;
    const std::string when = lookups++ == 0 ? "first" : "later";
    state.counters[when + "_connections"] += after.accepted - before.accepted;
    state.counters[when + "_full_handshakes"] += after.fullHandshakes - before.fullHandshakes;
    lookupTotal += seconds;
    state.SetIterationTime(seconds);
  }
  for (const char* name : {"later_connections", "later_full_handshakes"})
    state.counters[name] = state.counters[name] / std::max(lookups - 1, 1);
  state.counters["time_over_curl"] = curlTotal > 0 ? lookupTotal / curlTotal : 0;
}
BENCHMARK(BM_LookupOfTwentyParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
