/*
 * Checks WinHttpHeaderText against a table of rows. Each row gives a header block, a cookie, a
 * method number and the complete and normalize flags, and the loop compares the returned text with
 * an expected text built by Join. With completion on, the defaults follow the caller's lines in a
 * fixed order: agent, Accept, Accept-Encoding, Accept-Language, a form Content-Type for method 1
 * but not for 0, 3 or 9, then Cache-Control.
 */
#include "web/winhttp_header_text.h"

#include <gtest/gtest.h>

namespace {

// Added only when no agent line is recognised. The "User-Agent:X" row shows that a name with no
// blank after its colon is not recognised, so both agent lines end up in the output.
constexpr char kAgent[] =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
constexpr char kAccept[] = "Accept: text/html, application/xhtml+xml, */*";
constexpr char kEncoding[] = "Accept-Encoding: gbk, GB2312";
constexpr char kLanguage[] = "Accept-Language: zh-cn";
constexpr char kForm[] = "Content-Type: application/x-www-form-urlencoded";
constexpr char kCache[] = "Cache-Control: no-cache";

// Puts CRLF between lines but none after the last, so {"A: 1", "B: 2"} gives "A: 1\r\nB: 2". Rows
// with a cookie add their own trailing CRLF because the cookie line comes back ending in one.
Text Join(std::initializer_list<Text> lines) {
  Text joined;
  for (const Text& line : lines) joined += (joined.empty() ? "" : "\r\n") + line;
  return joined;
}

// The zero-byte rows pass explicit lengths so the strings really hold "B: 2" after the zero. The
// expected text keeps only what comes before the zero, and a block that starts with it gives an
// empty result.
TEST(WinHttpHeaderText, CompletesNormalisesAndAddsTheCookie) {
  const Text firefox = "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:46.0) Gecko/20100101";
  const struct {
    const char* name;
    Text block;
    Text cookie;
    HttpMethod method;
    bool complete;
    bool normalize;
    Text expected;
  } cases[] = {
      {"the login poll", firefox, "", 1, true, true,
       Join({firefox, kAccept, kEncoding, kLanguage, kForm, kCache})},
      {"agent in lower case is found", "user-agent: X", "", 0, true, true,
       Join({"User-Agent: X", kAccept, kEncoding, kLanguage, kCache})},
      {"agent without a blank is not", "User-Agent:X", "", 0, true, true,
       Join({"User-Agent:X", kAgent, kAccept, kEncoding, kLanguage, kCache})},
      {"put gets no form type", "", "", 3, true, true,
       Join({kAgent, kAccept, kEncoding, kLanguage, kCache})},
      {"method 9 is a get", "", "", 9, true, true,
       Join({kAgent, kAccept, kEncoding, kLanguage, kCache})},
      {"keep-alive removed when a line follows", "Connection: keep-alive\r\nA: 1", "", 0, false,
       true, "A: 1"},
      {"keep-alive at the end stays", "A: 1\r\nConnection: keep-alive", "", 0, false, true,
       "A: 1\r\nConnection: keep-alive"},
      {"other connection values stay", "Connection: close\r\nA: 1", "", 0, false, true,
       "Connection: close\r\nA: 1"},
      {"cookie added", "A: 1", "a=1; b=2", 0, false, true, "A: 1\r\nCookie: a=1; b=2\r\n"},
      {"cookie line in the block wins", "cookie: x=1", "a=1", 0, false, true, "Cookie: x=1"},
      {"cookie with its own name", "A: 1", "COOKIE: a=1", 0, false, true,
       "A: 1\r\nCOOKIE: a=1\r\n"},
      {"nothing at all", "", "", 0, false, true, ""},
      {"defaults and cookie not lost behind a zero byte", Text("A: 1\0B: 2", 9), "a=1", 0, true,
       true, Join({"A: 1", kAgent, kAccept, kEncoding, kLanguage, kCache}) + "\r\nCookie: a=1\r\n"},
      {"block that begins with a zero byte", Text("\0B: 2", 5), "", 0, false, false, ""},
      {"not normalised keeps its line ends", "a: 1", "", 0, false, false, "a: 1\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WinHttpHeaderText(c.block, c.cookie, c.method, c.complete, c.normalize), c.expected)
        << c.name;
}

} // namespace
