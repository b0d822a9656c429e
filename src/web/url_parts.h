#pragma once
// Host, port and path of a URL as the WinINet client connects with them. The URL is not checked:
// whatever text is given yields some host, port and path.

#include "platform/kernel/text_types.h"

#include <cstdint>
#include <optional>

// The host in lower case. Ordinarily the text between "https://" (when the URL begins with it) or
// "http://" (put in front when missing) and the next "/"; with the main-domain flag only its last
// two labels. A label count selects the domain mode, which strips the schemes and the path and
// keeps the labels behind the count-th last "." (fewer with the main-domain flag). The port is
// cut off unless keepPort is set.
Text UrlHost(const Text& url, bool mainDomain = false, bool keepPort = false,
             std::optional<std::int32_t> labelCount = std::nullopt);

// The port written after the host, else 443 for a URL that begins with "https" and 80 otherwise.
std::int32_t UrlPort(const Text& url);

// Everything from the first "/" behind the host, query and fragment included; "/" when none.
Text UrlPath(const Text& url);
