/*
 * Checks reading and writing of single keys in INI-style files that are reached through
 * Windows-style paths, where the Sandbox maps drive C: onto its data folder. Files are laid down
 * and inspected directly on the POSIX side with WriteFile, ReadFile and ModeOf. Reads are checked
 * for parsing, for the cut to the read buffer and for falling back to the default. Writes are
 * checked by reading the value back, by the exact bytes left in the file, and by the file staying
 * untouched whenever a write is refused.
 */
#include "platform/fs/ini_file.h"

#include "file_test_support.h"
#include "platform/fs/file_operations.h"
#include "platform/kernel/gbk_literal.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using fs_test::ModeOf;
using fs_test::ReadFile;
using fs_test::WriteFile;

// The value starts with a letter and ends with a quote, so it shows that only a matching pair of
// quotes around the whole value is stripped.
const Text kCookie = "SESSDATA=\"b7a2d9c1,1590077213,27408*53\"";

// One read expectation: the file content, the section and key asked for, and what ReadIniValue
// should return.
struct ReadCase {
  const char* name;
  std::string content;
  Text section;
  Text key;
  Text expected; // with "default" as the default value
};

// Each case overwrites the same file. Names fold ASCII case, but not the trail byte of a two-byte
// character, so \x81\x61 misses \x81\x41. A lead byte takes a following ']' as its second byte, so
// "[\x81]]" names "\x81]". An empty value beats the default, the first of duplicate keys wins, and
// a later section of the same name is still searched.
TEST(ReadIniValue, FindsValuesAsWindowsProfilesDo) {
  testing_support::Sandbox sandbox;
  const ReadCase cases[] = {
      {"plain", "[COOKIES]\r\n1=abc\r\n", "COOKIES", "1", "abc"},
      {"names ignore ascii case", "[cookies]\nKey=v\n", "COOKIES", "kEY", "v"},
      {"blanks around names and value", "  [ COOKIES ]  \n  1 =\t abc  \n", "COOKIES", "1", "abc"},
      {"double quotes come off", "[s]\n1=\" abc \"\n", "s", "1", " abc "},
      {"single quotes come off", "[s]\n1='abc'\n", "s", "1", "abc"},
      {"unmatched quotes stay", "[s]\n1=\"abc'\n", "s", "1", "\"abc'"},
      {"a lone quote stays", "[s]\n1=\"\n", "s", "1", "\""},
      {"quotes inside stay", "[COOKIES]\n1=" + kCookie + "\n", "COOKIES", "1", kCookie},
      {"equals signs in the value", "[s]\n1=a=b=c\n", "s", "1", "a=b=c"},
      {"gbk bytes as they are", "[s]\n1=\xD6\xD0\xCE\xC4\n", "s", "1", "\xD6\xD0\xCE\xC4"},
      {"gbk section name", "[中文]\n1=x\n"_gbk, "中文"_gbk, "1", "x"},
      {"second byte like a letter is not folded", "[\x81\x61]\n1=x\n", "\x81\x41", "1", "default"},
      {"second byte like a bracket", "[\x81]]\n1=x\n", "\x81]", "1", "x"},
      {"empty value is not the default", "[s]\n1=\n", "s", "1", ""},
      {"carriage returns alone", "[s]\r1=a\r", "s", "1", "a"},
      {"no line break at the end", "[s]\n1=a", "s", "1", "a"},
      {"first key wins", "[s]\n1=a\n1=b\n", "s", "1", "a"},
      {"later section of the same name", "[s]\nx=1\n[t]\n1=z\n[S]\n1=b\n", "s", "1", "b"},
      {"missing section", "[t]\n1=a\n", "s", "1", "default"},
      {"missing key", "[s]\n2=a\n", "s", "1", "default"},
      {"key of another section", "[t]\n1=a\n[s]\n", "s", "1", "default"},
      {"key before any section", "1=a\n[s]\n", "s", "1", "default"},
      {"line without equals", "[s]\n1\n", "s", "1", "default"},
      {"value stops at a zero byte", std::string("[s]\n1=ab\0cd\n", 12), "s", "1", "ab"},
  };
  for (const auto& c : cases) {
    WriteFile(sandbox.dataDir() / "read.ini", c.content);
    EXPECT_EQ(ReadIniValue("C:\\read.ini", c.section, c.key, "default"), c.expected) << c.name;
  }
}

// A missing file, a folder, a FIFO, a 5 MiB file, drive D:, an empty path and a path climbing out
// of C: must each give the default back unchanged.
TEST(ReadIniValue, GivesTheDefaultWithoutAFile) {
  testing_support::Sandbox sandbox;
  fs::create_directory(sandbox.dataDir() / "folder.ini");
  // If the reader opened the pipe and waited for a writer, this test would hang rather than fail.
  ASSERT_EQ(mkfifo((sandbox.dataDir() / "pipe.ini").c_str(), 0600), 0);
  // The key is on the first lines, so the default shows that the file is refused for its size, not
  // that the key was absent.
  WriteFile(sandbox.dataDir() / "huge.ini", "[s]\n1=a\n" + std::string(5 * 1024 * 1024, ';'));
  for (const char* path : {"C:/cookies.ini", "C:\\folder.ini", "C:\\pipe.ini", "C:\\huge.ini",
                           "D:\\x.ini", "", "C:\\..\\x.ini"}) {
    EXPECT_EQ(ReadIniValue(path, "s", "1", kCookie), kCookie) << path;
  }
}

// At most 10239 bytes come back: 10239 fit, and both 10240 and 50000 are cut to 10239. With 10238
// bytes followed by the two-byte \xD6\xD0, a cut at 10239 would split the character, so both bytes
// go and 10238 remain.
TEST(ReadIniValue, CutsToTheReadBuffer) {
  testing_support::Sandbox sandbox;
  const struct {
    const char* name;
    std::string value;
    std::string expected;
  } cases[] = {
      {"one byte under the buffer fits", std::string(10239, 'a'), std::string(10239, 'a')},
      {"the buffer size is cut by one", std::string(10240, 'a'), std::string(10239, 'a')},
      {"far over", std::string(50000, 'a'), std::string(10239, 'a')},
      {"no half character", std::string(10238, 'a') + "\xD6\xD0", std::string(10238, 'a')},
  };
  for (const auto& c : cases) {
    WriteFile(sandbox.dataDir() / "long.ini", "[s]\n1=" + c.value + "\n");
    EXPECT_EQ(ReadIniValue("C:\\long.ini", "s", "1", ""), c.expected) << c.name;
    // The default goes through the same buffer, so a long default is cut the same way.
    EXPECT_EQ(ReadIniValue("C:\\missing.ini", "s", "1", c.value), c.expected)
        << c.name << " (as the default)";
  }
}

// Each value overwrites the previous one in the same file. Blanks at the edges, quotes, a leading
// ';' or '[' and an empty value must all survive the round trip. 10239 bytes is the longest value
// that a read returns whole.
TEST(WriteIniValue, ValuesReadBackUnchanged) {
  testing_support::Sandbox sandbox;
  const Text values[] = {
      kCookie,
      "\"quoted\"",
      "'single'",
      " leading blank",
      "trailing tab\t",
      "a=b=c",
      "中文=\"值\"; 乗乚"_gbk,
      "",
      "\"",
      "; not a comment",
      "[not a section]",
      std::string(10239, 'x'),
  };
  for (const Text& value : values) {
    ASSERT_TRUE(WriteIniValue("C:/cookies.ini", "COOKIES", "1", value)) << value;
    EXPECT_EQ(ReadIniValue("C:/cookies.ini", "COOKIES", "1", "default"), value) << value;
  }
}

// A name written twice is found again the second time, so its section is not added again.
TEST(WriteIniValue, SectionNamesReadBackUnchanged) {
  testing_support::Sandbox sandbox;
  const struct {
    const char* name;
    Text section;
  } cases[] = {
      {"gbk", "中文"_gbk},
      {"second byte is a closing bracket", "A\x81]B"},
      {"lead byte followed by a lead byte", "\x81\x81"},
      {"lead byte followed by a blank", "\x81 x"},
  };
  for (const auto& c : cases) {
    const fs::path file = sandbox.dataDir() / "sections.ini";
    // Removed so that each case starts without a file and the exact-content check sees only its
    // own section.
    fs::remove(file);
    ASSERT_TRUE(WriteIniValue("C:/sections.ini", c.section, "1", "first")) << c.name;
    ASSERT_TRUE(WriteIniValue("C:/sections.ini", c.section, "1", "second")) << c.name;
    EXPECT_EQ(ReadIniValue("C:/sections.ini", c.section, "1", "default"), "second") << c.name;
    // A file the writer creates gets CRLF line ends, and no line with "first" is left behind.
    EXPECT_EQ(ReadFile(file), "[" + c.section + "]\r\n1=second\r\n") << c.name;
  }
}

TEST(WriteIniValue, CreatesAPrivateFile) {
  testing_support::Sandbox sandbox;
  ASSERT_TRUE(WriteIniValue("C:/cookies.ini", "COOKIES", "1", kCookie));
  const fs::path file = sandbox.dataDir() / "cookies.ini";
  EXPECT_EQ(ReadFile(file), "[COOKIES]\r\n1=" + kCookie + "\r\n");
  // A new file is readable by its owner alone; an existing file keeps its mode, as
  // KeepsTheModeOfAnExistingFile shows.
  EXPECT_EQ(ModeOf(file), 0600);
}

// Only the value changes: comments, blank lines, mixed line ends and the blanks around the key all
// keep their bytes. A new key goes after the section's last key line, ahead of blank lines, and a
// missing final line break is supplied first. New lines follow the file's line end, so a section
// added after "[a]\r\nx=1" uses CRLF.
TEST(WriteIniValue, KeepsEveryOtherLine) {
  testing_support::Sandbox sandbox;
  const struct {
    const char* name;
    std::string before;
    Text section;
    Text key;
    std::string after;
  } cases[] = {
      {"replace in the middle section",
       "; comment\n[a]\nx = 1\n\n[COOKIES]\r\n 1 = old value \r\nother=2\n[b]\ny=3", "cookies", "1",
       "; comment\n[a]\nx = 1\n\n[COOKIES]\r\n 1 = new \r\nother=2\n[b]\ny=3"},
      {"add to a section before a blank line", "[COOKIES]\nk=v\n\n[b]\ny=3\n", "COOKIES", "1",
       "[COOKIES]\nk=v\n1=new\n\n[b]\ny=3\n"},
      {"add to a last section without a line break", "[COOKIES]\nk=v", "COOKIES", "1",
       "[COOKIES]\nk=v\n1=new\n"},
      {"add to an empty section", "[COOKIES]\n[b]\n", "COOKIES", "1", "[COOKIES]\n1=new\n[b]\n"},
      {"add a section", "[a]\r\nx=1", "COOKIES", "1", "[a]\r\nx=1\r\n[COOKIES]\r\n1=new\r\n"},
      {"empty file", "", "COOKIES", "1", "[COOKIES]\r\n1=new\r\n"},
      {"only the first key changes", "[s]\n1=a\n1=b\n", "s", "1", "[s]\n1=new\n1=b\n"},
  };
  for (const auto& c : cases) {
    const fs::path file = sandbox.dataDir() / "edit.ini";
    WriteFile(file, c.before);
    ASSERT_TRUE(WriteIniValue("C:\\edit.ini", c.section, c.key, "new")) << c.name;
    EXPECT_EQ(ReadFile(file), c.after) << c.name;
  }
}

// Each write must fail and leave the file byte for byte as it was. Input is refused when its line
// would parse back differently: a line break, '=' or a leading '[' in the key, blanks the reader
// strips, ']' or a trailing lead byte in the section, or a value that a read would cut. Bad paths
// are refused as well.
TEST(WriteIniValue, RefusesWhatWouldNotReadBack) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.dataDir() / "cookies.ini";
  const std::string original = "[COOKIES]\n1=kept\n";
  WriteFile(file, original);
  const struct {
    const char* name;
    Text path;
    Text section;
    Text key;
    Text value;
  } cases[] = {
      {"line feed in the value", "C:/cookies.ini", "COOKIES", "1", "a\n[EVIL]\nx=1"},
      {"carriage return in the value", "C:/cookies.ini", "COOKIES", "1", "a\rb"},
      {"equals sign in the key", "C:/cookies.ini", "COOKIES", "a=b", "v"},
      {"bracket starting the key", "C:/cookies.ini", "COOKIES", "[k", "v"},
      {"empty key", "C:/cookies.ini", "COOKIES", "", "v"},
      {"blank-edged key", "C:/cookies.ini", "COOKIES", " 1", "v"},
      {"closing bracket in the section", "C:/cookies.ini", "A]B", "1", "v"},
      // Written as "[\x81]", the lead byte would take the "]" as its second byte.
      {"lone lead byte ending the section", "C:/cookies.ini", "\x81", "1", "v"},
      {"lone lead byte after a character", "C:/cookies.ini", "\xD6\xD0\x81", "1", "v"},
      {"value longer than the read buffer holds", "C:/cookies.ini", "COOKIES", "1",
       std::string(10240, 'x')},
      {"empty section", "C:/cookies.ini", "", "1", "v"},
      {"line break in the section", "C:/cookies.ini", "A\nB", "1", "v"},
      {"path out of drive c", "C:\\..\\cookies.ini", "COOKIES", "1", "v"},
      {"unknown drive", "D:\\cookies.ini", "COOKIES", "1", "v"},
      {"a folder", "C:\\", "COOKIES", "1", "v"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(WriteIniValue(c.path, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(ReadFile(file), original) << c.name;
  }
  // The path climbing out of C: left no file in the sandbox root either.
  EXPECT_FALSE(fs::exists(sandbox.root() / "cookies.ini"));
}

// Several keys go into the file in one replacement: all of them, or none when one could not be
// written.
TEST(WriteIniValues, WritesEveryKeyOrNone) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.dataDir() / "edit.ini";
  WriteFile(file, "[a]\nx=1\n[COOKIES]\n1=old\n");
  const IniEntry both[] = {{"1", "new"}, {"added", " blank-edged "}};
  ASSERT_TRUE(WriteIniValues("C:/edit.ini", "COOKIES", both));
  // The blank-edged value is wrapped in double quotes, which the reader strips together with its
  // outer blanks, so it reads back unchanged.
  EXPECT_EQ(ReadFile(file), "[a]\nx=1\n[COOKIES]\n1=new\nadded=\" blank-edged \"\n");

  const struct {
    const char* name;
    IniEntry second;
  } refused[] = {{"a key that would not read back", {"a=b", "v"}},
                 {"a value that would not read back", {"added", "a\nb"}}};
  // The first entry is valid on its own; it still must not land, because its partner is refused.
  for (const auto& c : refused) {
    const IniEntry entries[] = {{"1", "newer"}, c.second};
    EXPECT_FALSE(WriteIniValues("C:/edit.ini", "COOKIES", entries)) << c.name;
    EXPECT_EQ(ReadIniValue("C:/edit.ini", "COOKIES", "1", ""), "new") << c.name;
  }
}

TEST(WriteIniValue, LeavesReadOnlyAndHugeFilesAlone) {
  testing_support::Sandbox sandbox;
  const fs::path readOnly = sandbox.dataDir() / "read-only.ini";
  WriteFile(readOnly, "[s]\n1=kept\n");
  // Once the file is read-only, the writer must refuse instead of replacing it.
  ASSERT_TRUE(SetFileAttrs("C:\\read-only.ini", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WriteIniValue("C:\\read-only.ini", "s", "1", "new"));
  EXPECT_EQ(ReadFile(readOnly), "[s]\n1=kept\n");

  const fs::path huge = sandbox.dataDir() / "huge.ini";
  const std::string hugeContent = "[s]\n1=kept\n" + std::string(5 * 1024 * 1024, ';');
  WriteFile(huge, hugeContent);
  // The same 5 MiB file that reads refuse: the unchanged size shows the file was not rewritten.
  EXPECT_FALSE(WriteIniValue("C:\\huge.ini", "s", "1", "new"));
  EXPECT_EQ(fs::file_size(huge), hugeContent.size());
}

// A rewrite keeps the existing 0644 mode; only a new file gets 0600.
TEST(WriteIniValue, KeepsTheModeOfAnExistingFile) {
  testing_support::Sandbox sandbox;
  const fs::path file = sandbox.dataDir() / "shared.ini";
  WriteFile(file, "[s]\n");
  fs::permissions(file, fs::perms(0644));
  ASSERT_TRUE(WriteIniValue("C:\\shared.ini", "s", "1", "v"));
  EXPECT_EQ(ModeOf(file), 0644);
}

} // namespace
