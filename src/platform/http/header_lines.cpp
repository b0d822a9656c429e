/*
 * Splits, joins and picks apart CR LF header text; names are trimmed of blanks and tabs before
 * NamesMatch compares them, and values are the trimmed text behind the first colon.
 */
#include "platform/http/header_lines.h"

#include "platform/com/dispatch.h"

#include <algorithm>

namespace http {

std::vector<std::string> SplitHeaderLines(std::string_view headers) {
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < headers.size()) {
    // A bare CR ends a line too: it must never reach the wire inside a header line.
    const auto end = std::min(headers.find_first_of("\r\n", position), headers.size());
    const std::string_view line = headers.substr(position, end - position);
    // CR LF leaves an empty piece between its two characters, which is dropped here, so
    // "A\r\n\r\nB" gives two lines.
    if (!line.empty()) lines.emplace_back(line);
    position = end + 1;
  }
  return lines;
}

std::string JoinRawHeaders(const std::vector<std::string>& lines) {
  std::string raw;
  for (const auto& line : lines) raw += line + "\r\n";
  // With no lines at all, the result is only "\r\n".
  return raw + "\r\n";
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool HeaderLineNamed(std::string_view line, std::string_view name) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  return NamesMatch(TrimBlanks(line.substr(0, colon)), name);
}

std::string_view HeaderLineValue(std::string_view line) {
  const auto colon = line.find(':');
  // A line without a colon gives an empty value, never the whole line.
  return colon == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(colon + 1));
}

} // namespace http
