#pragma once
// Fetching one URL through the "WinHttp.WinHttpRequest.5.1" object, synchronously on the calling
// thread. Failures are quiet: the object's failing calls give empty results and the routine goes
// on, so a request that failed returns an empty body, empty headers and status 0.

#include "platform/com/variant.h"
#include "web/http_types.h"

#include <cstdint>
#include <optional>

// `cookie` (in-out; null: left out, which sends no Cookie header and skips the merge) is sent as
// the Cookie header, with any "Cookie:" in it removed first, even when empty. `cookiesOut`,
// `headersOut` and `statusOut` are written whenever the object exists; a null one is not.
// `timeoutSeconds`: -1 sets none, 0 or less 15 s. `credentialsTarget`: 0 the server, 1 (when left
// out) the proxy. `requestObject`: the caller's object to use instead of a new one.
Bytes WinHttpObjectFetch(const Text& url, HttpMethod method = 0, const Text& postText = {},
                         CookieText* cookie = nullptr, CookieText* cookiesOut = nullptr,
                         const HeaderBlock& headerBlock = {}, Text* headersOut = nullptr,
                         std::int32_t* statusOut = nullptr, bool noRedirect = false,
                         const Bytes& postBytes = {}, const Text& proxy = {},
                         std::int32_t timeoutSeconds = 0, const Text& proxyUser = {},
                         const Text& proxyPassword = {},
                         std::optional<std::int32_t> credentialsTarget = std::nullopt,
                         const ObjectRef* requestObject = nullptr, bool mergeCookies = true,
                         bool completeHeaders = true, bool normalizeNames = true);
