#pragma once
// What a transfer learns from its answer's header lines, and the small parsers it needs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What names one version of the file; each empty when the answer leaves it out.
struct Validators {
  std::string etag;
  std::string lastModified;

  [[nodiscard]] bool Any() const { return !etag.empty() || !lastModified.empty(); }
  // What an If-Range can name the version by: the strong ETag, else the Last-Modified; empty
  // when there is neither.
  [[nodiscard]] std::string ForIfRange() const;
  // These name a version other than `earlier` did: a validator that both show differs. One that
  // either leaves out tells nothing.
  [[nodiscard]] bool NameAnotherVersionThan(const Validators& earlier) const;
};

// The header lines of the last answer of a redirect chain that the task looks at. The status is not
// among them: it is libcurl's, so that the task and libcurl never read it differently.
struct AnswerHeaders {
  std::string contentRange;
  std::int64_t contentLength = -1;
  std::string contentEncoding; // every Content-Encoding line's value, joined by commas
  Validators validators;
  // How long Retry-After asks the client to wait, counted from when the line came; nothing when
  // the answer has none or it cannot be read.
  std::optional<std::chrono::seconds> retryAfter;

  // Takes one header line; a status line starts a new answer and forgets the earlier one's.
  void Take(std::string_view line);
  // The body comes in a content coding (gzip, ...), not as the file's own bytes.
  [[nodiscard]] bool IsCoded() const;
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
