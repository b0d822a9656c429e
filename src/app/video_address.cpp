#include "app/video_address.h"

#include "app/typed_text.h"
#include "text/characters.h"
#include "text/comparison.h"
#include "text/cutting.h"
#include "text/search.h"
#include "text/slicing.h"

namespace {

// Links as browsers give them put a "/" behind the id, before any query.
Text WithoutTrailingSlashes(Text id) {
  while (!id.empty() && id.back() == '/') id.pop_back();
  return id;
}

// A fragment ("#reply5" of a comment's share link) names a place on the page, not the video.
Text WithoutFragment(const Text& text) {
  return FindText(text, "#") == -1 ? text : TextLeftOf(text, "#");
}

} // namespace

VideoAddress DeriveVideoAddress(const Text& typed, const Text& webHost) {
  const Text input = WithoutBlanksAround(typed);
  const Text address = WithoutFragment(input);
  if (FindText(input, "bilibili") == -1)
    return {"https://" + webHost + "/video/" + input, WithoutTrailingSlashes(address)};
  const Text videoId =
      WithoutTrailingSlashes(FindText(address, "?") != -1 ? TextBetween(address, "video/", "?")
                                                          : TextRightOfLast(address, "video/"));
  if (FindText(input, "https://") != -1) return {input, videoId};
  // A link typed with "http://" is read over https as well; one without a scheme gets it.
  if (FindText(input, "http://", 1, true) == 1) return {HttpsAddress(input), videoId};
  return {"https://" + input, videoId};
}

Text HttpsAddress(const Text& address) {
  if (TextStartsWith(address, "//")) return "https:" + address;
  if (FindText(address, "http://", 1, true) == 1)
    return "https://" + TextMid(address, 8, TextLength(address));
  return address;
}
