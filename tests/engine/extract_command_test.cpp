// The command lines SevenZipExtract sends, and what it does around the call, seen by a stand-in
// library that records them.

#include "engine/archive_extraction.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Opens the recording library once, on first use, and keeps the handle for the whole process; if
// it cannot be opened, every lookup gives null instead of failing here.
void* RecorderExport(const char* name) {
  static void* const library = dlopen(RECORDING_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? dlsym(library, name) : nullptr;
}

// Calls a no-argument export and returns its result; a missing export adds a test failure and
// gives a value-initialized Result (null, zero or false), so the test can go on.
template <typename Result> Result CallRecorder(const char* name) {
  const auto function = reinterpret_cast<Result (*)()>(RecorderExport(name));
  if (function == nullptr) ADD_FAILURE() << "no " << name;
  return function != nullptr ? function() : Result();
}

// The text is copied at once into a std::string, because the returned pointer refers to the
// library's stored string, which the next SevenZip call reassigns.
std::string RecordedCommandLine() { return CallRecorder<const char*>("RecordedCommandLine"); }

// Every report Report receives, as "name|percent", in order; SetUp clears it before each test.
std::vector<Text> reported;
void Report(const Text& name, std::int32_t percent) {
  reported.push_back(name + "|" + std::to_string(percent));
}

class ExtractCommand : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // Run once for the suite, so the library SevenZipExtract loads is looked for in the folder
    // that holds the recording library.
    SetDllLoadFolder(ToWindowsPath(std::filesystem::path(RECORDING_LIBRARY_FILE).parent_path()));
  }
  void SetUp() override { reported.clear(); }

  // The library is told where to extract, and that folder is made first.
  testing_support::Sandbox sandbox_;
  // "f" does not exist under the sandbox root at first; the final check in
  // TheLineIsBuiltPieceByPiece shows that the extraction created it.
  const Text folder_ = ToWindowsPath(sandbox_.root()) + "\\f";
};

TEST_F(ExtractCommand, TheLineIsBuiltPieceByPiece) {
  struct Case {
    const char* name;
    const char* folderEnd;
    bool flat;
    Text password;
    Text files;
    Text expectedEnd; // what follows the folder
  };
  // Each comma-separated name is quoted, an empty one as "". A trailing comma adds no name, and a
  // list ends in two spaces before -p. A folder already ending in a backslash still ends in only
  // one. Flat changes only the command letter.
  const Case cases[] = {
      {"the default call", "", false, "", "", R"(\" * -p"")"},
      {"two names", "", false, "", "a.txt,b.txt", R"(\" "a.txt" "b.txt"  -p"")"},
      {"an empty name between two commas", "", false, "", "a,,b", R"(\" "a" "" "b"  -p"")"},
      {"a trailing comma", "", false, "", "a,b,", R"(\" "a" "b"  -p"")"},
      {"flat", "", true, "", "", R"(\" * -p"")"},
      {"a folder ending in a backslash", "\\", false, "", "", R"(\" * -p"")"},
      {"a password", "", false, "秘 密"_gbk, "", "\\\" * -p\"" + "秘 密"_gbk + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(
        SevenZipExtract("Z:\\a.7z", folder_ + c.folderEnd, c.flat, c.password, nullptr, c.files));
    // Each line is x (e when flat), two spaces, the quoted archive, -hide -y, and the quoted
    // folder with its closing backslash; the default call gives x  "Z:\a.7z" -hide -y "<folder>\"
    // * -p"".
    EXPECT_EQ(RecordedCommandLine(),
              Text(c.flat ? "e" : "x") + "  \"Z:\\a.7z\" -hide -y \"" + folder_ + c.expectedEnd);
  }
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.root() / "f"));
}

TEST_F(ExtractCommand, TheCallersFolderTextIsNotChanged) {
  const Text folder = folder_;
  // The caller's folder text is kept in a copy and compared afterwards, so the backslash added for
  // the command line must not end up in it.
  SevenZipExtract("Z:\\a.7z", folder);
  EXPECT_EQ(folder, folder_);
}

TEST_F(ExtractCommand, TheLibraryIsCalledWithWindow0AndNoOutput) {
  ASSERT_TRUE(SevenZipExtract("Z:\\a.7z", folder_));
  EXPECT_EQ(CallRecorder<std::int32_t>("RecordedWindow"), 0);
  EXPECT_EQ(CallRecorder<std::int32_t>("RecordedOwnerWindow"), 0);
  EXPECT_EQ(CallRecorder<std::uint32_t>("RecordedOutputSize"), 0u);
  // The routine handed to SevenZipSetOwnerWindowEx must be ExtractProgressThunk, not the caller's
  // routine, which SevenZipExtract keeps in ExtractCallback.
  EXPECT_EQ(reinterpret_cast<void*>(CallRecorder<SevenZipProgressRoutine>("RecordedRoutine")),
            reinterpret_cast<void*>(&ExtractProgressThunk));
}

TEST_F(ExtractCommand, TheResultIsTrueOnlyForZero) {
  const auto setNextResult = reinterpret_cast<void (*)(int)>(RecorderExport("SetNextResult"));
  ASSERT_NE(setNextResult, nullptr);
  // Only a result of 0 counts as success; 1, 2 and -1 each make SevenZipExtract return false.
  for (const int result : {0, 1, 2, -1}) {
    SCOPED_TRACE(result);
    setNextResult(result);
    EXPECT_EQ(SevenZipExtract("Z:\\a.7z", folder_), result == 0);
  }
  // Sets the result back to success so the tests after this one are not affected.
  setNextResult(0);
}

TEST_F(ExtractCommand, TheRoutineIsKeptAndTheStateStartsAtRun) {
  // A cancel left in ExtractState must be reset to run before the library is called; otherwise the
  // library's end call (stage 2, null record) would answer false.
  ExtractState = 1;
  ASSERT_TRUE(SevenZipExtract("Z:\\a.7z", folder_, false, {}, Report));
  EXPECT_EQ(ExtractCallback, &Report);
  EXPECT_TRUE(CallRecorder<bool>("RecordedEndCallAnswer")) << "a cancel from before is gone";
  // That end call reaches Report as an empty name at 100.
  EXPECT_EQ(reported, std::vector<Text>{"|100"});

  // The routine stays set after the extraction until the next one replaces it.
  SevenZipExtract("Z:\\a.7z", folder_);
  // A call without a routine stores null over the routine kept from the previous call.
  EXPECT_EQ(ExtractCallback, nullptr);
}

} // namespace
