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
      {"\x81", "\x81"}, // a lone lead byte at the end stays as it is
  };
  for (const auto& test : cases) EXPECT_EQ(SafeFileName(test.name), test.safe) << test.name;
}

} // namespace
