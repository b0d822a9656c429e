#include "app/app_state.h"
#include "app/delay_state.h"
#include "app/program_start.h"
#include "app/safe_file_name.h"
#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ProgramState, GlobalsLiveFromInitToTheEndRoutine) {
  InitGlobals();
  ASSERT_NE(DelayState, nullptr);
  EXPECT_EQ(DelayState->Milliseconds, 0);
  EXPECT_EQ(DelayState->ThreadId, 0);
  EXPECT_EQ(DelayState->MessageId, 0);
  Globals().Set(AppText::QualityCode, "80");
  Globals().Set(AppText::SessionCookie, "SESSDATA=x");
  Globals().Set(AppText::DownloadFolder, "Z:\\tmp\\");
  FinalizeGlobals();
  EXPECT_EQ(DelayState, nullptr);
  for (AppText field : {AppText::PageUrl, AppText::VideoTitle, AppText::UploaderName,
                        AppText::RequestUrl, AppText::QualityCode, AppText::SessionCookie,
                        AppText::QualityLabel, AppText::DownloadFolder})
    EXPECT_EQ(Globals().Get(field), "");
}

TEST(ProgramState, ReadersNeverSeeAHalfWrittenText) {
  const Text shortText = "SESSDATA=a";
  const Text longText = "SESSDATA=" + Text(4096, 'b');
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i)
      Globals().Set(AppText::SessionCookie, i % 2 ? longText : shortText);
  });
  for (int i = 0; i < 2000; ++i) {
    const Text seen = Globals().Get(AppText::SessionCookie);
    EXPECT_TRUE(seen.empty() || seen == shortText || seen == longText);
  }
  writer.join();
}

TEST(SafeFileName, KeepsTextAndReplacesWhatWouldMakeAPath) {
  const struct {
    Text name;
    Text safe;
  } cases[] = {
      {"视频标题"_gbk, "视频标题"_gbk},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"../up", ".._up"},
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
