/*
 * Checks the bytes DownloadEngine puts into the task record it passes to XL_CreateTask, and how it
 * reads fields back from a task info record, using FakeLibrary's Params, Calls and SetInfo to see
 * the record received, the calls made and the info answered. Text fields must hold UTF-16LE
 * converted from the program's GBK text, with zeros after it. An absent or empty optional text
 * must leave its field zero. A URL too long for its field must be refused before any library call.
 * Garbage written into every span no getter reads must not change what any getter returns.
 */
#include "engine/download_engine.h"
#include "engine/task_records.h"
#include "engine_test_support.h"
#include "platform/kernel/gbk_literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using engine_testing::FakeLibrary;

// The UTF-16LE bytes of an ASCII or BMP text, with its zero unit.
std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text) {
  // Each unit is split low byte first, so 'Z' gives 0x5A 0x00; the two zeros added at the end are
  // the terminating unit.
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

template <std::size_t N> bool AllZero(const std::array<std::uint8_t, N>& field) {
  return std::all_of(field.begin(), field.end(), [](std::uint8_t b) { return b == 0; });
}

template <std::size_t N>
bool Holds(const std::array<std::uint8_t, N>& field, const std::vector<std::uint8_t>& bytes) {
  // True when the field begins with the bytes and is zero after them; bytes must be no longer than
  // the field.
  return std::equal(bytes.begin(), bytes.end(), field.begin()) &&
         std::all_of(field.begin() + bytes.size(), field.end(),
                     [](std::uint8_t b) { return b == 0; });
}

TEST(TaskRecords, CreateTaskFillsTheFieldsTheProgramWritesAndNothingElse) {
  FakeLibrary library;
  DownloadEngine engine;
  // The file name and folder are passed in GBK and must arrive as UTF-16. ReservedCount is
  // expected to be 5 although no argument supplies it.
  ASSERT_EQ(engine.CreateTask(Text("https://cdn.test/v.flv"), Text("https://www.bilibili.com"),
                              std::nullopt, "第1集.flv"_gbk, "Z:\\下载"_gbk, 0, 1, 1),
            42);
  const TaskParams params = library.Params();
  EXPECT_TRUE(Holds(params.TaskUrl, Utf16Bytes(u"https://cdn.test/v.flv")));
  EXPECT_TRUE(Holds(params.RefererUrl, Utf16Bytes(u"https://www.bilibili.com")));
  EXPECT_TRUE(AllZero(params.Cookies));
  EXPECT_TRUE(Holds(params.FileName, Utf16Bytes(u"第1集.flv")));
  EXPECT_TRUE(Holds(params.SaveFolder, Utf16Bytes(u"Z:\\下载")));
  EXPECT_EQ(params.OptionA, 0);
  EXPECT_EQ(params.ReservedCount, 5);
  EXPECT_EQ(params.OptionB, 1);
  EXPECT_EQ(params.OptionC, 1);
  // Everything else stays zero.
  TaskParams expected{};
  // Copies the record, clears every field checked above, and compares the rest with zeros, so any
  // other byte the engine wrote fails the test. OptionA is not cleared because it is expected to
  // be 0.
  std::memcpy(&expected, &params, sizeof params);
  expected.TaskUrl = {};
  expected.RefererUrl = {};
  expected.FileName = {};
  expected.SaveFolder = {};
  expected.ReservedCount = 0;
  expected.OptionB = 0;
  expected.OptionC = 0;
  const std::vector<std::uint8_t> zero(sizeof expected, 0);
  EXPECT_EQ(std::memcmp(&expected, zero.data(), sizeof expected), 0);
}

TEST(TaskRecords, AUrlOf2083UnitsFillsItsFieldExactlyAndOneMoreMakesNoTask) {
  FakeLibrary library;
  DownloadEngine engine;
  const Text url = "https://cdn.test/" + Text(2083 - 17, 'a');
  ASSERT_EQ(engine.CreateTask(url, std::nullopt, std::nullopt, "v", "Z:\\t", 0, 0, 0), 42);
  const TaskParams params = library.Params();
  EXPECT_EQ(params.TaskUrl[4164], 'a');
  EXPECT_EQ(params.TaskUrl[4166], 0);
  EXPECT_EQ(params.TaskUrl[4167], 0);
  EXPECT_EQ(library.Calls(), std::vector<std::string>{"XL_CreateTask"});

  // At 2084 units there is no room for the terminator: CreateTask returns 0 and no XL_CreateTask
  // is logged.
  EXPECT_EQ(engine.CreateTask(url + "a", std::nullopt, std::nullopt, "v", "Z:\\t", 0, 0, 0), 0);
  EXPECT_TRUE(library.Calls().empty()) << "a text past its field never reaches the library";
}

TEST(TaskRecords, AbsentAndEmptyCookiesBothLeaveTheFieldZero) {
  FakeLibrary library;
  DownloadEngine engine;
  for (const std::optional<Text>& cookies : {std::optional<Text>(), std::optional<Text>("")}) {
    // An empty referer, like the empty cookies, leaves its field zero.
    ASSERT_EQ(engine.CreateTask(Text("http://h/"), Text(""), cookies, "v", "Z:\\t", 0, 0, 0), 42);
    const TaskParams params = library.Params();
    EXPECT_TRUE(AllZero(params.Cookies));
    EXPECT_TRUE(AllZero(params.RefererUrl));
  }
}

TEST(TaskRecords, OnlyAFlagOfExactlyOneSetsItsOptionWordAndReservedCountIsAlwaysFive) {
  FakeLibrary library;
  DownloadEngine engine;
  const struct {
    int flag1, flag2, flag3;
    std::int32_t optionA, optionB, optionC;
  } cases[] = {{0, 1, 1, 0, 1, 1},
               {1, 0, 0, 1, 0, 0},
               {2, -1, 1, 0, 0, 1},
               {-1, 2, 2, 0, 0, 0},
               {1, 1, 1, 1, 1, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(engine.CreateTask(Text("http://h/"), std::nullopt, std::nullopt, "v", "Z:\\t",
                                c.flag1, c.flag2, c.flag3),
              42);
    const TaskParams params = library.Params();
    EXPECT_EQ(params.OptionA, c.optionA) << c.flag1;
    EXPECT_EQ(params.OptionB, c.optionB) << c.flag2;
    EXPECT_EQ(params.OptionC, c.optionC) << c.flag3;
    EXPECT_EQ(params.ReservedCount, 5);
  }
}

TEST(TaskRecords, GarbageInTheUnreadSpansOfTaskInfoChangesNoGetter) {
  FakeLibrary library;
  DownloadEngine engine;
  TaskInfo info{};
  info.Status = 3;
  info.ErrorCode = 64;
  // 5 GiB is beyond the int32 range, so this checks that TotalSize is read as 64 bits.
  info.TotalSize = 5LL << 30;
  info.InfoInt64At1056 = -2;
  info.Percent = 0.25f;
  info.InfoInt32At1072 = 1072;
  info.InfoInt32At1076 = 1076;
  info.InfoInt64At1104 = 1104;
  info.InfoInt64At1120 = 1120;
  info.InfoInt64At1128 = 1128;
  info.Speed = 20'000'000;
  info.InfoInt32At1156 = 1156;
  info.InfoInt32At1160 = 1160;
  info.InfoInt32At1164 = 1164;
  info.InfoInt32At1172 = 1172;
  const auto read = [&] {
    return std::make_tuple(
        engine.GetStatusName(1), engine.GetErrorName(1), engine.GetTotalSize(1),
        engine.GetInfoInt64At1056(1), engine.GetPercent(1), engine.GetInfoInt32At1072(1),
        engine.GetInfoInt32At1076(1), engine.GetInfoInt64At1104(1), engine.GetInfoInt64At1120(1),
        engine.GetInfoInt64At1128(1), engine.GetSpeed(1), engine.GetInfoInt32At1156(1),
        engine.GetInfoInt32At1160(1), engine.GetInfoInt32At1164(1), engine.GetInfoInt32At1172(1));
  };
  library.SetInfo(info);
  const auto clean = read();
  // Status 3 reads as the name DOWNLOAD and error code 64 as its GBK message; every other getter
  // returns the value stored.
  EXPECT_EQ(clean, std::make_tuple(Text("DOWNLOAD"), "任务超时"_gbk, 5LL << 30, std::int64_t{-2},
                                   0.25f, 1072, 1076, std::int64_t{1104}, std::int64_t{1120},
                                   std::int64_t{1128}, 20'000'000, 1156, 1160, 1164, 1172));
  // Fills every span that no getter reads; read() must still give exactly the values it gave on
  // the clean record.
  info.InfoName1.fill(0xEE);
  info.InfoName2.fill(0xDD);
  info.Unused1068 = -1;
  info.Unused1080.fill(0xCC);
  info.Unused1112 = -1;
  info.Unused1136.fill(0xBB);
  info.Unused1168 = -1;
  info.InfoReserved.fill(-1);
  library.SetInfo(info);
  EXPECT_EQ(read(), clean);
}

} // namespace
