// FindText over long texts with the only match at the end: the time per byte must not grow with
// the length of the text.

#include "text/search.h"

#include "platform/kernel/gbk_literal.h"

#include <benchmark/benchmark.h>

namespace {

Text RepeatTo(const Text& piece, std::size_t size) {
  Text text;
  text.reserve(size + piece.size());
  while (text.size() < size) text += piece;
  return text;
}

void FindMarkerAtTheEndOfChineseText(benchmark::State& state) {
  const Text marker = "<分段地址>"_gbk;
  const Text text = RepeatTo("哔哩哔哩视频页面，封面、标题与分段信息。"_gbk,
                             static_cast<std::size_t>(state.range(0))) +
                    marker;
  for (auto _ : state) benchmark::DoNotOptimize(FindText(text, marker));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(FindMarkerAtTheEndOfChineseText)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 4 << 20)
    ->Complexity(benchmark::oN);

// Every position is a near match of a long sought text: a search that rescans would take time
// proportional to the text times the sought text here.
void FindAfterManyNearMatches(benchmark::State& state) {
  const Text sought = Text(1000, 'a') + "b";
  const Text text = Text(static_cast<std::size_t>(state.range(0)), 'a') + "b";
  for (auto _ : state) benchmark::DoNotOptimize(FindText(text, sought, 1, true));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(FindAfterManyNearMatches)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 4 << 20)
    ->Complexity(benchmark::oN);

} // namespace
