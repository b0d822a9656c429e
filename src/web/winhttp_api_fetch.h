#pragma once
// Fetching one URL through the WinHTTP API, synchronously on the calling thread. Each WinHTTP step
// that fails up to the reading of the body writes a numbered text into `statusTextOut`
// ("700 当前系统不支持WinHttp服务!" to "713 读取数据失败!") and the result is empty; once the
// response headers are read the status text ("200 OK") takes that text's place.
//
// `cookie` (in-out, null: empty) is sent as a Cookie line unless the block has one, and after a
// merge holds the merged text. `cookiesOut` (in-out) gets the response's cookie pairs appended to
// what it holds. The body text is re-decoded into GBK when an HTML meta tag in its first 1024
// bytes names a character set other than gbk or gb2312. A null out parameter is not written.

#include "web/http_types.h"

#include <cstdint>

Text WinHttpApiFetch(const Text& url, HttpMethod method = 0, const Text& postText = {},
                     CookieText* cookie = nullptr, CookieText* cookiesOut = nullptr,
                     const HeaderBlock& headerBlock = {}, Text* rawHeadersOut = nullptr,
                     bool noRedirect = false, const Text& serverUser = {},
                     const Text& serverPassword = {}, const Text& proxy = {},
                     const Text& proxyUser = {}, const Text& proxyPassword = {},
                     std::int32_t timeoutSeconds = 0, Text* locationOut = nullptr,
                     Text* statusTextOut = nullptr, Bytes* bodyOut = nullptr,
                     bool mergeCookies = true, bool completeHeaders = true,
                     const Bytes& postBytes = {}, bool normalizeNames = true);
