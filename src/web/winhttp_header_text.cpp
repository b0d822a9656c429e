/*
 * Builds the request header text for the WinHTTP API client. The caller's block is cut at its
 * first zero byte and, when not empty, ends with a CRLF; then each default line whose name is
 * missing is appended. Header names are normalized, an exact keep-alive Connection line is
 * removed, and the cookie is added last unless a Cookie line is already there.
 */
#include "web/winhttp_header_text.h"

#include "text/replacing.h"
#include "text/search.h"
#include "web/header_block.h"

#include <array>

namespace {

struct DefaultLine {
  const char* probe;
  const char* line;
  bool postOnly;
};

constexpr std::array<DefaultLine, 6> kDefaultLines = {{
    {"User-Agent: ",
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n",
     false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n", false},
    {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
    {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
}};

} // namespace

Text WinHttpHeaderText(const HeaderBlock& block, const CookieText& cookie, HttpMethod method,
                       bool completeHeaders, bool normalizeNames) {
  // A text ends at its first zero byte: lines added behind one would be lost to every reader.
  const Text given(TextContent(block));
  // The trailing CRLF puts the first default line on a line of its own; an empty block adds none,
  // so the defaults start the text.
  Text text = given.empty() ? Text() : given + "\r\n";
  if (completeHeaders) {
    for (const DefaultLine& line : kDefaultLines) {
      // Content-Type is only added when the clamped method is 1.
      if (line.postOnly && ClampHttpMethod(method) != 1) continue;
      // The probe is a case-insensitive search anywhere in the text, so a probe found inside some
      // other value also counts as present.
      if (!HoldsIgnoringCase(text, line.probe)) text += line.line;
    }
  }
  if (normalizeNames) text = NormalizeHeaderBlock(text);
  // Only the exact text "Connection: keep-alive\r\n" is removed, so a line with other spacing or
  // casing is kept.
  if (FindText(text, "Connection") != -1 && HeaderValueByName(text, "Connection") == "keep-alive")
    text = ReplaceText(text, "Connection: keep-alive\r\n");
  if (!HoldsIgnoringCase(text, "Cookie:") && !cookie.empty())
    text += HoldsIgnoringCase(cookie, "Cookie:") ? "\r\n" + cookie + "\r\n"
                                                 : "\r\nCookie: " + cookie + "\r\n";
  return text;
}
