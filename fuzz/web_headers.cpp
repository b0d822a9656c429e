// The clients' shared handling of headers, URLs and cookies.

#include "fuzz_input.h"
#include "text/splitting.h"
#include "web/cookies.h"
#include "web/header_block.h"
#include "web/url_parts.h"
#include "web/winhttp_header_text.h"

#include <algorithm>
#include <optional>

// Fields: response headers, request cookie, URL, label count (int32), flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input(data, size);
  const Text& headers = input.Field(0);
  const Text& url = input.Field(2);
  const std::uint8_t flags = input.Byte(4);

  // The low bit of field 4 chooses the mode: Append starts from the request cookie in field 1,
  // Reset from empty text.
  CookieText collected = (flags & 1) != 0 ? input.Field(1) : Text();
  CollectSetCookies(headers, collected,
                    (flags & 1) != 0 ? CookieCollection::Append : CookieCollection::Reset);
  // A fresh copy of field 1 is passed with the collected cookies, and the check below needs the
  // returned text to equal this variable afterwards.
  CookieText older = input.Field(1);
  const CookieText merged = MergeCookies(older, collected);
  fuzz::Check(merged == older, "the merge is left in the old cookies");
  const TextArray pairs = SplitText(merged, "; ");
  // Each pair is searched for only after its own index, so a repeat is caught from its first copy;
  // the cost is quadratic in the pair count.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    fuzz::Check(std::find(pairs.begin() + static_cast<std::ptrdiff_t>(i) + 1, pairs.end(),
                          pairs[i]) == pairs.end(),
                "a merged pair is not repeated");
  }

  const HeaderBlock normalized = NormalizeHeaderBlock(headers);
  // Normalising must be idempotent: a second pass over its own result changes nothing.
  fuzz::Check(NormalizeHeaderBlock(normalized) == normalized, "a normalised block stays as it is");
  for (const Text& line : SplitText(headers, "\r\n")) {
    (void)HeaderLineName(line);
    (void)HeaderLineValue(line);
  }
  (void)HeaderValueByName(headers, input.Field(1));
  (void)WinHttpHeaderText(headers, input.Field(1), static_cast<HttpMethod>(input.Number(3)),
                          (flags & 2) != 0, (flags & 4) != 0);

  // With bit 8 clear, the label count is absent, so UrlHost runs both with and without one.
  // Otherwise the same int32 in field 3 also serves as the HttpMethod above.
  const std::optional<std::int32_t> labelCount =
      (flags & 8) != 0 ? std::optional<std::int32_t>(input.Number(3)) : std::nullopt;
  (void)UrlHost(url, (flags & 16) != 0, (flags & 32) != 0, labelCount);
  (void)UrlPort(url);
  (void)UrlPath(url);

  TextArray characters;
  // The returned count must match the array size, and the pieces' byte sizes must add up to the
  // URL's byte size, so no byte is dropped or repeated.
  const std::int32_t count = SplitCharacters(url, characters);
  std::size_t total = 0;
  for (const Text& character : characters) total += character.size();
  fuzz::Check(count == static_cast<std::int32_t>(characters.size()) &&
                  total == TextContent(url).size(),
              "the characters of a text make up the text");
  (void)RemoveDuplicateItems(url, input.Field(1), DuplicateItems::ByCharacter);
  return 0;
}
