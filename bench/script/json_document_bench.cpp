// A lookup's use of one view answer: a new document parses a 100 KB answer and the part list is
// read from it. Goal: median under 5 ms, engine creation included.

#include "script/json_document.h"

#include "platform/com/apartment.h"
#include "platform/kernel/gbk_literal.h"
#include "text/value_text.h"

#include <benchmark/benchmark.h>

namespace {

// A view answer with as many parts as make it about `size` bytes.
Text ViewAnswer(std::size_t size) {
  Text pages;
  for (int part = 1; pages.size() < size; ++part) {
    if (part > 1) pages += ",";
    pages +=
        R"({"cid":)" + ToText(100000 + part) + R"(,"page":)" + ToText(part) +
        R"(,"from":"vupload","part":")" + "第"_gbk + ToText(part) + "集 保加利亚妖王"_gbk +
        R"(","duration":241,"vid":"","weblink":"","dimension":{"width":1920,"height":1080,)" +
        R"("rotate":0},"first_frame":"http://i0.hdslb.com/bfs/storyff/n0000000000000000.jpg"})";
  }
  return Text(R"({"code":0,"message":"0","ttl":1,"data":{"bvid":"BV17x411w7KC","aid":170001,)") +
         R"("title":")" + "【MV】保加利亚妖王AZIS视频合辑"_gbk +
         R"(","owner":{"mid":122541,"name":")" + "冰封.虾子"_gbk + R"("},"pages":[)" + pages +
         "]}}";
}

void ParseViewAnswerAndReadParts(benchmark::State& state) {
  CoInitialize(nullptr);
  const Text answer = ViewAnswer(100 << 10);
  const char* paths[] = {"code",
                         "data.title",
                         "data.pages",
                         "data.owner.name",
                         "data.pages[0].cid",
                         "data.pages[0].part",
                         "data.pages[1].cid",
                         "data.pages[1].part",
                         "data.pages[2].cid",
                         "data.pages[2].part"};
  for (auto _ : state) {
    JsonDocument document;
    benchmark::DoNotOptimize(document.Parse(answer));
    for (const char* path : paths) benchmark::DoNotOptimize(document.GetText(path));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
  CoUninitialize();
}
BENCHMARK(ParseViewAnswerAndReadParts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace
