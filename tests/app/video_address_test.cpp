/*
 * Checks the two address helpers as plain functions, without a window or the service double.
 * DeriveVideoAddress turns typed text into a page address and a video id, and HttpsAddress
 * rewrites picture addresses to the https scheme. Each table row gives an input together with
 * every result it must produce.
 */
#include "app/video_address.h"

#include <gtest/gtest.h>

namespace {

TEST(DeriveVideoAddress, ReadsIdsAndLinksOverHttps) {
  const struct {
    const char* input;
    const char* pageUrl;
    const char* videoId;
  } cases[] = {
      {"BV1hD4y1X7Rm", "https://www.bilibili.com/video/BV1hD4y1X7Rm", "BV1hD4y1X7Rm"},
      {"https://www.bilibili.com/video/BV1hD4y1X7Rm?p=2&t=10",
       "https://www.bilibili.com/video/BV1hD4y1X7Rm?p=2&t=10", "BV1hD4y1X7Rm"},
      {"www.bilibili.com/video/BV1hD4y1X7Rm?p=2", "https://www.bilibili.com/video/BV1hD4y1X7Rm?p=2",
       "BV1hD4y1X7Rm"},
      {"https://www.bilibili.com/video/BV1hD4y1X7Rm", "https://www.bilibili.com/video/BV1hD4y1X7Rm",
       "BV1hD4y1X7Rm"},
      {"https://www.bilibili.com/video/BV1hD4y1X7Rm/",
       "https://www.bilibili.com/video/BV1hD4y1X7Rm/", "BV1hD4y1X7Rm"},
      {"https://www.bilibili.com/video/BV1xx411c7mD/?spm_id_from=333.1007",
       "https://www.bilibili.com/video/BV1xx411c7mD/?spm_id_from=333.1007", "BV1xx411c7mD"},
      {"www.bilibili.com/video/BV1hD4y1X7Rm//", "https://www.bilibili.com/video/BV1hD4y1X7Rm//",
       "BV1hD4y1X7Rm"},
      {" BV1hD4y1X7Rm  ", "https://www.bilibili.com/video/BV1hD4y1X7Rm", "BV1hD4y1X7Rm"},
      {"  https://www.bilibili.com/video/BV1hD4y1X7Rm?p=2 ",
       "https://www.bilibili.com/video/BV1hD4y1X7Rm?p=2", "BV1hD4y1X7Rm"},
      // Tabs and line endings, as a copied line brings them.
      {"BV1hD4y1X7Rm\n", "https://www.bilibili.com/video/BV1hD4y1X7Rm", "BV1hD4y1X7Rm"},
      {"\tBV1hD4y1X7Rm\r\n", "https://www.bilibili.com/video/BV1hD4y1X7Rm", "BV1hD4y1X7Rm"},
      {" \t\xA1\xA1"
       "BV1hD4y1X7Rm \n\xA1\xA1\t",
       "https://www.bilibili.com/video/BV1hD4y1X7Rm", "BV1hD4y1X7Rm"},
      {"https://www.bilibili.com/video/BV1hD4y1X7Rm/\r\n",
       "https://www.bilibili.com/video/BV1hD4y1X7Rm/", "BV1hD4y1X7Rm"},
      {"\r\n\t", "https://www.bilibili.com/video/", ""},
      {"http://www.bilibili.com/video/BV1hD4y1X7Rm", "https://www.bilibili.com/video/BV1hD4y1X7Rm",
       "BV1hD4y1X7Rm"},
      {"HTTP://www.bilibili.com/video/BV1hD4y1X7Rm", "https://www.bilibili.com/video/BV1hD4y1X7Rm",
       "BV1hD4y1X7Rm"},
      {"https://m.bilibili.com/video/BV1hD4y1X7Rm?video/x",
       "https://m.bilibili.com/video/BV1hD4y1X7Rm?video/x", "BV1hD4y1X7Rm"},
      // A comment's share link names the comment in a fragment, which may hold "?" or "video/".
      {"https://www.bilibili.com/video/BV1Nu4y1F7Hq#reply5",
       "https://www.bilibili.com/video/BV1Nu4y1F7Hq#reply5", "BV1Nu4y1F7Hq"},
      {"https://www.bilibili.com/video/BV1Nu4y1F7Hq/#reply5",
       "https://www.bilibili.com/video/BV1Nu4y1F7Hq/#reply5", "BV1Nu4y1F7Hq"},
      {"https://www.bilibili.com/video/BV1Nu4y1F7Hq?p=2#reply5",
       "https://www.bilibili.com/video/BV1Nu4y1F7Hq?p=2#reply5", "BV1Nu4y1F7Hq"},
      {"https://www.bilibili.com/video/BV1Nu4y1F7Hq#reply?x=1",
       "https://www.bilibili.com/video/BV1Nu4y1F7Hq#reply?x=1", "BV1Nu4y1F7Hq"},
      {"www.bilibili.com/video/BV1Nu4y1F7Hq#/video/x",
       "https://www.bilibili.com/video/BV1Nu4y1F7Hq#/video/x", "BV1Nu4y1F7Hq"},
      {"BV1Nu4y1F7Hq#reply5", "https://www.bilibili.com/video/BV1Nu4y1F7Hq#reply5", "BV1Nu4y1F7Hq"},
      {"https://www.bilibili.com/video/#BV1Nu4y1F7Hq",
       "https://www.bilibili.com/video/#BV1Nu4y1F7Hq", ""},
      {"www.bilibili.com", "https://www.bilibili.com", ""},
      {"https://space.bilibili.com/7966?x", "https://space.bilibili.com/7966?x", ""},
      {"", "https://www.bilibili.com/video/", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    const VideoAddress address = DeriveVideoAddress(test.input, "www.bilibili.com");
    EXPECT_EQ(address.pageUrl, test.pageUrl);
    EXPECT_EQ(address.videoId, test.videoId);
  }
}

// "//" and an http scheme in any case get "https:"; https, other schemes such as ftp, and the
// empty string come back unchanged.
TEST(HttpsAddress, GivesHttpAndProtocolRelativeAddressesTheHttpsScheme) {
  const std::pair<const char*, const char*> cases[] = {
      {"//i0.hdslb.com/bfs/archive/a.jpg", "https://i0.hdslb.com/bfs/archive/a.jpg"},
      {"http://i0.hdslb.com/a.jpg", "https://i0.hdslb.com/a.jpg"},
      {"Http://i0.hdslb.com/a.jpg", "https://i0.hdslb.com/a.jpg"},
      {"https://i0.hdslb.com/a.jpg", "https://i0.hdslb.com/a.jpg"},
      {"ftp://i0.hdslb.com/a.jpg", "ftp://i0.hdslb.com/a.jpg"},
      {"", ""},
  };
  // The input is streamed into the failure message, so a failing row shows which address it was.
  for (const auto& [address, expected] : cases)
    EXPECT_EQ(HttpsAddress(address), expected) << address;
}

} // namespace
