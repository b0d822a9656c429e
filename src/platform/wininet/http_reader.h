#pragma once
// The runtime's blocking HTTP reader, for code that wants the bytes behind a URL and nothing else.

#include "platform/kernel/text_types.h"

// One HTTP/1.0 GET through WinINet with the environment's proxy, the user agent
// "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)" and "Accept: */*". The URL is cut at its
// first "#". Gives the whole body whatever the status; empty when the URL is not http or https,
// the server cannot be reached, or the body does not arrive whole.
Bytes HttpGetBytes(const Text& url);
