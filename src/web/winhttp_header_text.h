#pragma once
// The request header text of the WinHTTP API client, built from the caller's block, the cookie and
// the flags: default lines the block lacks, names re-cased, "Connection: keep-alive" lines dropped,
// and the cookie as a Cookie line unless the text has one.

#include "web/http_types.h"

Text WinHttpHeaderText(const HeaderBlock& block, const CookieText& cookie, HttpMethod method,
                       bool completeHeaders, bool normalizeNames);
