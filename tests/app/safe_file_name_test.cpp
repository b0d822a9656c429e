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

TEST(SafeFileName, CutsTheStemToTheLimitAndKeepsTheExtension) {
  const struct {
    Text stem;
    Text extension;
    std::size_t limit;
    Text name;
  } cases[] = {
      {"abcdef", ".mp4", 8, "abcd.mp4"},
      {"abcd", ".mp4", 8, "abcd.mp4"},
      {"视频标题"_gbk, ".mp4", 6, "视频.mp4"_gbk}, // one unit per GBK character
      {"a/b", ".mp4", 100, "a_b.mp4"},
      {"abc", ".flv", 3, ".flv"}, // the extension stays whole even beyond the limit
  };
  for (const auto& test : cases)
    EXPECT_EQ(SafeFileName(test.stem, test.extension, test.limit), test.name) << test.stem;
}

} // namespace
