/*
 * Checks CallRoutinePointer: with a null routine it calls nothing and gives a zero result, and
 * otherwise it passes the arguments on and returns the routine's result.
 */
#include "platform/dll/routine_pointer.h"

#include "platform/kernel/text_types.h"

#include <gtest/gtest.h>

namespace {

// Set by Report, so the test can see whether it was called and with which arguments.
Text lastReport;
int reports = 0;

void Report(const Text& name, int percent) {
  lastReport = name + ":" + std::to_string(percent);
  ++reports;
}

bool Answer(int value) { return value > 0; }

TEST(CallRoutinePointer, CallsARoutineAndNothingForNone) {
  // Reset because the counter is global to the file.
  reports = 0;
  void (*none)(const Text&, int) = nullptr;
  CallRoutinePointer(none, Text("a"), 1);
  EXPECT_EQ(reports, 0);
  CallRoutinePointer(Report, Text("\\x\\y.txt"), 99);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(lastReport, "\\x\\y.txt:99");

  bool (*noAnswer)(int) = nullptr;
  EXPECT_FALSE(CallRoutinePointer(noAnswer, 5)) << "no routine gives a zero result";
  EXPECT_TRUE(CallRoutinePointer(Answer, 5));
}

} // namespace
