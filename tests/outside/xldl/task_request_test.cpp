/*
 * Tests ReadTaskRequest, which turns a TaskRecord buffer into the request fields, a target path
 * and a working-file path. It also tests the library's task creation from such records. The cases
 * cover mapping drive Z: to the POSIX root and C: to the sandbox's data folder, and shortening
 * working names to fit 255 bytes with whole UTF-8 characters. They also cover refusing unsafe
 * names, folders and header text, texts that fill their field with no zero unit, and lone UTF-16
 * surrogates. The last test needs XL_Init to return 1 before XL_CreateTask.
 */
#include "task_record_builder.h"

#include "outside/xldl/task_request.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace {

using namespace xldl_testing;
using namespace xldl_record;

TEST(TaskRequest, ReadsTheFieldsAndPlacesTheWorkingFileBesideTheTarget) {
  testing_support::Sandbox sandbox;
  const auto record = TaskRecord({"https://cdn.example.test/v.flv?x=1", "https://www.example.test",
                                  "a=1", "第1集 1080P.flv", "Z:\\srv\\下载\\"});
  const auto request = ReadTaskRequest(record.data());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url, "https://cdn.example.test/v.flv?x=1");
  EXPECT_EQ(request->referrer, "https://www.example.test");
  EXPECT_EQ(request->cookies, "a=1");
  // Backslashes become slashes, and the folder's trailing backslash adds no second separator.
  EXPECT_EQ(request->target, "/srv/下载/第1集 1080P.flv");
  EXPECT_EQ(request->workingFile, "/srv/下载/第1集 1080P.flv.part");

  const auto onDriveC =
      ReadTaskRequest(TaskRecord({"http://h/", "", "", "v.mp4", "C:\\videos"}).data());
  ASSERT_TRUE(onDriveC);
  // Drive C: resolves under the sandbox's data folder, so "C:\videos" becomes dataDir()/videos.
  EXPECT_EQ(onDriveC->target, sandbox.dataDir() / "videos" / "v.mp4");
}

// A name that is whole UTF-8: no character cut in two anywhere in it.
bool IsWholeUtf8(const std::string& name) {
  std::size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    // The lead byte sets the length: below 0x80 it is one byte, 0xE0 to 0xEF three, 0xF0 and up
    // four, and any other lead two.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // A continuation byte where a character should start, or a sequence running past the end,
    // means a character was cut; for example, a name ending in the first two bytes of a three-byte
    // character fails here.
    if ((lead & 0xC0) == 0x80 || i + length > name.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(TaskRequest, AWorkingNameAlwaysFitsBesideItsFinalName) {
  std::string han; // 3 bytes in UTF-8
  for (int i = 0; i < 80; ++i) han += "汉";
  // The ".part" suffix adds 5 bytes, so a 250-byte name still fits 255 and a 251-byte one does
  // not. The Chinese case is 80 three-byte characters plus 12 bytes. The last name is 86 such
  // characters, 258 bytes, already too long on its own, and for it the plain suffix is expected.
  const struct {
    const char* what;
    std::string name;
    bool plain; // the working name is "<name>.part"
  } cases[] = {
      {"250 bytes", std::string(246, 'a') + ".mp4", true},
      {"251 bytes", std::string(247, 'a') + ".mp4", false},
      {"252 bytes of Chinese", han + " 1080P60.mp4", false},
      {"255 bytes", std::string(251, 'a') + ".flv", false},
      // The cut falls on the last byte of a character, which goes whole.
      {"254 bytes, cut inside a character", "ab" + han + "汉汉汉汉", false},
      {"one character too long itself", han + "汉汉汉汉汉汉", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const auto request =
        ReadTaskRequest(TaskRecord({"http://h/v", "", "", test.name, "Z:\\srv"}).data());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "/srv/" + test.name) << "the name the caller asked for";
    const std::string working = request->workingFile.filename().string();
    EXPECT_EQ(request->workingFile.parent_path(), "/srv");
    if (test.plain) {
      EXPECT_EQ(working, test.name + ".part");
      continue;
    }
    EXPECT_LE(working.size(), 255u);
    EXPECT_TRUE(working.ends_with(".part")) << working;
    // Shortening only touches the end, so the first 200 bytes match the name that was asked for.
    EXPECT_EQ(working.substr(0, 200), test.name.substr(0, 200)) << "it begins as the name does";
    EXPECT_TRUE(IsWholeUtf8(working)) << working;
  }
  // Two long names alike but for their ends, past where both are cut, work in files of their own.
  const std::string title(244, 't');
  // 244 't's plus " 1080P.flv" make 254 bytes, and with " 720P.flv" 253, so both working names
  // need cutting once ".part" is added, yet must still differ.
  const auto first =
      ReadTaskRequest(TaskRecord({"http://h/v", "", "", title + " 1080P.flv", "Z:\\srv"}).data());
  const auto second =
      ReadTaskRequest(TaskRecord({"http://h/v", "", "", title + " 720P.flv", "Z:\\srv"}).data());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->workingFile.filename(), title + " 1080P.flv.part") << "cut";
  EXPECT_NE(second->workingFile.filename(), title + " 720P.flv.part") << "cut";
  EXPECT_NE(first->workingFile, second->workingFile);
}

TEST(TaskRequest, RefusesRecordsThatCannotBeTakenSafely) {
  const TaskFields good{"http://127.0.0.1/v.mp4", "", "", "v.mp4", "Z:\\tmp"};
  const struct {
    const char* name;
    TaskFields fields;
  } cases[] = {
      {"empty URL", {"", "", "", "v.mp4", "Z:\\tmp"}},
      {"empty file name", {good.url, "", "", "", "Z:\\tmp"}},
      {"backslash in the name", {good.url, "", "", "a\\v.mp4", "Z:\\tmp"}},
      {"slash in the name", {good.url, "", "", "a/v.mp4", "Z:\\tmp"}},
      {"dots in the name", {good.url, "", "", "..", "Z:\\tmp"}},
      {"drive in the name", {good.url, "", "", "C:v.mp4", "Z:\\tmp"}},
      {"the name \".\"", {good.url, "", "", ".", "Z:\\tmp"}},
      {"line break in the referrer", {good.url, "http://a/\r\nX: 1", "", "v.mp4", "Z:\\tmp"}},
      {"line break in the cookies", {good.url, "", "a=1\nX: 1", "v.mp4", "Z:\\tmp"}},
      {"line break in the URL", {"http://a/\nX", "", "", "v.mp4", "Z:\\tmp"}},
      {"folder on another drive", {good.url, "", "", "v.mp4", "D:\\tmp"}},
      {"folder climbing out", {good.url, "", "", "v.mp4", "Z:\\tmp\\..\\etc"}},
      {"empty folder", {good.url, "", "", "v.mp4", ""}},
  };
  // The good record must pass, so each refused case below fails only through the one field it
  // changes.
  EXPECT_TRUE(ReadTaskRequest(TaskRecord(good).data()));
  // Dots inside a name, as titles end ("..."), name no other folder.
  EXPECT_TRUE(ReadTaskRequest(TaskRecord({good.url, "", "", "a..b...", "Z:\\tmp"}).data()));
  for (const auto& c : cases) EXPECT_FALSE(ReadTaskRequest(TaskRecord(c.fields).data())) << c.name;
  // A null record pointer is refused rather than read.
  EXPECT_FALSE(ReadTaskRequest(nullptr));
}

TEST(TaskRequest, RefusesATextWithoutItsZeroUnitInsideTheField) {
  const TaskFields good{"http://127.0.0.1/v.mp4", "", "", "v.mp4", "Z:\\tmp"};
  const struct {
    const char* name;
    std::size_t offset;
    int units;
  } fields[] = {{"TaskUrl", kTaskUrlAt, kUrlUnits},
                {"RefererUrl", kRefererAt, kUrlUnits},
                {"Cookies", kCookiesAt, kCookieUnits},
                {"FileName", kFileNameAt, kNameUnits},
                {"SaveFolder", kSaveFolderAt, kNameUnits}};
  for (const auto& field : fields) {
    auto record = TaskRecord(good);
    // PutUnits adds no terminator, so filling every unit leaves the field without its zero unit.
    PutUnits(record, field.offset, std::u16string(field.units, u'a'));
    EXPECT_FALSE(ReadTaskRequest(record.data())) << field.name;
    // One unit less leaves room for the zero unit.
    record = TaskRecord(good);
    std::u16string text(field.units - 1, u'a');
    if (field.offset == kTaskUrlAt) text.replace(0, 7, u"http://");
    if (field.offset == kSaveFolderAt) text.replace(0, 2, u"Z:");
    PutUnits(record, field.offset, text);
    EXPECT_TRUE(ReadTaskRequest(record.data())) << field.name;
  }
}

TEST(TaskRequest, ReadsSurrogatePairsAndRefusesLoneHalves) {
  std::vector<unsigned char> field(16, 0);
  // U+1F600 takes two UTF-16 units, so the text is four units inside an eight-unit field and
  // becomes a four-byte UTF-8 sequence.
  PutUnits(field, 0, u"a\U0001F600b");
  EXPECT_EQ(ReadUtf16Field(field.data(), 8), "a\xF0\x9F\x98\x80"
                                             "b");
  for (const std::u16string& bad :
       {std::u16string(u"a\xD800"), std::u16string(u"\xDC00"), std::u16string(u"\xD800x")}) {
    // Clearing the field keeps units left from the previous text from following the bad one.
    std::fill(field.begin(), field.end(), 0);
    PutUnits(field, 0, bad);
    EXPECT_FALSE(ReadUtf16Field(field.data(), 8));
  }
}

TEST(TaskRequest, CreatingATaskNeedsAnAcceptableRecord) {
  ASSERT_EQ(XL_Init(), 1);
  // A null or refused record gives task id 0.
  EXPECT_EQ(XL_CreateTask(nullptr), 0);
  EXPECT_EQ(XL_CreateTask(TaskRecord({"", "", "", "v.mp4", "Z:\\tmp"}).data()), 0);
  const std::int32_t first =
      XL_CreateTask(TaskRecord({"http://127.0.0.1:1/v", "", "", "v.mp4", "Z:\\tmp"}).data());
  const std::int32_t second =
      XL_CreateTask(TaskRecord({"http://127.0.0.1:1/v", "", "", "v.mp4", "Z:\\tmp"}).data());
  EXPECT_NE(first, 0);
  // Identical records still make two separate tasks with distinct ids.
  EXPECT_NE(second, first);
  TaskState state;
  ASSERT_TRUE(QueryTask(first, state));
  EXPECT_EQ(state.status, kPaused) << "created, not started";
  EXPECT_EQ(XL_DeleteTask(first), 1);
  EXPECT_EQ(XL_DeleteTask(second), 1);
}

} // namespace
