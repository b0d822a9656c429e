// The command lines the library takes, and those it refuses.

#include "sevenzip_library.h"
#include "support/archive_tool.h"

#include <gtest/gtest.h>

namespace sevenzip_test {
namespace {

namespace fs = std::filesystem;
using testing_support::FilesBelow;
using testing_support::WriteTestFile;

// The line with {A} standing for the archive and {F} for the folder without its final "\".
Text Fill(std::string line, const Text& archive, const Text& folder) {
  // Each mark is three characters long, which is why the replace length is 3. The search repeats
  // until no mark is left, so every occurrence is filled.
  for (const auto& [mark, value] : {std::pair{"{A}", archive}, std::pair{"{F}", folder}})
    for (std::size_t at; (at = line.find(mark)) != std::string::npos;) line.replace(at, 3, value);
  return line;
}

TEST_F(ArchiveTest, TheProgramsCommandFormsAreTakenAndOthersRefused) {
  WriteTestFile(in() / "a.txt", "text");
  // The password contains a space, so the command line must quote it as -p"se cret" for it to
  // arrive whole.
  const fs::path archive = MakeArchive("a.zip", {"-tzip", "-pse cret"}, "a.txt");
  struct Case {
    const char* line;
    bool succeeds;
  };
  // Lower-case x and e, and an upper-case X, are taken. Refused are the command "a", an unknown
  // switch, a missing folder or one without its final backslash, a missing archive, an unquoted
  // password with a space, an empty password, and an empty line.
  const Case cases[] = {
      {R"(x  "{A}" -hide -y "{F}\" * -p"se cret")", true},
      {R"(e  "{A}" -hide -y "{F}\" "a.txt"  -p"se cret")", true},
      {R"(X "{A}" "{F}\" -p"se cret")", true},
      {R"(a  "{A}" -hide -y "{F}\" * -p"se cret")", false},
      {R"(x  "{A}" -zz -y "{F}\" * -p"se cret")", false},
      {R"(x  "{A}" -hide -y * -p"se cret")", false},
      {R"(x  "{A}" -hide -y "{F}" * -p"se cret")", false},
      {R"(x  -hide -y "{F}\" * -p"se cret")", false},
      {R"(x  "{A}" -hide -y "{F}\" * -pse cret)", false},
      {R"(x  "{A}" -hide -y "{F}\" * -p"")", false},
      {"", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case extracts into its own numbered folder, so a refused line shows up as an empty
    // folder.
    const fs::path target = out() / std::to_string(index++);
    fs::create_directories(target);
    const Text line = Fill(c.line, WindowsPath(archive), WindowsPath(target));
    SCOPED_TRACE(line);
    EXPECT_EQ(SevenZip(line) == 0, c.succeeds);
    // A line that succeeds yields exactly the one packed file, a.txt.
    EXPECT_EQ(FilesBelow(target).size(), c.succeeds ? 1u : 0u);
  }
}

} // namespace
} // namespace sevenzip_test
