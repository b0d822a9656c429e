#pragma once
// What a transfer learns from its answer's header lines, and the small parsers it needs.

#include <cstdint>
#include <string>
#include <string_view>

// The header lines of the last answer of a redirect chain that the task looks at.
struct AnswerHeaders {
  std::string contentRange;
  std::int64_t contentLength = -1;

  // Takes one header line; a status line starts a new answer and forgets the earlier one's.
  void Take(std::string_view line);
};

// "bytes first-last/total", with every number given.
struct ContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t total = 0;
};

[[nodiscard]] bool ParseContentRange(std::string_view value, ContentRange& range);

// Without the blanks and tabs around it (and a line's CR LF).
[[nodiscard]] std::string_view Trimmed(std::string_view text);
