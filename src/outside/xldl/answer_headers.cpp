/*
 * Reads the header lines of an HTTP answer into AnswerHeaders one at a time, matching header names
 * without ASCII case. A status line resets everything, so only the last answer of a redirect chain
 * remains. It also parses Content-Range, Retry-After and the content codings. Its validator checks
 * tell whether two answers name different versions of a file.
 */
#include "outside/xldl/answer_headers.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <system_error>

namespace {

// Only text is lowered, so prefix must be written in lower case. For example, "Content-Length:"
// matches "content-length:".
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool ParseNumber(std::string_view text, std::int64_t& number) {
  // from_chars must consume the whole text, so "12 " and "+5" fail, as does an overflowing number.
  // Negative numbers are refused as well.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= 0;
}

// Retry-After is a number of seconds or the HTTP date after which to ask again.
std::optional<std::chrono::seconds> ReadRetryAfter(std::string_view value) {
  std::int64_t seconds = 0;
  // A plain number is tried first, so "120" means 120 seconds.
  if (ParseNumber(value, seconds)) return std::chrono::seconds(seconds);
  const std::string date(value);
  // curl_getdate reads the HTTP date and gives -1 when it cannot.
  const std::time_t when = curl_getdate(date.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  // A date already past gives a wait of zero rather than a negative one. A date 30 seconds ahead
  // gives 30 seconds.
  return std::chrono::seconds(std::max<std::time_t>(when - std::time(nullptr), 0));
}

} // namespace

// Blanks and tabs go from both ends. CR and LF go only from the end, where a header line carries
// them.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

void AnswerHeaders::Take(std::string_view line) {
  // Each response of a redirect chain starts with its status line; only the last one counts.
  if (StartsWithIgnoringCase(line, "http/")) {
    *this = AnswerHeaders();
  } else if (StartsWithIgnoringCase(line, "content-range:")) {
    // Each offset skips the header name and its colon; "content-range:" is 14 bytes.
    contentRange = Trimmed(line.substr(14));
  } else if (StartsWithIgnoringCase(line, "content-length:")) {
    // A value that is not a whole non-negative number leaves the length unknown (-1). A later line
    // overrides an earlier one.
    if (!ParseNumber(Trimmed(line.substr(15)), contentLength)) contentLength = -1;
  } else if (StartsWithIgnoringCase(line, "content-encoding:")) {
    // Repeated lines are joined, so "gzip" followed by "br" gives "gzip,br".
    if (!contentEncoding.empty()) contentEncoding += ',';
    contentEncoding += Trimmed(line.substr(17));
  } else if (StartsWithIgnoringCase(line, "etag:")) {
    // A later ETag or Last-Modified line replaces an earlier one.
    validators.etag = Trimmed(line.substr(5));
  } else if (StartsWithIgnoringCase(line, "last-modified:")) {
    validators.lastModified = Trimmed(line.substr(14));
  } else if (StartsWithIgnoringCase(line, "retry-after:")) {
    // An unreadable value clears any Retry-After read earlier.
    retryAfter = ReadRetryAfter(Trimmed(line.substr(12)));
  }
}

bool AnswerHeaders::IsCoded() const {
  std::string_view codings = contentEncoding;
  while (!codings.empty()) {
    // find gives npos when no comma is left. Clamping it to the size takes the last coding whole.
    const std::size_t comma = std::min(codings.find(','), codings.size());
    const std::string_view coding = Trimmed(codings.substr(0, comma));
    // Empty items and "identity" in any case are skipped. So "identity, gzip" counts as coded,
    // while "identity" alone does not.
    if (!coding.empty() && !(coding.size() == 8 && StartsWithIgnoringCase(coding, "identity")))
      return true;
    // Skips the coding and its comma. The min keeps the last step from passing the end.
    codings.remove_prefix(std::min(comma + 1, codings.size()));
  }
  return false;
}

// A weak ETag ("W/...") cannot name a version for a range.
std::string Validators::ForIfRange() const {
  // A strong tag starts with a double quote. A weak W/"x" tag or an empty one falls back to
  // Last-Modified, which may also be empty.
  if (etag.size() >= 2 && etag.front() == '"') return etag;
  return lastModified;
}

bool Validators::NameAnotherVersionThan(const Validators& earlier) const {
  // Tags are compared as weak ones: a server may mark the same version's tag weak in one answer
  // and not in another.
  const auto opaque = [](std::string_view tag) {
    // Dropping "W/" makes W/"a" and "a" compare equal.
    return StartsWithIgnoringCase(tag, "w/") ? tag.substr(2) : tag;
  };
  const bool otherTag =
      !etag.empty() && !earlier.etag.empty() && opaque(etag) != opaque(earlier.etag);
  const bool otherDate = !lastModified.empty() && !earlier.lastModified.empty() &&
                         lastModified != earlier.lastModified;
  // A differing tag or a differing date is enough on its own. Matching tags with different dates
  // still mean another version.
  return otherTag || otherDate;
}

bool ParseContentRange(std::string_view value, ContentRange& range) {
  if (!StartsWithIgnoringCase(value, "bytes ")) return false;
  value = Trimmed(value.substr(6));
  const std::size_t dash = value.find('-');
  const std::size_t slash = value.find('/');
  // The first dash and the first slash are used, and the slash must come after the dash.
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return false;
  // "bytes 0-99/1000" gives 0, 99 and 1000. "bytes 5-4/10" and "bytes 0-10/10" fail the order
  // checks. On false, range may be left partly filled.
  return ParseNumber(value.substr(0, dash), range.first) &&
         ParseNumber(value.substr(dash + 1, slash - dash - 1), range.last) &&
         ParseNumber(value.substr(slash + 1), range.total) && range.first <= range.last &&
         range.last < range.total;
}
