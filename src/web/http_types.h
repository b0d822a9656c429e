#pragma once
// The values the three HTTP clients share.
//
// HeaderBlock: header lines "Name: value" joined by CR LF. CookieText: cookie pairs "name=value"
// joined by "; ", with nothing after the last. HttpMethod: an index into the verb table; any index
// outside 0 to 7 sends "GET", and is no error.

#include "platform/kernel/text_types.h"

#include <cstdint>

using HeaderBlock = Text;
using CookieText = Text;
using HttpMethod = std::int32_t;

// The index as the clients use it: outside 0 to 7 it is 0.
HttpMethod ClampHttpMethod(HttpMethod method);

// "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE" or "CONNECT".
Text HttpMethodVerb(HttpMethod method);

// A timeout given in seconds as milliseconds, kept within int32; below 1 second gives the default.
std::int32_t TimeoutMilliseconds(std::int32_t seconds, std::int32_t defaultMs);
