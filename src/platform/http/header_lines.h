#pragma once
// Header text as the Windows HTTP functions take and give it: lines joined by CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace http {

// The non-empty lines of a header text, split at every CR and LF.
std::vector<std::string> SplitHeaderLines(std::string_view headers);

// The status line and header lines each followed by CR LF, then an empty line: the raw form.
std::string JoinRawHeaders(const std::vector<std::string>& lines);

// The text without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// The line is a "Name: value" line with this name (ASCII case ignored, blanks around it allowed).
bool HeaderLineNamed(std::string_view line, std::string_view name);

// The trimmed text behind the line's first colon; empty when there is none.
std::string_view HeaderLineValue(std::string_view line);

} // namespace http
