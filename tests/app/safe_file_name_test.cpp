#include "app/safe_file_name.h"

#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeFileName, KeepsTextAndReplacesWhatWouldMakeAPath) {
  const struct {
    Text name;
    Text safe;
  } cases[] = {
      {"视频标题"_gbk, "视频标题"_gbk},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"../up", ".._up"},
      {"C:标题"_gbk, "C_标题"_gbk}, // a drive would put the file on drive C:
      {"Z:tmp", "Z_tmp"},
      {"tab\there\r\n", "tab_here__"},
      {"数据"_gbk, "数据"_gbk}, // the second byte of 数 is 0x5C, "\"
      {"表"_gbk, "表"_gbk},
      {"", ""},
      {Text("cut\0after", 9), "cut"},
      {"\x81", "\x81"},     // a lone lead byte at the end stays as it is
      {"\x81/x", "\x81_x"}, // a lead byte does not take a separator for its second byte
      {"why?", "why_"},     // "?" is what a character that GBK lacks became
  };
  for (const auto& test : cases) EXPECT_EQ(SafeFileName(test.name), test.safe) << test.name;
}

TEST(SafeFileName, CutsTheStemToTheBytesOnDiskAndKeepsTheEnding) {
  const struct {
    Text stem;
    Text ending;
    std::size_t limit;
    Text name;
  } cases[] = {
      {"abcdef", ".mp4", 8, "abcd.mp4"},
      {"abcd", ".mp4", 8, "abcd.mp4"},
      // A Chinese character takes three bytes on disk and is never cut in half.
      {"视频标题"_gbk, ".mp4", 10, "视频.mp4"_gbk},
      {"视频标题"_gbk, ".mp4", 12, "视频.mp4"_gbk},
      {"视频标题"_gbk, ".mp4", 13, "视频标.mp4"_gbk},
      {"标题"_gbk, "封面.jpg"_gbk, 16, "标题封面.jpg"_gbk},
      {"标题"_gbk, "封面.jpg"_gbk, 15, "标封面.jpg"_gbk},
      {"éé"_gbk, ".jpg", 7, "é.jpg"_gbk}, // two bytes on disk, as in GBK
      {"\x80\x80", "", 5, "\x80"},        // the euro sign: one byte in GBK, three on disk
      {"a\x81", "", 3, "a"},              // a lone lead byte stands for U+FFFD, three bytes
      {"a/b", ".mp4", 100, "a_b.mp4"},
      {"abc", ".flv", 3, ".flv"}, // the ending stays whole even beyond the limit
  };
  for (const auto& test : cases)
    EXPECT_EQ(SafeFileName(test.stem, test.ending, test.limit), test.name)
        << test.stem << " / " << test.limit;
}

TEST(FileNameFits, CountsTheBytesOnDisk) {
  Text chinese85;
  for (int i = 0; i < 85; ++i) chinese85 += "长"_gbk;
  const struct {
    Text name;
    bool fits;
  } cases[] = {
      {Text(255, 'a'), true},   {Text(256, 'a'), false},
      {chinese85, true}, // 170 bytes in GBK, 255 on disk
      {chinese85 + "a", false}, {"", true},
  };
  for (const auto& test : cases) EXPECT_EQ(FileNameFits(test.name), test.fits) << test.name;
}

} // namespace
