// The HTTP layer's reading of header text, status lines, URLs and proxy lists.

#include "fuzz_input.h"
#include "platform/http/header_lines.h"
#include "platform/http/http_exchange.h"
#include "platform/http/proxy_list.h"
#include "platform/http/request_url.h"
#include "platform/http/url_parts.h"

#include <string>
#include <string_view>

namespace {

// Written as offset <= length, then length <= length - offset, so that a huge span.length cannot
// wrap the sum around. With a URL of 10 bytes, offset 4 and length 6 pass, while offset 4 and
// length 7 fail.
void CheckSpan(const http::UrlSpan& span, std::size_t length) {
  fuzz::Check(span.offset <= length && span.length <= length - span.offset,
              "a URL part lies inside the URL");
}

// One URL from the input exercises both the narrow and the UTF-16 instantiation of SplitUrl. A
// result holding no UrlParts is a rejection and is not checked.
template <typename Char> void SplitAndCheck(std::basic_string_view<Char> url) {
  const auto result = http::SplitUrl(url);
  const auto* parts = std::get_if<http::UrlParts>(&result);
  if (parts == nullptr) return;
  for (const http::UrlSpan& span :
       {parts->scheme, parts->user, parts->password, parts->host, parts->path, parts->extra})
    CheckSpan(span, url.size());
  fuzz::Check(parts->port >= 0 && parts->port <= 65535, "a URL's port is a port");
}

} // namespace

// Fields: header text, URL, proxy list, port (int32), flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input(data, size);
  const std::vector<std::string> lines = http::SplitHeaderLines(input.Field(0));
  for (const std::string& line : lines) {
    // A line break inside a line would reach the wire as a line of its own.
    fuzz::Check(!line.empty() && line.find_first_of("\r\n") == std::string::npos,
                "a header line is one whole line");
    (void)http::HeaderLineNamed(line, "Location");
    (void)http::HeaderLineValue(line);
  }
  // Joining and then splitting again must give the same vector, so whatever JoinRawHeaders puts
  // between lines is exactly what SplitHeaderLines cuts on.
  fuzz::Check(http::SplitHeaderLines(http::JoinRawHeaders(lines)) == lines,
              "joined header lines split into the same lines");
  (void)http::StatusCode(lines);
  (void)http::ReasonPhrase(lines);

  const std::string& url = input.Field(1);
  SplitAndCheck(std::string_view(url));
  // Each byte becomes one char16_t unit, so the wide URL has the same size as the narrow one and
  // its spans are held to the same length.
  const std::u16string wideUrl(url.begin(), url.end());
  SplitAndCheck(std::u16string_view(wideUrl));

  (void)http::ProxyForScheme(input.Field(2), (input.Byte(4) & 1) != 0 ? "https" : "http");
  // The low bit of field 4 picks the scheme for the proxy lookup above, and the next bit is this
  // call's first argument; the proxy list and port come from fields 2 and 3.
  const auto built =
      http::BuildRequestUrl((input.Byte(4) & 2) != 0, input.Field(2), input.Number(3), url);
  if (built) {
    fuzz::Check(built->find_first_of(" \r\n") == std::string::npos, "a built URL has no blank");
  }
  return 0;
}
