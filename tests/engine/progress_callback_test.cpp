// ExtractProgressCallback: what it reports for a progress record, and how it obeys the pause and
// cancel state.

#include "engine/archive_extraction.h"
#include "engine/delay_state.h"
#include "engine/extract_progress.h"
#include "platform/fs/special_folders.h"
#include "text/letter_case.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Every report, in the order received, as (name, percent).
std::vector<std::pair<Text, std::int32_t>> reported;
void Report(const Text& name, std::int32_t percent) { reported.emplace_back(name, percent); }

// The record is zeroed first, and strncpy is given one byte less than each field's size, so each
// name stays zero-terminated. FileName holds other text, so a report taken from it instead of
// DestName would fail the checks.
ExtractProgress Record(const Text& destination, std::int32_t size, std::int32_t written) {
  ExtractProgress record{};
  record.FileSize = size;
  record.WrittenSize = written;
  std::strncpy(record.DestName, destination.c_str(), sizeof record.DestName - 1);
  std::strncpy(record.FileName, "not the reported name", sizeof record.FileName - 1);
  return record;
}

class ProgressCallback : public testing::Test {
protected:
  void SetUp() override {
    reported.clear();
    ExtractCallback = Report;
    ExtractState = 0;
    // Each test sets the shared globals and a fresh delay state; TearDown resets them, so no state
    // carries over into the next test.
    CreateDelayState();
  }
  void TearDown() override {
    ExtractCallback = nullptr;
    ExtractState = 0;
    ExtractRootReplacement = Text();
    FreeDelayState();
  }
};

TEST_F(ProgressCallback, ReportsTheDestinationAndThePercent) {
  const Text run = GetRunFolder();
  struct Case {
    const char* name;
    Text destination;
    std::int32_t size;
    std::int32_t written;
    Text expectedName;
    std::int32_t expectedPercent;
  };
  // The percent is written*100/size, truncated: 999 of 1000 gives 99, and size 0 gives 0. A
  // leading program folder is cut once from the front, so a second occurrence stays; a lower-case
  // copy is not cut, so the match depends on letter case.
  const Case cases[] = {
      {"999 of 1000", "Z:\\elsewhere\\a.bin", 1000, 999, "Z:\\elsewhere\\a.bin", 99},
      {"all of it", "Z:\\elsewhere\\a.bin", 1000, 1000, "Z:\\elsewhere\\a.bin", 100},
      {"size 0", "Z:\\elsewhere\\empty", 0, 0, "Z:\\elsewhere\\empty", 0},
      {"below the program's folder", run + "\\x\\y.txt", 10, 5, "\\x\\y.txt", 50},
      {"only the first occurrence", run + "\\x" + run + "\\y", 4, 1, "\\x" + run + "\\y", 25},
      {"another letter case", ToLowerCase(run) + "\\x", 4, 3, ToLowerCase(run) + "\\x", 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reported.clear();
    const ExtractProgress record = Record(c.destination, c.size, c.written);
    // Stage 1 carries a progress record; the answer true lets the library go on.
    EXPECT_TRUE(ExtractProgressCallback(0, 0, 1, &record));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, c.expectedName);
    EXPECT_EQ(reported[0].second, c.expectedPercent);
  }
}

TEST_F(ProgressCallback, TheRootReplacementTakesTheProgramsFolderPlace) {
  // With a replacement set, the replacement takes the place of the program-folder prefix:
  // <run>\x\y.txt is reported as R:\x\y.txt.
  ExtractRootReplacement = "R:";
  const ExtractProgress record = Record(GetRunFolder() + "\\x\\y.txt", 1, 1);
  EXPECT_TRUE(ExtractProgressCallback(0, 0, 1, &record));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, "R:\\x\\y.txt");
}

TEST_F(ProgressCallback, TheEndIsReportedWithoutReadingTheRecord) {
  // Stage 2 is the end: it is reported as an empty name at 100, and the null record is never read.
  EXPECT_TRUE(ExtractProgressCallback(0, 0, 2, nullptr));
  EXPECT_EQ(reported, (std::vector<std::pair<Text, std::int32_t>>{{"", 100}}));
}

TEST_F(ProgressCallback, WithoutARoutineNothingIsReportedAndTheAnswerIsTrue) {
  ExtractCallback = nullptr;
  const ExtractProgress record = Record("Z:\\a", 2, 1);
  EXPECT_TRUE(ExtractProgressCallback(0, 0, 1, &record));
  EXPECT_TRUE(ExtractProgressCallback(0, 0, 2, nullptr));
  EXPECT_TRUE(reported.empty());
}

TEST_F(ProgressCallback, ACancelAnswersFalseAndStays) {
  // State 1 is cancel: every stage answers false, reports nothing and leaves the state at 1.
  ExtractState = 1;
  const ExtractProgress record = Record("Z:\\a", 2, 1);
  EXPECT_FALSE(ExtractProgressCallback(0, 0, 1, &record));
  EXPECT_FALSE(ExtractProgressCallback(0, 0, 2, nullptr));
  EXPECT_EQ(ExtractState, 1);
  EXPECT_TRUE(reported.empty());
}

TEST_F(ProgressCallback, OtherStatesActAsRunAndAreSetBackToIt) {
  // An unknown state such as 7 is treated as run, rewritten to 0, and the report still goes out.
  ExtractState = 7;
  const ExtractProgress record = Record("Z:\\a", 2, 1);
  EXPECT_TRUE(ExtractProgressCallback(0, 0, 1, &record));
  EXPECT_EQ(ExtractState, 0);
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ProgressCallback, APauseEndedFromAnotherThreadGoesOnOrCancels) {
  struct Case {
    std::int32_t stateAfterPause;
    bool expectedAnswer;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.stateAfterPause);
    reported.clear();
    // State 2 is pause: the callback waits until another thread changes the state, then acts on
    // the new value. 0 goes on and reports; 1 cancels with no report.
    ExtractState = 2;
    std::thread other([&] {
      // The delay must be long enough to measure; the elapsed time checked below must be at least
      // 700 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      ExtractState = c.stateAfterPause;
    });
    const ExtractProgress record = Record("Z:\\a", 4, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExtractProgressCallback(0, 0, 1, &record), c.expectedAnswer);
    const auto waited = std::chrono::steady_clock::now() - start;
    other.join();
    EXPECT_GE(waited, std::chrono::milliseconds(700)) << "it waited for the pause to end";
    EXPECT_EQ(reported.size(), c.expectedAnswer ? 1u : 0u);
    EXPECT_EQ(ExtractState, c.stateAfterPause);
  }
}

} // namespace
