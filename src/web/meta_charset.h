#pragma once
// The charset step of the WinHTTP API client: an HTML page that names its character set in a meta
// tag near its start is decoded from that set into GBK text.

#include "platform/kernel/text_types.h"

class RegexMatcher;

// When the first 1024 bytes of `bodyText` hold a meta tag naming a charset other than "gbk" or
// "gb2312" (compared exactly), the body bytes decoded in that charset through "Adodb.Stream" and
// turned into GBK; the empty text when the stream cannot read them. Otherwise `bodyText` itself,
// taken over rather than copied. The matcher is the caller's; COM is initialised around the step.
Text DecodeByMetaCharset(RegexMatcher& matcher, const Bytes& body, Text bodyText);
