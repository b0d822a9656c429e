#include "platform/http/header_lines.h"

#include <algorithm>

namespace http {

std::vector<std::string> SplitHeaderLines(std::string_view headers) {
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < headers.size()) {
    const auto end = std::min(headers.find('\n', position), headers.size());
    std::string_view line = headers.substr(position, end - position);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    position = end + 1;
  }
  return lines;
}

std::string JoinRawHeaders(const std::vector<std::string>& lines) {
  std::string raw;
  for (const auto& line : lines) raw += line + "\r\n";
  return raw + "\r\n";
}

} // namespace http
