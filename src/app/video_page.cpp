/*
 * Each text fact is the text between a fixed opening marker and the closing marker that follows
 * it. The member flag is set when the phrase appears anywhere in the page.
 */
#include "app/video_page.h"

#include "platform/kernel/gbk_literal.h"
#include "text/cutting.h"

VideoPageFacts CutVideoPage(const Text& page) {
  return {
      .coverAddress = TextBetween(page, "property=\"og:image\" content=\"", "\""),
      .title = TextBetween(page, "<title data-vue-meta=\"true\">", "</title>"),
      .faceFile = TextBetween(page, "u002Fface\\u002F", "\""),
      .uploader = TextBetween(page, "name=\"author\" content=\"", "\""),
      .signature = TextBetween(page, "\"sign\":\"", "\""),
      .annualMember = CountOccurrences(page, "年度大会员"_gbk) != 0,
  };
}
