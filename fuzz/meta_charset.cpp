// The WinHTTP API client's charset step, and RegexMatcher's matches and positions over a subject
// of any bytes.

#include "web/meta_charset.h"
#include "fuzz_input.h"
#include "script/regex_matcher.h"
#include "text/value_text.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The program's pattern and a few fixed others: a pattern from the input could backtrack for
// minutes, which says nothing about the program.
constexpr const char* kPatterns[] = {R"(<meta.+?charset=[^\w]?([-\w]+))", "b", R"((\d+)-(\d+))",
                                     "[^a-z]+", "(a)?(x)"};

void CheckPositions(const Text& subject) {
  const std::string_view content = TextContent(subject);
  const auto length = static_cast<std::int32_t>(content.size());
  const bool ascii = std::all_of(content.begin(), content.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  for (const char* pattern : kPatterns) {
    RegexMatcher matcher;
    if (!matcher.Execute(pattern, subject)) continue;
    const std::int32_t count = std::min(matcher.MatchCount(), 8);
    for (std::int32_t match = 1; match <= count; ++match) {
      std::int32_t position = 0;
      const Text text = matcher.MatchValue(match, &position);
      fuzz::Check(position == -2 || (position >= 0 && position <= length),
                  "a match position lies in the subject");
      if (ascii && position >= 0)
        fuzz::Check(content.substr(static_cast<std::size_t>(position), text.size()) == text,
                    "an ASCII match stands at its position");
      for (std::int32_t group = 1; group <= matcher.SubMatchCount(); ++group) {
        matcher.SubMatch(match, group, &position);
        fuzz::Check(position == -2 || (position >= 0 && position <= length),
                    "a group position lies in the subject");
      }
    }
  }
}

} // namespace

// The charset step handles window events once it has run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes body(data, data + size);
  RegexMatcher matcher;
  (void)DecodeByMetaCharset(matcher, body, ToText(body));
  CheckPositions(ToText(Bytes(data, data + std::min<std::size_t>(size, 1024))));
  return 0;
}
