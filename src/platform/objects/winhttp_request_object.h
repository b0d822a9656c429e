#pragma once
// The "WinHttp.WinHttpRequest.5.1" automation object over libcurl (platform/http). Synchronous
// only: Send blocks until the whole response has arrived, and fails when it does not arrive whole.
//
// Members: SetTimeouts, SetProxy, Open, Option (put; 6 switches redirects), SetCredentials,
// SetRequestHeader, Send, ResponseBody, GetAllResponseHeaders, Status, StatusText. Certificate
// checks cannot be relaxed: Option(4), the certificate-error flags, is refused.

#include "platform/com/variant.h"

ObjectRef CreateWinHttpRequestObject();
