#pragma once
// The user agent line of the program's requests to the service's APIs and login host.

inline constexpr const char* kServiceUserAgent =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:46.0) Gecko/20100101 Firefox/46.0";
