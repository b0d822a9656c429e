/*
 * Checks that RunProgram starts a program from a Windows-style command line and splits its
 * arguments itself, without a shell. The fixture writes a script that records each argument it
 * gets into ran.txt beside it.
 */
#include "platform/fs/run_program.h"

#include "file_test_support.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using fs_test::AwaitFile;

// A program that writes each of its arguments on a line of its own into "ran.txt" beside it,
// through a temporary name so that the whole record appears at once.
class RunProgramTest : public testing::Test {
protected:
  // ran.txt appears only through mv, so once it exists it holds the whole record.
  void SetUp() override {
    fs_test::WriteScript(folder / "record args.sh",
                         "out=\"$(dirname \"$0\")/ran.txt\"\n"
                         "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out.part\"\n"
                         "mv \"$out.part\" \"$out\"\n");
  }

  testing_support::Sandbox sandbox;
  const fs::path folder = sandbox.root();
  // The path contains a space, so it is quoted to stay one word on the command line.
  const Text program = Text(1, '"').append(ToWindowsPath(folder / "record args.sh")).append("\"");
};

// Shell syntax must arrive as separate literal words, split only at blanks, and no file named by
// it may appear.
TEST_F(RunProgramTest, PassesTheArgumentsWithoutAShell) {
  const struct {
    const char* name;
    Text arguments;
    std::string recorded;
  } cases[] = {
      {"no arguments", "", ""},
      {"quoted and plain", " \"a b\" c", "[a b]\n[c]\n"},
      {"shell syntax stays text", " $(touch pwned) ;touch pwned |x `y`",
       "[$(touch]\n[pwned)]\n[;touch]\n[pwned]\n[|x]\n[`y`]\n"},
      {"gbk argument arrives as utf-8", " 视频"_gbk, "[视频]\n"},
  };
  for (const auto& c : cases) {
    fs::remove(folder / "ran.txt");
    ASSERT_TRUE(RunProgram(program + c.arguments, true, 1)) << c.name;
    EXPECT_EQ(fs_test::ReadFile(folder / "ran.txt"), c.recorded) << c.name;
  }
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

// The record may not exist yet when RunProgram returns, so AwaitFile waits for it.
TEST_F(RunProgramTest, ReturnsAtOnceWithoutTheWaitFlag) {
  ASSERT_TRUE(RunProgram(program + " started", false, 1));
  EXPECT_EQ(AwaitFile(folder / "ran.txt"), "[started]\n");
}

// Blank lines, a missing file, a script without execute mode, a folder and paths the mapping
// refuses must all return false.
TEST_F(RunProgramTest, FailsWhenNothingCanBeStarted) {
  fs_test::WriteFile(folder / "not-executable", "#!/bin/sh\n");
  const Text cases[] = {
      "",
      "   ",
      ToWindowsPath(folder / "missing.exe"),
      ToWindowsPath(folder / "not-executable"),
      ToWindowsPath(folder),
      "C:\\..\\record args.sh",
      "D:\\x.exe",
  };
  for (const Text& line : cases) EXPECT_FALSE(RunProgram(line, true, 1)) << line;
}

} // namespace
