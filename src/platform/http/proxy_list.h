#pragma once
// The proxy list of a WinINet or WinHTTP session: entries separated by ";" or blanks, each either
// "host:port" for every scheme or "scheme=host:port" for that scheme only ("http=h:8080").

#include <string>
#include <string_view>

namespace http {

// The host:port that a request of this scheme ("http" or "https") goes through; empty when the list
// names none for it, so that the request goes direct.
std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme);

} // namespace http
