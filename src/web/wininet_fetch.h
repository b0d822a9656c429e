#pragma once
// Fetching one URL through WinINet. Blocks the calling thread until the whole body has been read;
// never shows anything. Every failure gives an empty body.

#include "web/http_types.h"

// Returns the body whatever the status. `cookie` (in-out) is sent as a Cookie header when not
// empty; a null `cookie` stands for a left-out one, which keeps WinINet's own cookie handling and
// skips the merge. `cookiesOut` receives the response's Set-Cookie pairs, merged with the cookie
// (which then holds the merged text too); `rawHeadersOut` the status line and header lines as
// WinINet gives them, or 5,000 blanks when they could not be read. A null out parameter is not
// written. `proxy` is host:port for this request.
Bytes WinInetFetch(const Text& url, HttpMethod method = 0, const Text& postText = {},
                   CookieText* cookie = nullptr, CookieText* cookiesOut = nullptr,
                   const HeaderBlock& headerBlock = {}, Text* rawHeadersOut = nullptr,
                   bool noRedirect = false, const Bytes& postBytes = {}, const Text& proxy = {},
                   bool mergeCookies = true, bool completeHeaders = true,
                   bool normalizeNames = true);
