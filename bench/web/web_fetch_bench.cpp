// Fetching a 10 MB body from a local nginx through each HTTP client, against curl fetching the
// same URL to /dev/null in the same run. Each iteration times both; the "vs_curl" counter is the
// client's throughput divided by curl's (1.0: as fast as curl).

#include "bench_measures.h"
#include "platform/http/http_exchange.h"
#include "platform/kernel/heap_tuning.h"
#include "support/nginx_process.h"
#include "web/winhttp_api_fetch.h"
#include "web/winhttp_object_fetch.h"
#include "web/wininet_fetch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t kBodyBytes = 10 * 1000 * 1000;

const testing_support::NginxProcess& Server() {
  static testing_support::NginxProcess server;
  static const bool bodyWritten = [] {
    std::ofstream(server.Root() / "body.bin", std::ios::binary) << std::string(kBodyBytes, 'x');
    return true;
  }();
  (void)bodyWritten;
  return server;
}

void CompareWithCurl(benchmark::State& state,
                     const std::function<std::size_t(const Text&)>& fetch) {
  // As the program does at start-up.
  TuneHeapForLargeBuffers();
  const std::string url = Server().Url("/body.bin");
  double clientTotal = 0;
  double curlTotal = 0;
  for (auto _ : state) {
    curlTotal += bench::CurlSeconds(url);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t received = fetch(url);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (received != kBodyBytes) state.SkipWithError("short body");
    clientTotal += elapsed.count();
    state.SetIterationTime(elapsed.count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
  state.counters["vs_curl"] = clientTotal > 0 ? curlTotal / clientTotal : 0;
}

void BM_WinInetFetch(benchmark::State& state) {
  CompareWithCurl(state, [](const Text& url) { return WinInetFetch(url).size(); });
}
BENCHMARK(BM_WinInetFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WinHttpObjectFetch(benchmark::State& state) {
  CompareWithCurl(state, [](const Text& url) { return WinHttpObjectFetch(url).size(); });
}
BENCHMARK(BM_WinHttpObjectFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WinHttpApiFetch(benchmark::State& state) {
  CompareWithCurl(state, [](const Text& url) {
    Bytes body;
    WinHttpApiFetch(url, 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {}, {}, {}, 0,
                    nullptr, nullptr, &body);
    return body.size();
  });
}
BENCHMARK(BM_WinHttpApiFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The exchange under all three clients, for telling the layer's cost from the clients' own.
void BM_LibcurlExchange(benchmark::State& state) {
  CompareWithCurl(state, [](const Text& url) {
    http::HttpExchangeRequest request;
    request.url = url;
    return http::PerformHttpExchange(request).body.size();
  });
}
BENCHMARK(BM_LibcurlExchange)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
