// UTF-8 to GBK, as every web answer is converted before it is searched.

#include "text/code_pages.h"

#include <benchmark/benchmark.h>

namespace {

void Utf8ChineseToGbk(benchmark::State& state) {
  const std::string phrase = "哔哩哔哩视频页面，封面、标题与分段信息。";
  Bytes utf8;
  while (utf8.size() < (1u << 20)) utf8.insert(utf8.end(), phrase.begin(), phrase.end());
  for (auto _ : state) benchmark::DoNotOptimize(Utf8BytesToGbk(utf8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(Utf8ChineseToGbk);

} // namespace
