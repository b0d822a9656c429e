#include "web/url_parts.h"

#include "text/characters.h"
#include "text/cutting.h"
#include "text/letter_case.h"
#include "text/replacing.h"
#include "text/search.h"
#include "text/slicing.h"
#include "text/splitting.h"
#include "text/value_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

Text OrdinaryHost(Text v, bool mainDomain) {
  if (TextRight(v, 1) != "/") v += "/";
  if (TextLeft(v, 8) == "https://") {
    v = TextBetween(v, "https://", "/");
  } else {
    if (FindText(v, "http://") == -1) v = "http://" + v;
    v = TextBetween(v, "http://", "/");
  }
  if (mainDomain) {
    const TextArray labels = SplitText(v, ".");
    if (labels.size() >= 2) v = labels[labels.size() - 2] + "." + labels.back();
  }
  return v;
}

// The positions of the dots of `v` that stand as characters of their own, in ascending order,
// read off the labels of one split.
std::vector<int> DotPositions(const Text& v) {
  const TextArray labels = SplitText(v, ".");
  std::vector<int> dots;
  int position = 0;
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    position += TextLength(labels[i]) + 1;
    dots.push_back(position);
  }
  // A dot that ends the text leaves no empty label behind it.
  if (!labels.empty() && position + TextLength(labels.back()) < TextLength(v))
    dots.push_back(TextLength(v));
  return dots;
}

// Where `steps` steps of "the last dot lying before the position" lead from the end of `v`: its
// length after none, -1 once no dot is left. Counted through the list of dots, so that neither a
// huge count nor a host of many dots costs more than one pass over the text.
int DotStepsBack(const std::vector<int>& dots, int length, std::int64_t steps) {
  if (steps <= 0) return length;
  const auto before = std::lower_bound(dots.begin(), dots.end(), length) - dots.begin();
  return steps > before ? -1 : dots[static_cast<std::size_t>(before - steps)];
}

Text DomainHost(Text v, bool mainDomain, std::int32_t labelCount) {
  v = ReplaceText(ReplaceText(v, "http://"), "https://");
  if (const int slash = FindText(v, "/"); slash != -1) v = TextLeft(v, slash - 1);
  const std::vector<int> dots = DotPositions(v);
  const int length = TextLength(v);
  const std::int64_t count = std::max<std::int64_t>(labelCount, 0);
  const int c = DotStepsBack(dots, length, count + 1);
  const auto behind = [&v](int position) { return TextMid(v, position + 1, TextLength(v)); };
  if (mainDomain) return c == -1 ? v : behind(c);
  if (const int d = DotStepsBack(dots, length, count + 2); c != -1 && d != -1) return behind(d);
  return v;
}

} // namespace

Text UrlHost(const Text& url, bool mainDomain, bool keepPort,
             std::optional<std::int32_t> labelCount) {
  const Text lower = ToLowerCase(url);
  Text v =
      labelCount ? DomainHost(lower, mainDomain, *labelCount) : OrdinaryHost(lower, mainDomain);
  if (!keepPort) {
    if (const int colon = FindText(v, ":"); colon != -1) v = TextLeft(v, colon - 1);
  }
  return v;
}

std::int32_t UrlPort(const Text& url) {
  const Text host = UrlHost(url, false, true);
  if (FindText(host, ":") != -1) return ToInteger(TextRightOfLast(host, ":"));
  return ToLowerCase(TextLeft(url, 5)) == "https" ? 443 : 80;
}

// The host is looked for behind the "://", so that a host whose name also occurs in the scheme
// ("http://h/", "http://tp/") is not found there.
Text UrlPath(const Text& url) {
  const int schemeEnd = FindText(url, "://");
  const int hostAt = FindText(url, UrlHost(url), schemeEnd == -1 ? 1 : schemeEnd + 3, true);
  const int slash = FindText(url, "/", hostAt, true);
  return slash == -1 ? Text("/") : TextMid(url, slash, TextLength(url));
}
