// What the library reports to the program's routine while it extracts.

#include "platform/kernel/gbk_literal.h"
#include "sample_tree.h"
#include "sevenzip_library.h"
#include "support/archive_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sevenzip_test {
namespace {

namespace fs = std::filesystem;
using testing_support::FilesBelow;
using testing_support::WriteTestFile;

// One call to the routine: the state argument and a copy of the record.
struct Call {
  std::int32_t state;
  ProgressRecord record;
};

// These live at file scope because the routine is a plain function pointer with no context of its
// own. SetUp resets them before each test.
std::vector<Call> calls;
// The zero-based index of the call that is answered with false; -1 answers true to every call.
int answerFalseAtCall = -1;

bool Record(std::int32_t, std::int32_t, std::int32_t state, const void* record) {
  Call call{state, {}};
  // The record is copied, so the later checks do not depend on the library's buffer.
  std::memcpy(&call.record, record, sizeof call.record);
  calls.push_back(call);
  // Returns false only for the call whose index equals answerFalseAtCall.
  return static_cast<int>(calls.size()) - 1 != answerFalseAtCall;
}

class Progress : public ArchiveTest {
protected:
  void SetUp() override {
    calls.clear();
    answerFalseAtCall = -1;
    SevenZipSetOwnerWindowEx(Record);
  }
  // Unregistered after each test, so a later test never calls into Record.
  void TearDown() override { SevenZipSetOwnerWindowEx(nullptr); }

  std::vector<Call> CallsFor(const Text& destination) const {
    std::vector<Call> found;
    for (const Call& call : calls)
      if (call.state != 2 && destination == call.record.destinationName) found.push_back(call);
    return found;
  }
};

TEST_F(Progress, EachFileIsReportedByItsPathAndSizesAndTheEndOnce) {
  // Eight MiB of incompressible bytes, stored with -mx0, so that writing the file takes several
  // reports.
  const std::string big = RandomBytes(8 << 20, 2);
  WriteTestFile(in() / "big.bin", big);
  WriteTestFile(in() / "子目录" / "小.txt", "small");
  const fs::path archive = MakeArchive("progress.7z", {"-mx0"});
  ASSERT_EQ(SevenZip(ExtractAllCommand(archive, out())), 0);

  ASSERT_FALSE(calls.empty());
  // The end is reported exactly once, and as the last call.
  EXPECT_EQ(calls.back().state, 2);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.state == 2; }),
            1);

  const std::vector<Call> bigCalls = CallsFor(WindowsPath(out()) + "\\big.bin");
  ASSERT_GT(bigCalls.size(), 2u) << "a large file is reported while it is written";
  // Starting at -1 lets the first report have 0 written. After that, the written size never
  // decreases and ends at the full size.
  std::int32_t written = -1;
  for (const Call& call : bigCalls) {
    EXPECT_EQ(call.record.fileSize, static_cast<std::int32_t>(big.size()));
    EXPECT_GE(call.record.writtenSize, written);
    written = call.record.writtenSize;
  }
  EXPECT_EQ(bigCalls.front().record.writtenSize, 0);
  EXPECT_EQ(written, static_cast<std::int32_t>(big.size()));

  const std::vector<Call> smallCalls =
      CallsFor(WindowsPath(out()) + "\\"_gbk + "子目录\\小.txt"_gbk);
  ASSERT_FALSE(smallCalls.empty());
  // "small" is five bytes long.
  EXPECT_EQ(smallCalls.back().record.fileSize, 5);
  EXPECT_EQ(smallCalls.back().record.writtenSize, 5);
  EXPECT_STREQ(smallCalls.back().record.entryName, ("子目录\\小.txt"_gbk).c_str());
}

TEST_F(Progress, ARoutineThatAnswersFalseStopsTheExtraction) {
  WriteTestFile(in() / "big.bin", RandomBytes(4 << 20, 3));
  const fs::path archive = MakeArchive("stop.7z", {"-mx0"});
  // Stopping at the first (0) or the second (1) call must fail the extraction after exactly stopAt
  // + 1 calls and leave no file.
  for (const int stopAt : {0, 1}) {
    SCOPED_TRACE(stopAt);
    calls.clear();
    answerFalseAtCall = stopAt;
    EXPECT_NE(SevenZip(ExtractAllCommand(archive, out())), 0);
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(stopAt + 1)) << "no call after the false";
    EXPECT_TRUE(FilesBelow(out()).empty()) << "the file cut short is removed";
  }
}

} // namespace
} // namespace sevenzip_test
