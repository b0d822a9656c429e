#include "app/video_address.h"

#include "text/characters.h"
#include "text/comparison.h"
#include "text/cutting.h"
#include "text/search.h"
#include "text/slicing.h"

VideoAddress DeriveVideoAddress(const Text& input, const Text& webHost) {
  if (FindText(input, "bilibili") == -1) return {"https://" + webHost + "/video/" + input, input};
  const Text videoId = FindText(input, "?") != -1 ? TextBetween(input, "video/", "?")
                                                  : TextRightOfLast(input, "video/");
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
