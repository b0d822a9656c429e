/*
 * Tests of the program's global state: InitGlobals makes the engine object and a zeroed delay
 * state, FinalizeGlobals frees both and empties every text, and Globals' texts stay whole under
 * concurrent Set, Append and Replace. All the tests share the process-wide Globals(), so each sets
 * the texts it reads before checking them.
 */
#include "app/app_state.h"
#include "app/program_start.h"
#include "engine/archive_extraction.h"
#include "engine/delay_state.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ProgramState, GlobalsLiveFromInitToTheEndRoutine) {
  InitGlobals();
  EXPECT_NE(Globals().EngineObject(), nullptr);
  ASSERT_NE(DelayState, nullptr);
  EXPECT_EQ(DelayState->Milliseconds, 0);
  EXPECT_EQ(DelayState->ThreadId, 0);
  EXPECT_EQ(DelayState->MessageId, 0);
  Globals().Set(AppText::QualityCode, "80");
  Globals().Set(AppText::SessionCookie, "SESSDATA=x");
  Globals().Set(AppText::DownloadFolder, "Z:\\tmp\\");
  // ExtractRootReplacement is a separate global, and finalizing must reset it as well.
  ExtractRootReplacement = "R:";
  FinalizeGlobals();
  EXPECT_EQ(DelayState, nullptr);
  EXPECT_EQ(Globals().EngineObject(), nullptr);
  EXPECT_EQ(ExtractRootReplacement, "");
  // Every listed text must be empty after finalizing, including those set just before it.
  for (AppText field : {AppText::PageUrl, AppText::VideoTitle, AppText::UploaderName,
                        AppText::RequestUrl, AppText::QualityCode, AppText::SessionCookie,
                        AppText::QualityLabel, AppText::DownloadFolder})
    EXPECT_EQ(Globals().Get(field), "");
}

TEST(ProgramState, ReadersNeverSeeAHalfWrittenText) {
  const Text shortText = "SESSDATA=a";
  // A 4096-byte value makes a partial write likely to show up in a read, and every read must equal
  // one of the two whole values.
  const Text longText = "SESSDATA=" + Text(4096, 'b');
  Globals().Set(AppText::SessionCookie, shortText);
  std::thread writer([&] {
    // Odd rounds write the long text and even rounds the short one.
    for (int i = 0; i < 2000; ++i)
      Globals().Set(AppText::SessionCookie, i % 2 ? longText : shortText);
  });
  for (int i = 0; i < 2000; ++i) {
    const Text seen = Globals().Get(AppText::SessionCookie);
    EXPECT_TRUE(seen == shortText || seen == longText);
  }
  writer.join();
}

// Cookie pairs that arrive while another thread appends are all kept, and a value worked out from
// an older cookie never replaces a newer one.
TEST(ProgramState, AppendsKeepEveryPieceAndReplaceNeedsTheExpectedText) {
  Globals().Set(AppText::SessionCookie, "");
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([] {
      for (int i = 0; i < 500; ++i) Globals().Append(AppText::SessionCookie, "x");
    });
  for (auto& writer : writers) writer.join();
  // Four writers each append one character 500 times, so 2000 'x' means no append was lost.
  EXPECT_EQ(Globals().Get(AppText::SessionCookie), Text(2000, 'x'));

  Globals().Set(AppText::SessionCookie, "SESSDATA=typed");
  // Replace first compares the stored text with the expected one: "SESSDATA=old" is not what is
  // stored, so it returns false and changes nothing.
  EXPECT_FALSE(Globals().Replace(AppText::SessionCookie, "SESSDATA=old", "SESSDATA=old; a=1"));
  EXPECT_EQ(Globals().Get(AppText::SessionCookie), "SESSDATA=typed");
  EXPECT_TRUE(Globals().Replace(AppText::SessionCookie, "SESSDATA=typed", "SESSDATA=typed; a=1"));
  EXPECT_EQ(Globals().Get(AppText::SessionCookie), "SESSDATA=typed; a=1");
}

} // namespace
