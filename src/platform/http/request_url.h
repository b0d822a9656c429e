#pragma once
// The URL that a facade hands to the exchange, built from the parts its caller gave.

#include <optional>
#include <string>
#include <string_view>

namespace http {

// scheme://host:port followed by the path. Bytes of the path that may not stand in a URL (controls,
// blanks, bytes from 0x7F up) are percent-escaped; "%" sequences already there are kept. A host
// with ":" is taken as an IPv6 literal and put in brackets. A path that does not begin with "/"
// gets one. Nothing when the host is empty or holds a character no host name has (see SplitUrl).
std::optional<std::string> BuildRequestUrl(bool secure, std::string_view host, int port,
                                           std::string_view path);

} // namespace http
