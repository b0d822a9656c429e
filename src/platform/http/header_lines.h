#pragma once
// Header text as the Windows HTTP functions take and give it: lines joined by CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace http {

// The non-empty lines of a header text, split at LF with a CR before it dropped.
std::vector<std::string> SplitHeaderLines(std::string_view headers);

// The status line and header lines each followed by CR LF, then an empty line: the raw form.
std::string JoinRawHeaders(const std::vector<std::string>& lines);

} // namespace http
