/*
 * Checks that the _gbk suffix turns UTF-8 source text into GBK bytes, leaves ASCII unchanged and
 * keeps the empty string empty.
 */
#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

TEST(GbkLiteral, TurnsUtf8SourceTextIntoGbk) {
  EXPECT_EQ("获取"_gbk, "\xBB\xF1\xC8\xA1");
  EXPECT_EQ("BV号"_gbk, "BV\xBA\xC5");
  EXPECT_EQ(""_gbk, "");
}
