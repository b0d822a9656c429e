/*
 * Tests DownloadEngine against a FakeLibrary, whose calls and answers pass through files in a
 * sandbox of its own. The tests cover how Init treats the folder it is given, the DLL load folder
 * it sets, and how a stamp file decides whether the engine is unpacked. They also cover when the
 * companion program is started, and results, status names and error names coming back from the
 * library. Two tests run in a child process through EXPECT_EXIT, because they bind the real
 * library. One of them also downloads from a local HTTP server.
 */
#include "embedded/EngineStampName.h"
#include "engine/download_engine.h"
#include "engine/sevenzip_install.h"
#include "engine_test_support.h"
#include "platform/dll/dll_load_folder.h"
#include "platform/fs/path_mapping.h"
#include "platform/fs/special_folders.h"
#include "platform/kernel/gbk_literal.h"
#include "platform/kernel/gbk_utf8.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine_testing::FakeLibrary;

std::string ThisBuildsStamp() {
  const auto stamp = EngineStampName();
  return std::string(stamp.begin(), stamp.end());
}

// An engine folder with the platform program and this build's stamp in place (so nothing is
// unpacked, unless the stamp is taken away) and a second companion that notes each start in
// "started".
fs::path PreparedEngineFolder(const fs::path& folder) {
  // The build's stamp file is present, so Init finds the engine in place. The companion is a shell
  // script that appends one line to "started" each time it runs; owner_all makes it executable.
  fs::create_directories(folder / "XLDld");
  std::ofstream(folder / "XLDld" / "MiniThunderPlatform.exe") << "present";
  std::ofstream(folder / "XLDld" / ThisBuildsStamp());
  const fs::path companion = folder / "XLDld" / "MiniTPFw.exe";
  std::ofstream(companion) << "#!/bin/sh\necho started >> \"" << (folder / "started").string()
                           << "\"\n";
  fs::permissions(companion, fs::perms::owner_all);
  return folder;
}

// Counts the lines in "started"; a missing file reads as zero starts.
int CompanionStarts(const fs::path& folder) {
  std::ifstream in(folder / "started");
  int starts = 0;
  for (std::string line; std::getline(in, line);) ++starts;
  return starts;
}

// The companion runs without being waited for.
void WaitForCompanionStarts(const fs::path& folder, int starts) {
  // Polls up to 1000 times at 5 ms, about 5 s, and returns early once the count is reached; it
  // fails nothing by itself.
  for (int i = 0; i < 1000 && CompanionStarts(folder) < starts; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// No trailing backslash and one trailing backslash give the same load folder. With two, only one
// is taken off, so "\\" is left before XLDld. The platform path is logged in UTF-8, converted from
// the GBK load folder.
TEST(DownloadEngineInit, TakesOneTrailingBackslashOffTheFolder) {
  FakeLibrary library;
  const fs::path folder = PreparedEngineFolder(library.sandbox().tempDir() / "xldld");
  const Text windows = ToWindowsPath(folder);
  const struct {
    Text given;
    Text loadFolder;
  } cases[] = {
      {windows, windows + "\\XLDld\\"},
      {windows + "\\", windows + "\\XLDld\\"},
      {windows + "\\\\", windows + "\\\\XLDld\\"},
  };
  for (const auto& c : cases) {
    DownloadEngine engine;
    EXPECT_EQ(engine.Init(c.given, 1, 0, 0), 5) << "XL_Init's result";
    EXPECT_EQ(GetDllLoadFolder(), c.loadFolder) << c.given;
    const std::string platform = GbkToUtf8(c.loadFolder) + "MiniThunderPlatform.exe";
    EXPECT_EQ(library.Calls(),
              (std::vector<std::string>{"XL_SetMiniTpPath " + platform, "XL_Init"}));
  }
}

// With the unpack flag 0, no folder or archive is made and the load folder set beforehand is kept.
// The load folder is read back with a trailing backslash added.
TEST(DownloadEngineInit, WithUnpackFlagZeroOnlyStartsTheLibrary) {
  FakeLibrary library;
  const fs::path folder = library.sandbox().tempDir() / "xldld";
  SetDllLoadFolder("Z:\\elsewhere");
  DownloadEngine engine;
  EXPECT_EQ(engine.Init(ToWindowsPath(folder), 0, 0, 1), 5);
  EXPECT_EQ(library.Calls(), std::vector<std::string>{"XL_Init"});
  EXPECT_EQ(GetDllLoadFolder(), "Z:\\elsewhere\\");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(library.sandbox().tempDir() / "download.7z"));
}

// The stamp file is present, so no archive is written and the platform program keeps its write
// time. Only the two library calls are made.
TEST(DownloadEngineInit, AnEngineAlreadyThereIsUsedAsItIs) {
  FakeLibrary library;
  const fs::path folder = PreparedEngineFolder(library.sandbox().tempDir() / "xldld");
  const auto before = fs::last_write_time(folder / "XLDld" / "MiniThunderPlatform.exe");
  DownloadEngine engine;
  engine.Init(ToWindowsPath(folder), 1, 1, 1);
  EXPECT_FALSE(fs::exists(library.sandbox().tempDir() / "download.7z"));
  EXPECT_EQ(fs::last_write_time(folder / "XLDld" / "MiniThunderPlatform.exe"), before);
  EXPECT_EQ(GetDllLoadFolder(), ToWindowsPath(folder / "XLDld") + "\\");
  EXPECT_EQ(library.Calls().size(), 2u);
}

// Each of the first three calls has a run flag at 0, so no companion starts. The last call has the
// unpack flag 0, yet both run flags are 1, and it starts the companion once.
TEST(DownloadEngineInit, StartsTheSecondCompanionOnlyWithBothRunFlags) {
  FakeLibrary library;
  const fs::path folder = PreparedEngineFolder(library.sandbox().tempDir() / "xldld");
  DownloadEngine engine;
  for (const auto& [flagA, flagB] : {std::pair{0, 1}, {1, 0}, {0, 0}})
    engine.Init(ToWindowsPath(folder), 1, flagA, flagB);
  engine.Init(ToWindowsPath(folder), 0, 1, 1);
  WaitForCompanionStarts(folder, 1);
  EXPECT_EQ(CompanionStarts(folder), 1) << "started by the last Init only";
}

// A blank cuts an unquoted program name short, so a program at the cut path would start instead;
// a double quote cannot stand in a quoted one.
TEST(DownloadEngineInit, StartsOnlyTheCompanionWhateverItsFolderIsCalled) {
  const struct {
    const char* folderName;
    // Each cut name becomes a decoy script in the parent folder that writes "decoy ran" if it is
    // ever started.
    std::vector<const char*> cutNames; // where the command line could be cut
    int companionStarts;
  } cases[] = {
      {"a b", {"a"}, 1},
      {"c\td", {"c"}, 1},
      {"e\" f", {"e", "e\""}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folderName);
    FakeLibrary library;
    const fs::path parent = library.sandbox().tempDir();
    const fs::path folder = PreparedEngineFolder(parent / c.folderName / "xldld");
    const fs::path decoyRan = parent / "decoy ran";
    for (const char* cutName : c.cutNames) {
      std::ofstream(parent / cutName) << "#!/bin/sh\necho ran > \"" << decoyRan.string() << "\"\n";
      fs::permissions(parent / cutName, fs::perms::owner_all);
    }
    DownloadEngine engine;
    engine.Init(ToWindowsPath(folder), 1, 1, 1);
    // Neither program is waited for: wait for the first to start, or a second.
    for (int i = 0; i < 200 && CompanionStarts(folder) == 0 && !fs::exists(decoyRan); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(CompanionStarts(folder), c.companionStarts);
    EXPECT_FALSE(fs::exists(decoyRan));
  }
}

bool IsElfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // The ELF magic is split into two literals because "\x7fELF" would read the E as another hex
  // digit of the escape.
  return std::string_view(magic, 4) == "\x7f"
                                       "ELF";
}

// The engine's files as the real archive brings them.
void ExpectUnpackedEngine(const fs::path& folder) {
  for (const char* name : {"xldl.dll", "MiniThunderPlatform.exe", "MiniTPFw.exe"}) {
    EXPECT_TRUE(IsElfFile(folder / "XLDld" / name)) << name;
    EXPECT_TRUE((fs::status(folder / "XLDld" / name).permissions() & fs::perms::owner_exec) !=
                fs::perms::none)
        << name;
  }
  EXPECT_TRUE(fs::exists(folder / "XLDld" / ThisBuildsStamp()));
}

// Each in a process of its own: the real library is bound there, and stays bound for that run.
TEST(DownloadEngineInit, UnpacksTheRealEngineIntoAFreshFolderAndDownloadsThroughIt) {
  // The threadsafe style runs the child by starting the test binary again. The child's exit code
  // carries its result: 0 only if the saved bytes match and no expectation failed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::Sandbox sandbox;
  testing_support::HttpTestServer server;
  server.Route("/video.mp4", testing_support::MakeResponse(200, "OK", {}, "the video's bytes"));
  const auto runFirstStart = [&] {
    InstallSevenZipDll();
    DownloadEngine engine;
    const fs::path folder = sandbox.tempDir() / "xldld";
    // The temp special folder is expected to name sandbox.tempDir(), so this is the same path as
    // folder.
    engine.Init(GetSpecialFolder(SPECIAL_FOLDER_TEMP) + "xldld", 1, 1, 1);
    ExpectUnpackedEngine(folder);
    EXPECT_FALSE(fs::exists(sandbox.tempDir() / "download.7z"));
    EXPECT_EQ(GetDllLoadFolder(), ToWindowsPath(folder / "XLDld") + "\\");
    fs::create_directories(sandbox.root() / "videos");
    const int task =
        engine.CreateTask(Text(server.Url("/video.mp4")), Text("https://www.test"), std::nullopt,
                          "video.mp4", ToWindowsPath(sandbox.root() / "videos"), 0, 1, 1);
    EXPECT_TRUE(engine.StartTask(task));
    // Polls up to 3000 × 10 ms, about 30 s. The size 17 is the length of "the video's bytes".
    for (int i = 0; i < 3000 && engine.GetStatusName(task) != "COMPLETE"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(engine.GetPercent(task), 1.0f);
    EXPECT_EQ(engine.GetTotalSize(task), 17);
    std::ifstream saved(sandbox.root() / "videos" / "video.mp4");
    const std::string bytes{std::istreambuf_iterator<char>(saved), {}};
    std::exit(bytes == "the video's bytes" && !testing::Test::HasFailure() ? 0 : 1);
  };
  EXPECT_EXIT(runFirstStart(), testing::ExitedWithCode(0), "");
}

// The stamp of this build is swapped for another one, so Init treats the engine as stale and
// unpacks. The comment below says the companion already there is started before the engine is
// replaced, which is why exactly one start is expected.
TEST(DownloadEngineInit, UnpacksOverAnEngineThatAnotherBuildLeftAfterStartingItsCompanion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::Sandbox sandbox;
  const auto runWithAStaleEngine = [&] {
    const fs::path folder = PreparedEngineFolder(sandbox.tempDir() / "xldld");
    fs::remove(folder / "XLDld" / ThisBuildsStamp());
    std::ofstream(folder / "XLDld" / "engine-0000000000000000.stamp");
    InstallSevenZipDll();
    DownloadEngine engine;
    engine.Init(ToWindowsPath(folder), 1, 1, 1);
    ExpectUnpackedEngine(folder);
    // The companion that was there is started before the engine is replaced.
    WaitForCompanionStarts(folder, 1);
    EXPECT_EQ(CompanionStarts(folder), 1);
    std::exit(testing::Test::HasFailure() ? 1 : 0);
  };
  EXPECT_EXIT(runWithAStaleEngine(), testing::ExitedWithCode(0), "");
}

// The fake answers 42 with true, 7 with false, and 10 with 11, 12 and 13. Of these calls, only
// XL_UnInit and XL_SetUploadSpeedLimit show in the log. A copied engine still reaches the library.
TEST(DownloadEngine, PassesTheLibrarysResultsBack) {
  FakeLibrary library;
  DownloadEngine engine;
  EXPECT_TRUE(engine.StartTask(42));
  EXPECT_FALSE(engine.StartTask(7));
  EXPECT_EQ(engine.StopTask(10), 11);
  EXPECT_EQ(engine.ForceStopTask(10), 12);
  EXPECT_EQ(engine.DeleteTask(10), 13);
  EXPECT_EQ(engine.UnInit(), 77);
  engine.SetUploadSpeedLimit(300, -4);
  EXPECT_EQ(library.Calls(),
            (std::vector<std::string>{"XL_UnInit", "XL_SetUploadSpeedLimit 300 -4"}));
  DownloadEngine copy = engine;
  EXPECT_EQ(copy.StopTask(1), 2);
}

TEST(DownloadEngine, AFailedQueryGivesEmptyNamesAndZeros) {
  FakeLibrary library;
  // FailQueries removes info.bin, so every getter falls back to an empty name or zero.
  library.FailQueries();
  DownloadEngine engine;
  EXPECT_EQ(engine.GetStatusName(42), "");
  EXPECT_EQ(engine.GetErrorName(42), "");
  EXPECT_EQ(engine.GetTotalSize(42), 0);
  EXPECT_EQ(engine.GetInfoInt64At1056(42), 0);
  EXPECT_EQ(engine.GetPercent(42), 0.0f);
  EXPECT_EQ(engine.GetInfoInt32At1072(42), 0);
  EXPECT_EQ(engine.GetInfoInt32At1076(42), 0);
  EXPECT_EQ(engine.GetInfoInt64At1104(42), 0);
  EXPECT_EQ(engine.GetInfoInt64At1120(42), 0);
  EXPECT_EQ(engine.GetInfoInt64At1128(42), 0);
  EXPECT_EQ(engine.GetSpeed(42), 0);
  EXPECT_EQ(engine.GetInfoInt32At1156(42), 0);
  EXPECT_EQ(engine.GetInfoInt32At1160(42), 0);
  EXPECT_EQ(engine.GetInfoInt32At1164(42), 0);
  EXPECT_EQ(engine.GetInfoInt32At1172(42), 0);
}

// Only 0 to 6 have names; 7, a negative value and a large value all give an empty name.
TEST(DownloadEngine, StatusNames) {
  const struct {
    int status;
    const char* name;
  } cases[] = {{0, "NOITEM"},   {1, "ERROR"},        {2, "PAUSE"},       {3, "DOWNLOAD"},
               {4, "COMPLETE"}, {5, "STARTPENDING"}, {6, "STOPPENDING"}, {7, ""},
               {-1, ""},        {1 << 30, ""}};
  for (const auto& c : cases) EXPECT_EQ(DownloadEngine::StatusName(c.status), c.name) << c.status;
}

TEST(DownloadEngine, ErrorCodeNames) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "未知错误"},
               {1, "创建文件失败"},
               {2, "写文件失败"},
               {3, "读文件失败"},
               {4, "重命名失败"},
               {5, "文件片校验失败"},
               {6, "文件全文校验失败"},
               {7, "删除文件失败失败"},
               {8, ""},
               {15, ""},
               {16, "无效的DOWN地址"},
               {32, "代理类型未知"},
               {33, "代理认证失败"},
               {48, "http下载中无ip可用"},
               {64, "任务超时"},
               {65, "任务取消"},
               {66, "MINITP崩溃"},
               {67, "TaskId 非法"},
               {68, ""},
               {-1, ""}};
  // The expected names are written in UTF-8 here and converted to GBK, the encoding ErrorCodeName
  // returns. Codes outside the table, such as 8, 15, 68 and -1, give empty text.
  for (const auto& c : cases)
    EXPECT_EQ(DownloadEngine::ErrorCodeName(c.code), Utf8ToGbk(c.name)) << c.code;
}

TEST(DownloadEngine, ToWideBytesEndsWithItsZeroUnit) {
  const struct {
    std::optional<Text> text;
    Bytes expected;
  } cases[] = {
      {std::nullopt, {}},
      {Text(), {0, 0}},
      {Text("ab"), {'a', 0, 'b', 0, 0, 0}},
      {"中"_gbk, {0x2D, 0x4E, 0, 0}},
      {Text("a\0b", 3), {'a', 0, 0, 0}},
  };
  // Each text is converted to UTF-16 little-endian units followed by a zero unit; std::nullopt
  // gives no bytes at all. The GBK "中" becomes U+4E2D, stored as 0x2D, 0x4E. The embedded NUL ends
  // the text after 'a'.
  for (const auto& c : cases) EXPECT_EQ(DownloadEngine::ToWideBytes(c.text), c.expected);
}

} // namespace
