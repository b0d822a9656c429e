#pragma once
// What a transfer learns from its answer's header lines, and the small parsers it needs.

#include <cstdint>
#include <string>
#include <string_view>

// The header lines of the last answer of a redirect chain that the task looks at.
struct AnswerHeaders {
  int status = 0; // from the status line; 0 before one has come
  std::string contentRange;
  std::int64_t contentLength = -1;
  std::string etag;
  std::string lastModified;

  // Takes one header line; a status line starts a new answer and forgets the earlier one's.
  void Take(std::string_view line);
  // What names this answer's version of the file for an If-Range: its strong ETag, else its
  // Last-Modified; empty when it has neither.
  [[nodiscard]] std::string Validator() const;
  // This answer names a version other than the one `validator` (an earlier Validator()) named.
  [[nodiscard]] bool NamesAnotherVersionThan(const std::string& validator) const;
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
