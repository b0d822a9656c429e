/*
 * Tests OutsideFunction, which binds a named export from a shared library when the object is first
 * called. It searches the process-wide DLL load folder, then the folder beside the program, then
 * the loader's own search by the bare name. Because the load folder is global, each test restores
 * it in TearDown. The cases cover search order, a binding that stays fixed once made, other forms
 * of the library name, argument passing, concurrent first calls, and the exit with code 255 after
 * the loader's reasons are written to standard error.
 */
#include "platform/dll/outside_function.h"

#include "platform/dll/dll_load_folder.h"
#include "platform/fs/path_mapping.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build puts a "sample.dll" that answers 1 in load-folder, one that answers 2 in
// other-folder, and one that answers 3 beside this test program.
const fs::path kBinary = ORVANE_TEST_BINARY_DIR;
// Each value is what SampleVariant returns in that copy, so a result tells which folder the
// library was loaded from.
constexpr int kLoadFolderCopy = 1;
constexpr int kOtherFolderCopy = 2;
constexpr int kProgramFolderCopy = 3;

Text Windows(const fs::path& posix) { return ToWindowsPath(posix); }

// The load folder belongs to the whole process: each test leaves it as it found it.
class OutsideFunctionTest : public testing::Test {
protected:
  // Puts back the folder read when the fixture was built, so later tests see the folder they
  // started with even if a case stops midway.
  void TearDown() override { SetDllLoadFolder(folderBefore_); }

private:
  // Read during construction, before the test body changes the folder.
  const Text folderBefore_ = GetDllLoadFolder();
};

// gtest runs suites whose names end in DeathTest first, while only one thread exists. This suite
// keeps the restoring TearDown.
class OutsideFunctionDeathTest : public OutsideFunctionTest {};

TEST_F(OutsideFunctionTest, LooksInTheLoadFolderFirstThenTheProgramFolder) {
  testing_support::Sandbox sandbox;
  // A text file under the library's name, which the loader refuses, so that case must fall through
  // to the copy beside the program.
  std::ofstream(sandbox.tempDir() / "sample.dll") << "not a shared object";
  // The expected values follow the search. A library missing from the load folder (dataDir) or
  // refused there (tempDir) is taken from the program folder, giving 3. A trailing backslash on
  // the folder must not break the path. A folder that escapes drive C through .. cannot be mapped,
  // so it is passed over.
  const struct {
    const char* name;
    Text loadFolder;
    int expected;
  } cases[] = {
      {"load folder", Windows(kBinary / "load-folder"), kLoadFolderCopy},
      {"load folder with its backslash", Windows(kBinary / "other-folder") + "\\",
       kOtherFolderCopy},
      {"library missing from the load folder", Windows(sandbox.dataDir()), kProgramFolderCopy},
      {"unusable file in the load folder", Windows(sandbox.tempDir()), kProgramFolderCopy},
      {"load folder that does not map", "C:\\..\\load-folder", kProgramFolderCopy},
  };
  for (const auto& c : cases) {
    SetDllLoadFolder(c.loadFolder);
    // A new object is made for each case, because one that has already bound keeps its library.
    const OutsideFunction<int()> variant{"sample.dll", "SampleVariant"};
    EXPECT_EQ(variant(), c.expected) << c.name;
  }
}

TEST_F(OutsideFunctionTest, StaysBoundWhenTheLoadFolderChanges) {
  SetDllLoadFolder(Windows(kBinary / "load-folder"));
  const OutsideFunction<int()> variant{"sample.dll", "SampleVariant"};
  EXPECT_EQ(variant(), kLoadFolderCopy);
  // The folder changes after variant has bound, so variant still answers 1. Only an object first
  // called after the change looks in other-folder.
  SetDllLoadFolder(Windows(kBinary / "other-folder"));
  EXPECT_EQ(variant(), kLoadFolderCopy);
  const OutsideFunction<int()> later{"sample.dll", "SampleVariant"};
  EXPECT_EQ(later(), kOtherFolderCopy) << "a function first called now binds from the new folder";
}

TEST_F(OutsideFunctionTest, FindsLibrariesByOtherNames) {
  SetDllLoadFolder(Windows(kBinary / "load-folder"));
  // A name without an extension still reaches the load folder's sample.dll.
  const OutsideFunction<int()> withoutExtension{"sample", "SampleVariant"};
  EXPECT_EQ(withoutExtension(), kLoadFolderCopy);
  const Text path = Windows(kBinary / "other-folder" / "sample.dll");
  // A full drive-letter path is used as it stands, whatever the load folder is.
  const OutsideFunction<int()> byPath{path.c_str(), "SampleVariant"};
  EXPECT_EQ(byPath(), kOtherFolderCopy);
  // A name found in neither folder goes to the system loader's own search, so libm binds as well,
  // and cos(0.0) is exactly 1.0.
  const OutsideFunction<double(double)> fromSystemPath{"libm.so.6", "cos"};
  EXPECT_EQ(fromSystemPath(0.0), 1.0);
}

TEST_F(OutsideFunctionTest, PassesArgumentsAndResults) {
  SetDllLoadFolder(Windows(kBinary / "load-folder"));
  const OutsideFunction<int(int, int)> add{"sample.dll", "SampleAdd"};
  EXPECT_EQ(add(40, 2), 42);
  EXPECT_EQ(add(-7, 7), 0);
}

TEST_F(OutsideFunctionTest, FirstCallsFromManyThreadsAllBind) {
  SetDllLoadFolder(Windows(kBinary / "load-folder"));
  const OutsideFunction<int(int, int)> add{"sample.dll", "SampleAdd"};
  std::vector<int> results(16);
  std::vector<std::thread> threads;
  // Sixteen threads race on the first call of one shared object. Each must get a bound function
  // and its own sum, i + 1.
  for (int i = 0; i < 16; ++i) threads.emplace_back([&, i] { results[i] = add(i, 1); });
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(results[i], i + 1);
}

// Standard error holds the loader's reason for each file it refused, then the message.
TEST_F(OutsideFunctionDeathTest, EndsTheProgramWhenNothingIsFoundAndSaysWhy) {
  testing_support::Sandbox sandbox;
  // 100 bytes of 'x' under a .dll name, which the loader rejects as an invalid ELF header rather
  // than a missing file.
  std::ofstream(sandbox.tempDir() / "unusable.dll") << std::string(100, 'x');
  const std::string loadFolder = (kBinary / "load-folder").string();
  const std::string programFolder = kBinary.string();
  // The loader's reason for a path with no file, which appears once for each place searched.
  const std::string notThere = ": cannot open shared object file: No such file or directory\n";
  // A symbol missing from a library that loaded gives one bind line. A library found nowhere gives
  // one load line for each place: the load folder, the program folder, then the bare name. A path
  // escaping drive C, and an empty name, give no load line, only the final message, which leaves
  // out the library when its name is empty.
  const struct {
    Text loadFolder;
    const char* library;
    const char* exportName;
    std::string errorOutput;
  } cases[] = {
      {Windows(kBinary / "load-folder"), "sample.dll", "XL_Init",
       "Orvane: cannot bind XL_Init in " + loadFolder +
           "/sample.dll: undefined symbol: XL_Init\n"
           "无法找到指定DLL库文件“sample.dll”中的输出命令“XL_Init”\n"},
      {Windows(kBinary / "load-folder"), "xldl.dll", "XL_Init",
       "Orvane: cannot load " + loadFolder + "/xldl.dll" + notThere + "Orvane: cannot load " +
           programFolder + "/xldl.dll" + notThere + "Orvane: cannot load xldl.dll" + notThere +
           "无法找到指定DLL库文件“xldl.dll”中的输出命令“XL_Init”\n"},
      {Windows(sandbox.tempDir()), "unusable.dll", "XL_Init",
       "Orvane: cannot load " + sandbox.tempDir().string() +
           "/unusable.dll: invalid ELF header\n"
           "Orvane: cannot load " +
           programFolder + "/unusable.dll" + notThere + "Orvane: cannot load unusable.dll" +
           notThere + "无法找到指定DLL库文件“unusable.dll”中的输出命令“XL_Init”\n"},
      {Windows(kBinary / "load-folder"), "C:\\..\\sample.dll", "SampleVariant",
       "无法找到指定DLL库文件“C:\\..\\sample.dll”中的输出命令“SampleVariant”\n"},
      {Windows(kBinary / "load-folder"), "", "XL_Init",
       "无法找到指定DLL库文件中的输出命令“XL_Init”\n"},
  };
  for (const auto& c : cases) {
    SetDllLoadFolder(c.loadFolder);
    const OutsideFunction<int()> function{c.library, c.exportName};
    // Each call runs in a child process that must exit with 255. Eq compares the whole of standard
    // error, so any extra or missing loader line fails the case.
    EXPECT_EXIT(function(), testing::ExitedWithCode(255), testing::Eq(c.errorOutput)) << c.library;
  }
}

} // namespace
